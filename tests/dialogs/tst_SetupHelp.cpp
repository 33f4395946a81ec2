// The setup dialog's help label following the mouse over its controls.
#include "dialogs/SetupDialog.h"
#include "support/FakeView.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace routelet;
using routelet::test::FakeView;

namespace {

// The label's text right after the fixture shows the dialog, before any pointer move;
// labelStartsWithItsCaption compares against it exactly.
const QString InitialHelp =
    "Specify the drive and directory where TRQ Server software is installed, verify the server's location using the "
    "verify button and then select the destination (output) which will be controlled and set the Stay On Top option.";
// Each text gives its field's unit as the panel uses it: the TCP/IP time-out
// counts polls, the File-Mode refresh rate milliseconds.
const QString TimeOutTcpIp =
    "Enter the Time Out period in polls.  This is the number of polls the Routelet will leave unanswered before "
    "disconnecting from the Server Module when it fails to respond to its polls.";
// The File-Mode variant of the time-out text; which variant a test expects depends on the mode set
// in the fixture or clicked on screen.
const QString TimeOutFile =
    "Enter the Time Out period in seconds.  This is the length of time the Routelet will wait before it considers it "
    "has been disconnected from the switcher when it is unable to find or access the .ndf files.";
// The refresh texts end in a space, and QCOMPARE matches it exactly.
const QString RefreshTcpIp =
    "Enter the Refresh Rate in seconds.  This is how often the Routelet will poll the Server Module. ";
const QString RefreshFile =
    "Enter the Refresh Rate in milliseconds.  This is how often the Routelet reads the .ndf files created and maintained "
    "by the Server Module. ";
// Several tests put this text on the label first, so that a later move that must leave the label
// alone can be checked against a known value.
const QString OkHelp =
    "Save and use the current information.  The entered information will be written to the trqntpnl.ini file.";

// The dialog with a mouse that moves the way the window system reports it:
// widgets newly under the pointer get an enter event, outermost first, and
// the widget under the pointer gets the move.
struct Fixture {
    // Members are built in declaration order, so the directory, state and view exist before panel
    // binds to them, and the directory outlives them all.
    QTemporaryDir appDir;
    PanelState state;
    FakeView view;
    Panel panel{state, view, nullptr};
    // Built in the constructor body only after state has been filled, so the dialog sees the
    // chosen mode and directory.
    std::unique_ptr<SetupDialog> dialog;
    // The widget the last simulated move went to; null at first, so the first move enters the
    // whole chain from the top-level window down.
    QWidget* underMouse = nullptr;

    explicit Fixture(bool tcpIp) {
        InitPanelState(state);
        // AppDir gets a trailing separator, so it is the temporary directory's path followed by
        // "/".
        state.AppDir = appDir.path().toStdString() + "/";
        state.TcpIpMode = toVb(tcpIp);
        dialog = std::make_unique<SetupDialog>(panel);
        dialog->setTag("Initial");
        dialog->show();
    }

    // qFatal stops the whole run on a wrong name rather than letting a null pointer crash a later
    // event send.
    QWidget* w(const QString& name) const {
        auto* widget = dialog->findChild<QWidget*>(name);
        if (!widget) qFatal("no control %s", qPrintable(name));
        return widget;
    }
    QString help() const { return dialog->findChild<QLabel*>("lblHelp")->text(); }

