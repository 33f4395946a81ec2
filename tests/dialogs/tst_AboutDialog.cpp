/*
 * Builds the information dialog over a Panel made of a PanelState and a FakeView, then finds its
 * labels, group boxes and button by object name to check the fixed texts, the version line and the
 * setup lines filled from the state. init gives every test fresh objects, with destination 1 named
 * "MIC 1" and numbered 2, which the dialog shows as "Output 3 - (MIC 1)": the number plus one.
 * Tests change the state between showings, and each showing must reflect it. cleanup destroys the
 * dialog and requires that no top-level widget remains.
 */
#include "dialogs/AboutDialog.h"
#include "app/CommandLine.h"
#include "support/FakeView.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QtTest>

#include <memory>

using namespace routelet;

class TestAboutDialog : public QObject {
    Q_OBJECT

    PanelState state;
    // Declared in this order so destruction runs dialog, panel, view, each going before the object
    // it refers to; init replaces all three for every test.
    std::unique_ptr<test::FakeView> view;
    std::unique_ptr<Panel> panel;
    std::unique_ptr<AboutDialog> dialog;

    // qFatal rather than QVERIFY, because QVERIFY cannot return a value from a QString function; a
    // missing label stops the whole run.
    QString text(const char* name) {
        auto* label = dialog->findChild<QLabel*>(name);
        if (label == nullptr) qFatal("no label %s", name);
        return label->text();
    }
    // Waiting for the window to be exposed makes sure the texts set when the dialog is shown are
    // in place before they are read.
    void showDialog() {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }

private slots:
    void init() {
        InitPanelState(state);
        // DestIndex picks entry 1; its number 2 appears as "Output 3" in the expected texts below.
        state.DestIndex = 1;
        state.DestList[1] = "MIC 1";
        state.DestListNumbers[1] = 2;
        view = std::make_unique<test::FakeView>();
        panel = std::make_unique<Panel>(Panel{state, *view});
        dialog = std::make_unique<AboutDialog>(*panel);
    }
    // The dialog goes first, while panel and view are still alive; the check then catches any
    // window it left at top level.
    void cleanup() {
        dialog.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void fixedTexts() {
        QCOMPARE(dialog->objectName(), QString("frmKVR3about"));
        QCOMPARE(dialog->windowTitle(), QString("TRQ KVR-3 Routelet Information"));
        QCOMPARE(dialog->findChild<QGroupBox*>("frmVersionInfo")->title(), QString("Version Information"));
        QCOMPARE(dialog->findChild<QGroupBox*>("frmSetupInfo")->title(), QString("Setup Information"));
        QCOMPARE(text("lblSrvLoc"), QString("TRQ Gridhost Location"));
        QCOMPARE(text("lblOtCtl"), QString("Destination Under Control"));
        QCOMPARE(text("lblRefresh"), QString("Refresh Rate:"));
        QCOMPARE(text("lblTimeOutPeriod"), QString("Timeout Period:"));
        // Before any showing the text is "Not specified" with a lower-case s, unlike the "Not
        // Specified" the setup lines show after a showing.
        QCOMPARE(text("lblServerLocation"), QString("Not specified"));  // before the first showing
        QCOMPARE(dialog->findChild<QPushButton*>("cmdAboutquit")->text(), QString("&Ok"));
        QVERIFY(!dialog->findChild<QLabel*>("Image1")->pixmap().isNull());
        showDialog();
        // Regression: the box showed a version of its own, not the program's.
        const QString printed = QString::fromStdString(VersionText()).trimmed();  // what --version prints
        QVERIFY(printed.startsWith("routelet "));
        QCOMPARE(text("lblVersionInfo"), "KVR-3 Routelet\nVersion " + printed.mid(9));
        // Ok closes the dialog by hiding it.
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdAboutquit"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    }

    void setupLines_data() {
        QTest::addColumn<bool>("tcpIp");
        QTest::addColumn<QString>("serverPath");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("linkOk");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("destination");
        // Setup lines show "Not Specified" and leave the destination unnamed unless a location is
        // known.
        const QString ns = "Not Specified";
        const QString mic = "Output 3 - (MIC 1)";
        QTest::newRow("initial values") << false << "" << "0.0.0.0" << false << ns << ns;
        // In file mode the location is the server path with "*.ndf" appended, and the destination
        // from init is then shown.
        QTest::newRow("file mode with server path") << false << "/srv/ndf/" << "0.0.0.0" << false << "/srv/ndf/*.ndf" << mic;
        // Regression: shown as Latin-1, "/srv/Über/" became "/srv/Ãber/".
        QTest::newRow("file mode, directory name beyond ASCII")
            << false << QString::fromUtf8("/srv/Über/") << "0.0.0.0" << false << QString::fromUtf8("/srv/Über/*.ndf") << mic;
        QTest::newRow("file mode ignores the address") << false << "" << "10.0.0.5" << true << ns << ns;
        QTest::newRow("tcp/ip address without link") << true << "/srv/ndf/" << "10.0.0.5" << false << ns << ns;
        QTest::newRow("tcp/ip linked, no address") << true << "" << "0.0.0.0" << true << ns << ns;
        QTest::newRow("tcp/ip linked") << true << "" << "10.0.0.5" << true << "10.0.0.5" << mic;
    }
    void setupLines() {
        QFETCH(bool, tcpIp);
        QFETCH(QString, serverPath);
        QFETCH(QString, address);
        QFETCH(bool, linkOk);
        QFETCH(QString, location);
        QFETCH(QString, destination);
        state.TcpIpMode = toVb(tcpIp);
        state.ServerPath = QFile::encodeName(serverPath).toStdString();
        state.IpAddress = address.toStdString();
        state.SwitcherLinkOk = toVb(linkOk);
        showDialog();
        QCOMPARE(text("lblServerLocation"), location);
        QCOMPARE(text("lblOutputControlled"), destination);
        // InitPanelState's values: a rate of 100 and a timeout of 50, shown with their units.
        QCOMPARE(text("lblRate"), QString("100 Milliseconds"));
        QCOMPARE(text("lblTimeOut"), QString("50 Seconds"));
        dialog->hide();
    }

    // With a backup set, the box names the server in use and says which of
    // the two it is, as status panel 3 does.
    void locationOfTheServerInUse() {
        state.ServerPath = "/srv/main/";
        state.BackupServerPath = "/srv/backup/";
        state.IpAddress = "10.0.0.1";
        state.BackupIpAddress = "10.0.0.2";
        state.SwitcherLinkOk = True;
        // In both modes, the location names whichever server ActiveServer picks, with a suffix
        // saying which one, once a backup is set.
        for (const bool tcpIp : {false, true}) {
            state.TcpIpMode = toVb(tcpIp);
            state.ActiveServer = ServerRole::Backup;
            showDialog();
            QCOMPARE(text("lblServerLocation"), (tcpIp ? QString("10.0.0.2") : QString("/srv/backup/*.ndf")) +
                                                    " (backup server in use)");
            dialog->hide();
            state.ActiveServer = ServerRole::Main;
            showDialog();
            QCOMPARE(text("lblServerLocation"), (tcpIp ? QString("10.0.0.1") : QString("/srv/main/*.ndf")) +
                                                    " (main server; a backup is set)");
            dialog->hide();
        }
    }

    // The first showing fills the labels; the second must read the changed state rather than keep
    // what it showed before.
    void everyShowingReadsTheStateAfresh() {
        showDialog();
        dialog->hide();
        state.ServerPath = "/data/<b>ndf</b>/";
        state.RefreshRate = 250;
        state.TimeOut = 3600;
        state.DestIndex = 0;
        state.DestList[0] = "VTR A";
        showDialog();
        QCOMPARE(text("lblServerLocation"), QString("/data/<b>ndf</b>/*.ndf"));
        // The markup in the path is shown as its own characters, not rendered as bold.
        QCOMPARE(dialog->findChild<QLabel*>("lblServerLocation")->textFormat(), Qt::PlainText);
        // Entry 0 with its default number is "Output 1".
        QCOMPARE(text("lblOutputControlled"), QString("Output 1 - (VTR A)"));
        QCOMPARE(text("lblRate"), QString("250 Milliseconds"));
        QCOMPARE(text("lblTimeOut"), QString("3600 Seconds"));
        dialog->hide();
    }

    // An index far beyond the list must not fault the showing; the destination then has an empty
    // name.
    void destinationOutsideTheListDoesNotFault() {
        state.ServerPath = "/srv/";
        state.DestIndex = 100000;
        showDialog();
        QCOMPARE(text("lblOutputControlled"), QString("Output 1 - ()"));
        dialog->hide();
    }
};

// QTEST_MAIN creates a QApplication, which the dialog's widgets need.
QTEST_MAIN(TestAboutDialog)
#include "tst_AboutDialog.moc"