    // Moves the pointer to a point of target (its centre by default).
    void moveTo(QWidget* target, QPoint local = {-1, -1}) {
        // Any negative x selects the centre; for a rect of 100 by 20 QRect::center gives (49, 9).
        if (local.x() < 0) local = target->rect().center();
        const QPoint global = target->mapToGlobal(local);
        // childAt gives the deepest visible child at the point, or null when the point is on
        // target's own area, in which case target itself gets the move.
        QWidget* deepest = target->childAt(local);
        if (!deepest) deepest = target;

        QList<QWidget*> entered;
        // Walks up from deepest and stops at the first widget that is, or contains, the previous
        // underMouse, since those were entered already; prepending keeps outermost first. Example:
        // from A in dialog D to B in frame F in D gives [F, B].
        for (QWidget* x = deepest; x; x = x->parentWidget()) {
            if (underMouse && (x == underMouse || x->isAncestorOf(underMouse))) break;
            entered.prepend(x);
        }
        for (QWidget* x : entered) {
            // Each enter event carries the position in that widget's own coordinates.
            const QPointF pos = x->mapFromGlobal(QPointF(global));
            QEnterEvent enter(pos, pos, QPointF(global));
            QApplication::sendEvent(x, &enter);
        }
        const QPointF pos = deepest->mapFromGlobal(QPointF(global));
        // A button-less move, as a hovering pointer produces.
        QMouseEvent move(QEvent::MouseMove, pos, pos, QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(deepest, &move);
        // Only entries are simulated; no leave events go to the widgets the pointer left.
        underMouse = deepest;
    }
    void moveTo(const QString& name) { moveTo(w(name)); }
};

}  // namespace

class TestSetupHelp : public QObject {
    Q_OBJECT
private slots:
    void labelStartsWithItsCaption() {
        Fixture f(false);
        QCOMPARE(f.help(), InitialHelp);
    }

    // The tcpIp column sets the stored mode the fixture starts with, which also decides which mode
    // button is on screen.
    void eachControlShowsItsText_data() {
        QTest::addColumn<bool>("tcpIp");  // the mode selected on screen
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");

        const QString ip = "Enter the IP Address of the computer running the TRQ Server Module.  ";
        const QString port = "Enter the IP Port used by the TRQ Server Module.  The default is 1250.";
        const QString password =
            "If desired, enter the Password required by the Server Module for login by a Routelet.  If no Password "
            "is entered and one is required by the Server Module, the user will be prompted to enter the required "
            "password.";
        // Returns the row so values can be chained onto it; row names carry a mode suffix where
        // the same control is tested in one mode only.
        auto row = [](const QString& name) -> QTestData& { return QTest::newRow(qPrintable(name)); };

        row("optFile") << false << "optFile"
                       << "When selected, the Routelet uses network data files maintained by the TRQ Server software "
                          "to communicate with the TRQ Routing Switcher.";
        row("optTCPIP") << false << "optTCPIP"
                        << "When selected, the Routelet communicates with the TRQ Server Module via TCP/IP and the "
                           "Server Module connects serially to the TRQ Routing Switcher.";
        row("ChkHideInhibits") << true << "ChkHideInhibits"
                               << "When selected, sources inhibited for the selected destination will not be "
                                  "displayed in the selection list. ";
        row("chkStayOnTop") << true << "chkStayOnTop"
                            << "Select this option to keep the TRQ Routelete displayed on top of other Windows "
                               "applications.";
        row("cmdOk") << true << "cmdOk" << OkHelp;
        row("cmdCancel") << false << "cmdCancel" << "Abort any changes made and restore previous information. ";
        for (const char* name : {"lblIP", "txtIP"}) row(name) << true << name << ip;
        for (const char* name : {"lblIpPort", "txtIpPort"}) row(name) << true << name << port;
        for (const char* name : {"lblPassword", "txtPassword"}) row(name) << true << name << password;
        // TCP/IP-only fields run with tcpIp true and File-Mode fields with false, so each variant
        // is reached from the starting mode.
        for (const char* name : {"lblIPTimeOut", "txtIPTimeOut"}) row(QString(name) + " TCP/IP") << true << name << TimeOutTcpIp;
        for (const char* name : {"lblTimeOut", "txtTimeOut"}) row(QString(name) + " File") << false << name << TimeOutFile;
        for (const char* name : {"lblPollRate", "txtPollRate"}) row(QString(name) + " TCP/IP") << true << name << RefreshTcpIp;
        for (const char* name : {"lblRefresh", "txtRefresh"}) row(QString(name) + " File") << false << name << RefreshFile;
    }
    // A fresh dialog per row and a single move, so the label can only hold the text the control
    // supplied.
    void eachControlShowsItsText() {
        QFETCH(bool, tcpIp);
        QFETCH(QString, control);
        QFETCH(QString, text);
        Fixture f(tcpIp);
        f.moveTo(control);
        QCOMPARE(f.help(), text);
    }

    void directoryFrameShowsItsTextOnItsOwnArea() {
        Fixture f(false);
        QWidget* frame = f.w("frDirSelect");
        // (1, 1) is chosen so childAt finds no child and the frame itself gets the events.
        f.moveTo(frame, QPoint(1, 1));  // the frame's border, outside its lists and labels
        QCOMPARE(f.help(), QString("Select the Drive and Directory where the TRQ Server software is installed "));
    }

    // The variant follows the mode button on screen, not the stored mode.
    void variantFollowsTheModeButtonOnScreen() {
        Fixture f(false);
        QTest::mouseClick(f.w("optTCPIP"), Qt::LeftButton);
        QCOMPARE(f.state.TcpIpMode, False);
        f.moveTo("lblPollRate");
        QCOMPARE(f.help(), RefreshTcpIp);
        f.moveTo("txtIPTimeOut");
        QCOMPARE(f.help(), TimeOutTcpIp);

        QTest::mouseClick(f.w("optFile"), Qt::LeftButton);
        f.moveTo("lblRefresh");
        QCOMPARE(f.help(), RefreshFile);
        f.moveTo("lblTimeOut");
        QCOMPARE(f.help(), TimeOutFile);
    }

    void controlsWithoutTextLeaveTheLabel_data() {
        QTest::addColumn<QString>("control");
        // When true, the move targets (1, 1) of the control instead of its centre.
        QTest::addColumn<bool>("border");  // a frame's own area, not its contents
        for (const char* name : {"drvDrive", "dirDirectory", "lbDriveName", "lblDirName", "cmboOutputSelect",
                                 "lblDestinationSelect", "cmdVerifyServer", "lblHelp"})
            QTest::newRow(name) << name << false;
        for (const char* name : {"frmSetupHelp", "FrmSelect", "frFileMode"}) QTest::newRow(name) << name << true;
    }
    void controlsWithoutTextLeaveTheLabel() {
        QFETCH(QString, control);
        QFETCH(bool, border);
        Fixture f(false);
        // OkHelp is put on the label first, so an unchanged label after the next move shows the
        // control set no text.
        f.moveTo("cmdOk");
        QCOMPARE(f.help(), OkHelp);
        if (border)
            f.moveTo(f.w(control), QPoint(1, 1));
        else
            f.moveTo(control);
        QCOMPARE(f.help(), OkHelp);
    }

    // Entering the drive list crosses into the directory frame, which has a
    // text of its own; the drive list's area is not the frame's.
    void movingFromOkToTheDriveListKeepsTheOkText() {
        // The move to drvDrive sends enter events to each ancestor not yet entered, frDirSelect
        // among them, and the label must still hold OkHelp afterwards.
        Fixture f(false);
        f.moveTo("cmdOk");
        f.moveTo("drvDrive");
        QCOMPARE(f.help(), OkHelp);
        f.moveTo("dirDirectory");
        QCOMPARE(f.help(), OkHelp);
    }

    void innerPartsOfAControlCountAsTheControl() {
        Fixture f(true);
        f.moveTo("cmdOk");
        // the pointer over the text box's own surface, whatever inner widget is there
        f.moveTo(f.w("txtIP"), QPoint(2, 2));
        QCOMPARE(f.help(), QString("Enter the IP Address of the computer running the TRQ Server Module.  "));
    }

    void realPointerMovesReachTheLabel() {
        Fixture f(true);
        // Real pointer moves need the window mapped on screen, so the test first waits for
        // exposure.
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        QTest::mouseMove(f.w("cmdCancel"));
        // QTRY_COMPARE keeps processing events and retries, since the window system delivers the
        // pointer events asynchronously.
        QTRY_COMPARE(f.help(), QString("Abort any changes made and restore previous information. "));
        QTest::mouseMove(f.w("txtIpPort"));
        QTRY_COMPARE(f.help(), QString("Enter the IP Port used by the TRQ Server Module.  The default is 1250."));
    }
};

// Creates the application object and runs every private slot of TestSetupHelp as a test.
QTEST_MAIN(TestSetupHelp)
#include "tst_SetupHelp.moc"
