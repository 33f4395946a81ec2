// The setup dialog with its real widgets, offscreen, against the recording view.
//
// Tests that reach a successful Verify, a successful File-Mode OK or the end
// of OK need the network data file readers and the configuration writer.
#include "display/Selector.h"
#include "dialogs/DirectoryList.h"
#include "dialogs/SetupDialog.h"
#include "files/NetworkFiles.h"
#include "support/FakeView.h"
#include "support/PresetAt.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace routelet;
using routelet::test::PlacePresetAt;
using routelet::test::FakeView;
using routelet::test::RecordedMessage;

namespace {

// With no server listening, each connect attempt reports this text, so counting it counts the
// attempts OK made.
const std::string UnableToConnect = "Unable to connect to remote host";
// The "\r" characters are the message's line breaks; a successful Verify reports this text.
const std::string VerifiedText =
    "TRQ Gridhost location has been verified.\rYou may now select the Destination to be\r"
    "controlled and set the Stay on Top option";

// --- network data files, little-endian as the server software writes them ---

void putInt16(QByteArray& bytes, int value) {
    // Low byte first, then high. Worked: 1201 is 0x04B1, written as 0xB1 then 0x04.
    bytes.append(static_cast<char>(value & 0xff));
    bytes.append(static_cast<char>((value >> 8) & 0xff));
}

void putName(QByteArray& bytes, const std::string& name) {
    // Each name takes exactly 8 bytes: longer names are cut, shorter ones padded with spaces, so
    // "ONE" becomes "ONE" and five spaces.
    QByteArray field = QByteArray::fromStdString(name).left(8);
    field.append(QByteArray(8 - field.size(), ' '));
    bytes.append(field);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// One table entry: a name and its channel number.
struct Channel {
    std::string name;
    int number;
};

// lalpha.ndf: type, S, S names, S numbers, D, D names, D numbers.
void writeAlphaFile(const QString& dir, const std::vector<Channel>& sources, const std::vector<Channel>& dests,
                    int switcherType = 1201) {
    // Names and numbers go in two separate runs, all names first, not interleaved entry by entry.
    QByteArray b;
    putInt16(b, switcherType);
    putInt16(b, static_cast<int>(sources.size()));
    for (const auto& c : sources) putName(b, c.name);
    for (const auto& c : sources) putInt16(b, c.number);
    putInt16(b, static_cast<int>(dests.size()));
    for (const auto& c : dests) putName(b, c.name);
    for (const auto& c : dests) putInt16(b, c.number);
    // Three 2-byte fields, plus 10 bytes (8 of name, 2 of number) per channel. Worked: 2 sources
    // and 4 destinations give 6 + 20 + 40 = 66 bytes.
    QCOMPARE(b.size(), 6 + 10 * static_cast<int>(sources.size()) + 10 * static_cast<int>(dests.size()));
    writeFile(dir + "/lalpha.ndf", b);
}

// The other three files, with nothing routed and nothing inhibited.
void writeServerFiles(const QString& dir, int sources, int dests) {
    // One leading byte, the destination count, then one 16-bit entry per destination, all zero
    // here.
    QByteArray xpt;
    xpt.append(char(1));
    putInt16(xpt, dests);
    for (int d = 0; d < dests; ++d) putInt16(xpt, 0);
    writeFile(dir + "/lxptmap.ndf", xpt);
    // The destination and source counts, then one '0' character per destination and source pair; 4
    // destinations and 2 sources give 8.
    QByteArray inhibits;
    putInt16(inhibits, dests);
    putInt16(inhibits, sources);
    inhibits.append(QByteArray(dests * sources, '0'));
    writeFile(dir + "/linhbt.ndf", inhibits);
    // The status file is a single byte.
    writeFile(dir + "/Status.ndf", QByteArray(1, char(1)));
}

const std::vector<Channel> Sources{{"CAMERA01", 0}, {"CAMERA02", 1}};
// Destination table with unused channels before the ones in use.
const std::vector<Channel> Dests{{"{{{{{{{{", 0}, {"{SPARE01", 3}, {"STUDIO01", 2}, {"MASTER01", 1}};

// --- the dialog under test ---

struct Fixture {
    // Each fixture's own program directory, removed with it.
    QTemporaryDir appDir;
    PanelState state;
    FakeView view;
    Panel panel{state, view, nullptr};
    std::unique_ptr<SetupDialog> dialog;

    // AppDir is set before the dialog is built, and ends with a slash like the other directory
    // paths here.
    Fixture() {
        InitPanelState(state);
        state.AppDir = appDir.path().toStdString() + "/";
        dialog = std::make_unique<SetupDialog>(panel);
    }

    // Showing with the tag "Initial" makes the dialog load the stored values; activation then
    // clears the tag, so a later show without it keeps what was typed.
    void open() {
        dialog->setTag("Initial");
        dialog->show();
    }

    // Finds any control by object name; a missing one stops the run.
    template <typename W = QWidget>
    W* w(const char* name) const {
        W* widget = dialog->findChild<W*>(QLatin1String(name));
        if (!widget) qFatal("no control %s", name);
        return widget;
    }
    QLineEdit* box(const char* name) const { return w<QLineEdit>(name); }
    // A left click on the control's centre; a disabled button ignores it.
    void click(const char* name) { QTest::mouseClick(w(name), Qt::LeftButton); }
    void clickOk() { click("cmdOk"); }
    void clickVerify() { click("cmdVerifyServer"); }
    // The directory the list stands on, which Verify and OK work from.
    QString directory() const { return w<DirectoryList>("dirDirectory")->path(); }

    void setTimings(const QString& poll, const QString& refresh, const QString& timeOut, const QString& ipTimeOut) {
        box("txtPollRate")->setText(poll);
        box("txtRefresh")->setText(refresh);
        box("txtTimeOut")->setText(timeOut);
        box("txtIPTimeOut")->setText(ipTimeOut);
    }

    // How many recorded messages carry exactly this text.
    int count(const std::string& text) const {
        int n = 0;
        for (const auto& m : view.messages) n += m.text == text;
        return n;
    }
    // The messages of OK's own checks (not the link's or the writer's).
    std::vector<RecordedMessage> checkMessages() const {
        // Filtering by title keeps connect failures and writer errors recorded in the same run
        // from counting as a check's refusal.
        std::vector<RecordedMessage> found;
        for (const auto& m : view.messages)
            if (m.title == "Data Format Error" || m.title == "Port Error" || m.title == "Input Error" ||
                m.title == "Destination Error")
                found.push_back(m);
        return found;
    }
    // The destination list's texts in display order.
    std::vector<std::string> entries() const {
        std::vector<std::string> texts;
        auto* list = w<QComboBox>("cmboOutputSelect");
        for (int i = 0; i < list->count(); ++i) texts.push_back(list->itemText(i).toStdString());
        return texts;
    }
};

// A TCP/IP panel connected to a switcher with three destinations.
void makeTcpIpPanel(Fixture& f) {
    // A live link with three destinations whose names are not in number order. Worked: numbers 2,
    // 0, 1 give "ALPHA   (ch 3)", "BRAVO   (ch 1)" and "CHARLIE   (ch 2)", each channel shown as
    // its number plus one.
    f.state.TcpIpMode = True;
    f.state.IpAddress = "10.0.0.1";
    f.state.IpPort = 1250;
    f.state.SwitcherLinkOk = True;
    f.state.PendingRequests = 0;  // every table is in
    f.state.DestList = {"ALPHA", "BRAVO", "CHARLIE"};
    f.state.DestListNumbers = {2, 0, 1};
    f.state.NumDestinations = 3;
}

// Moves the directory list to dir, as the operator's walk through the list ends.
void chooseDirectory(Fixture& f, const QString& dir) { QVERIFY(f.w<DirectoryList>("dirDirectory")->setPath(dir)); }

}  // namespace

class TestSetupDialog : public QObject {
    Q_OBJECT
private slots:
    // An empty caption means the control shows none or is not a button, group box or label; an
    // empty tip means no tooltip.
    void controlsCarryTheirCaptionsAndTips_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tip");
        // Each timing box's tip names its own field and unit; the port box
        // keeps its own text as it always read.
        const QString port = "IP Port used to by TRQ Server Module";
        QTest::newRow("optTCPIP") << "optTCPIP" << "TCP/IP Mode" << "";
        QTest::newRow("optFile") << "optFile" << "File Mode" << "";
        QTest::newRow("frIPMode") << "frIPMode" << "TCP/IP Information" << "";
        QTest::newRow("txtPassword") << "txtPassword" << "" << "Password to log into TRQ Server Module";
        QTest::newRow("txtIpPort") << "txtIpPort" << "" << port;
        QTest::newRow("txtIP") << "txtIP" << "" << "TCP/IP Address Of TRQ Server Computer";
        QTest::newRow("txtPollRate") << "txtPollRate" << "" << "Seconds between polls of the TRQ Server Module";
        QTest::newRow("txtIPTimeOut") << "txtIPTimeOut" << ""
                                       << "Polls left unanswered before the link to the TRQ Server Module is dropped";
        QTest::newRow("lblPassword") << "lblPassword" << "TRQ Server Password" << "";
        QTest::newRow("lblIpPort") << "lblIpPort" << "Trq Server IP Port" << "";
        QTest::newRow("lblIP") << "lblIP" << "TRQ Server IP Address " << "";
        QTest::newRow("lblPollRate") << "lblPollRate" << "Poll Rate" << "";
        QTest::newRow("lblIPTimeOut") << "lblIPTimeOut" << "Time Out" << "";
        QTest::newRow("frFileMode") << "frFileMode" << "File Information" << "";
        QTest::newRow("txtRefresh") << "txtRefresh" << "" << "Milliseconds between reads of the server's .ndf files";
        QTest::newRow("txtTimeOut") << "txtTimeOut" << ""
                                     << "Seconds without readable .ndf files before the server counts as lost";
        QTest::newRow("lbDriveName") << "lbDriveName" << "Server Drive:" << "";
        QTest::newRow("lblDirName") << "lblDirName" << "Server Directory:" << "";
        QTest::newRow("lblRefresh") << "lblRefresh" << "Refresh Rate" << "";
        QTest::newRow("lblTimeOut") << "lblTimeOut" << "Time Out" << "";
        QTest::newRow("ChkHideInhibits") << "ChkHideInhibits" << "Hide &Inhibits"
                                         << "Check to hide inhibits in list of inputs";
        QTest::newRow("lblDestinationSelect") << "lblDestinationSelect" << "Destination Under Control" << "";
        QTest::newRow("chkStayOnTop") << "chkStayOnTop" << "Keep Control Panel On Top" << "";
        QTest::newRow("cmdVerifyServer") << "cmdVerifyServer" << "&Verify Server Location" << "Verify server location";
        QTest::newRow("cmdCancel") << "cmdCancel" << "&Cancel" << "Abort any changes and exit";
        QTest::newRow("cmdOk") << "cmdOk" << "&Ok" << "Accept current settings";
        QTest::newRow("frmSetupHelp") << "frmSetupHelp" << "Setup Help" << "";
        QTest::newRow("FrmSelect") << "FrmSelect" << "" << "";
        QTest::newRow("frDirSelect") << "frDirSelect" << "" << "";
        QTest::newRow("drvDrive") << "drvDrive" << "" << "";
        QTest::newRow("dirDirectory") << "dirDirectory" << "" << "";
        QTest::newRow("cmboOutputSelect") << "cmboOutputSelect" << "" << "";
    }
    void controlsCarryTheirCaptionsAndTips() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, tip);
        Fixture f;
        // Every row also proves the control exists, since a missing name stops the run.
        QWidget* control = f.w(name.toLatin1().constData());
        QString shown;
        // Only buttons, group boxes and labels give a caption here; other controls leave it empty,
        // as their rows expect.
        if (auto* b = qobject_cast<QAbstractButton*>(control)) shown = b->text();
        if (auto* g = qobject_cast<QGroupBox*>(control)) shown = g->title();
        if (auto* l = qobject_cast<QLabel*>(control)) shown = l->text();
        QCOMPARE(shown, caption);
        QCOMPARE(control->toolTip(), tip);
    }

    // The focus opens on the first field of the mode shown, and Tab follows
    // the controls as they stand on screen.
    void focusOpensOnTheModeFrameAndTabFollowsTheScreen_data() {
        // Each row lists every control Tab reaches in that mode, in order.
        QTest::addColumn<bool>("tcpIp");
        QTest::addColumn<QStringList>("order");
        // No Verify button: it is disabled in TCP/IP Mode, and Tab skips disabled controls.
        QTest::newRow("TCP/IP Mode") << true
                                     << QStringList{"optTCPIP", "txtIP", "txtIpPort", "txtPassword", "txtPollRate",
                                                    "txtIPTimeOut", "cmboOutputSelect", "ChkHideInhibits",
                                                    "chkStayOnTop", "cmdBackupServer", "cmdOk", "cmdCancel"};
        // No OK, destination list or check boxes: all are disabled in File Mode until Verify
        // succeeds.
        QTest::newRow("File Mode") << false
                                   << QStringList{"optFile", "drvDrive", "dirDirectory", "txtRefresh", "txtTimeOut",
                                                  "cmdVerifyServer", "cmdBackupServer", "cmdCancel"};
    }
    void focusOpensOnTheModeFrameAndTabFollowsTheScreen() {
        QFETCH(bool, tcpIp);
        QFETCH(QStringList, order);
        Fixture f;
        if (tcpIp) makeTcpIpPanel(f);
        f.open();
        // The dialog must be the active window for its focus widget to receive the key presses.
        QApplication::setActiveWindow(f.dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(f.dialog.get()));
        // TCP/IP Mode opens on the address box, File Mode on the directory list, not on the radio
        // buttons.
        QCOMPARE(f.dialog->focusWidget()->objectName(), QString(tcpIp ? "txtIP" : "dirDirectory"));
        const int entryBefore = f.w<QComboBox>("cmboOutputSelect")->currentIndex();
        // A Down arrow on the opening control must neither step the destination list nor switch
        // the mode buttons, proving the focus is not on either.
        QTest::keyClick(f.dialog->focusWidget(), Qt::Key_Down);
        QCOMPARE(f.w<QComboBox>("cmboOutputSelect")->currentIndex(), entryBefore);
        QCOMPARE(f.w<QRadioButton>("optTCPIP")->isChecked(), tcpIp);

        // Tab from the first control on screen, round the whole dialog
        f.w(order.front().toLatin1().constData())->setFocus(Qt::TabFocusReason);
        QStringList visited;
        for (int i = 0; i < order.size(); ++i) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, order);
    }

    // However little room the screen leaves, the address box keeps the width
    // of the longest address, and the number boxes theirs.
    void textBoxesKeepTheirWidthInASmallDialog() {
        Fixture f;
        makeTcpIpPanel(f);
        f.open();
        // The layout holds the dialog at its minimum, so this is the smallest size it can take.
        f.dialog->resize(10, 10);  // as small as its layout allows
        QApplication::processEvents();
        QLineEdit* ip = f.box("txtIP");
        ip->setText("255.255.255.255");
        // The widest address, 15 characters, must fit whole; the failure message gives the width
        // found.
        QVERIFY2(ip->width() > ip->fontMetrics().horizontalAdvance(ip->text()), qPrintable(QString::number(ip->width())));
        QLineEdit* port = f.box("txtIpPort");
        // Five digits, the longest port.
        QVERIFY(port->width() > port->fontMetrics().horizontalAdvance("65535"));
    }

    void dialogCaptionAndPasswordEcho() {
        Fixture f;
        QCOMPARE(f.dialog->windowTitle(), QString("KVR-3 Routelet Setup"));
        QCOMPARE(f.dialog->objectName(), QString("frmKVR3file"));
        QCOMPARE(f.box("txtPassword")->echoMode(), QLineEdit::Password);
        f.box("txtPassword")->setText("abc");
        QCOMPARE(f.box("txtPassword")->displayText(), QString("***"));
    }

    // Regression: an IP password the configuration file cannot hold (here
    // "!" at position 20 would be stored as a carriage return) is refused
    // before anything is stored, naming the character.
    void okRefusesAnIpPasswordTheFileCannotHold() {
        // Worked: 19 letters and "!" put the "!" at position 20 and are refused; 18 letters and
        // "!" put it at position 19, which the file can hold.
        Fixture f;
        makeTcpIpPanel(f);
        f.state.IpPassword = "kept";
        f.open();
        f.box("txtIP")->setText("10.0.0.9");
        f.box("txtPassword")->setText(QString(19, 'a') + "!");
        f.clickOk();
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.view.messages.size(), std::size_t(1));
        QCOMPARE(f.view.messages[0].text, std::string("This password cannot be stored in the configuration file.\r"
                                                      "These characters cannot be stored where they stand in it: \"!\"\r"
                                                      "Please enter another password."));
        QCOMPARE(f.view.messages[0].title, std::string("Password Error"));
        // The refused OK stores nothing, not even the address changed in the same OK.
        QCOMPARE(f.state.IpPassword, std::string("kept"));
        QCOMPARE(f.state.IpAddress, std::string("10.0.0.1"));
        QCOMPARE(f.dialog->focusWidget(), f.box("txtPassword"));

        f.box("txtPassword")->setText(QString(18, 'a') + "!");
        f.clickOk();
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.state.IpPassword, std::string(18, 'a') + "!");
    }

    // Regression: in File Mode the hidden TCP/IP password box was refused and
    // given the focus. File Mode does not apply TCP/IP Mode's password: an
    // unstorable one leaves the stored password and OK goes through.
    void fileModeOkIgnoresAnUnstorableTcpIpPassword() {
        Fixture f;
        // All four data files are present, so Verify and OK succeed.
        QTemporaryDir server;
        writeAlphaFile(server.path(), Sources, Dests);
        writeServerFiles(server.path(), 2, 4);
        f.state.IpPassword = "kept";
        f.open();
        f.box("txtPassword")->setText(QString(19, 'a') + "!");
        chooseDirectory(f, server.path());
        f.clickVerify();
        f.clickOk();
        QVERIFY(!f.dialog->isVisible());
        // No password refusal at all, only File Mode's own messages.
        for (const auto& m : f.view.messages) QVERIFY(m.title != "Password Error");
        QCOMPARE(f.state.IpPassword, std::string("kept"));
        QCOMPARE(f.state.TcpIpMode, False);
    }

    // --- activation ---

    void activationLoadsThePanelState() {
        // Each field gets a value other than the stored defaults, so each box proves it was loaded
        // from the state.
        Fixture f;
        makeTcpIpPanel(f);
        f.state.RefreshRate = 250;
        f.state.TimeOut = 12;
        f.state.IpPollPeriod = 3;
        f.state.IpTimeOut = 44;
        f.state.IpPassword = "s3cret";
        f.state.HideInhibits = False;
        f.state.StayOnTop = ZOrderNotTopMost;
        f.state.DestIndex = 2;
        f.state.OutputChannel = 1;
        f.open();

        // Showing marks setup open and clears the "Initial" tag.
        QCOMPARE(f.state.SetupOpen, True);
        QCOMPARE(f.dialog->tag(), std::string());
        QCOMPARE(f.box("txtRefresh")->text(), QString("250"));
        QCOMPARE(f.box("txtTimeOut")->text(), QString("12"));
        QCOMPARE(f.box("txtPollRate")->text(), QString("3"));
        QCOMPARE(f.box("txtIPTimeOut")->text(), QString("44"));
        QCOMPARE(f.box("txtIpPort")->text(), QString("1250"));
        QCOMPARE(f.box("txtIP")->text(), QString("10.0.0.1"));
        QCOMPARE(f.box("txtPassword")->text(), QString("s3cret"));
        QVERIFY(!f.w<QCheckBox>("ChkHideInhibits")->isChecked());
        QVERIFY(!f.w<QCheckBox>("chkStayOnTop")->isChecked());
        QVERIFY(f.w<QRadioButton>("optTCPIP")->isChecked());
        const std::vector<std::string> expected{"ALPHA   (ch 3)", "BRAVO   (ch 1)", "CHARLIE   (ch 2)"};
        QCOMPARE(f.entries(), expected);
        // Entry 2 is CHARLIE, channel 1, as DestIndex 2 and OutputChannel 1 say; SetupOutput
        // follows the entry.
        QCOMPARE(f.w<QComboBox>("cmboOutputSelect")->currentIndex(), 2);
        QCOMPARE(f.state.SetupOutput, 2);
    }

    void reactivationWithoutTheInitialTagKeepsWhatWasTyped() {
        Fixture f;
        makeTcpIpPanel(f);
        f.open();
        f.box("txtIP")->setText("1.2.3.4");
        f.dialog->hide();
        // Reset here, so the check below proves the second show sets it again.
        f.state.SetupOpen = False;
        // A show without "Initial", as when another window closes over the dialog.
        f.dialog->show();  // back from another window, tag ""
        QCOMPARE(f.box("txtIP")->text(), QString("1.2.3.4"));
        QCOMPARE(f.state.SetupOpen, True);
    }

    void notConnectedIsTheSingleEntryWithoutALink() {
        Fixture f;
        // TCP/IP Mode without a live link: DestIndex 5 is ignored, the list holds one placeholder
        // and SetupOutput is 0.
        f.state.TcpIpMode = True;
        f.state.DestIndex = 5;
        f.open();
        QCOMPARE(f.entries(), std::vector<std::string>{"Not Connected"});
        QCOMPARE(f.state.SetupOutput, 0);
    }

    // The list opens on the destination under control, found by its number.
    // One the list does not have shows the first entry, but OK keeps it
    // unless the operator chooses another.
    void listOpensOnTheDestinationUnderControl_data() {
        // Columns: the stored channel number, the stored list position, and the entry expected to
        // be current.
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("destIndex");
        QTest::addColumn<int>("entry");
        // Channel 0 is BRAVO at position 1, the same position DestIndex names.
        QTest::newRow("position and number agree") << 0 << 1 << 1;
        // Position 2 holds CHARLIE (channel 1), but channel 0 is BRAVO at position 1: the number
        // decides.
        QTest::newRow("position left over from older tables") << 0 << 2 << 1;
        // Channel 2 is ALPHA, entry 0, whatever the position says.
        QTest::newRow("position beyond the list") << 2 << 40 << 0;
        // Channel 9 is in no table, so the first entry shows, yet OK still leaves the channel at
        // 9.
        QTest::newRow("number not in the tables") << 9 << 40 << 0;
    }
    void listOpensOnTheDestinationUnderControl() {
        QFETCH(int, output);
        QFETCH(int, destIndex);
        QFETCH(int, entry);
        Fixture f;
        makeTcpIpPanel(f);
        f.state.OutputChannel = output;
        f.state.DestIndex = destIndex;
        f.open();
        QCOMPARE(f.w<QComboBox>("cmboOutputSelect")->currentIndex(), entry);
        f.clickOk();
        // OK goes through without a choice, and the stored channel is the row's own in every case.
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.state.OutputChannel, output);
    }

    // While the panel controls no destination (one found out of use), the
    // list opens with none chosen: OK without a choice keeps it controlling
    // none; a destination chosen is controlled.
    void noDestinationControlledOpensWithNoneChosen() {
        Fixture f;
        makeTcpIpPanel(f);
        f.state.OutputChannel = 2;  // ALPHA, as configured
        f.state.NoControlledDestination = true;
        f.open();
        auto* list = f.w<QComboBox>("cmboOutputSelect");
        // Index -1: no entry is current.
        QCOMPARE(list->currentIndex(), -1);
        f.clickOk();
        QVERIFY(!f.dialog->isVisible());
        QVERIFY(f.state.NoControlledDestination);
        // Status field 2 names the destination controlled, "(None)" here.
        QCOMPARE(f.view.status[2], std::string("Destination Controlled (None) "));

        f.open();
        // The index is set and activated emitted, as an operator's pick does both.
        list->setCurrentIndex(1);  // BRAVO, destination 0
        emit list->activated(1);
        f.clickOk();
        QVERIFY(!f.state.NoControlledDestination);
        // BRAVO is channel 0; choosing it ends the no-destination state.
        QCOMPARE(f.state.OutputChannel, 0);
        QCOMPARE(f.view.status[2], std::string("Destination Controlled (BRAVO) "));
    }

    // Regression: setup opened while the server reported the switcher link
    // down listed "NoSystem (ch 3)", and OK made the panel control channel 3.
    void switcherLinkDownListsNoDestination() {
        Fixture f;
        makeTcpIpPanel(f);
        // A link that has been set up but reports the switcher down, with the single name that
        // state leaves.
        f.state.LinkInitialised = True;
        f.state.SwitcherLinkOk = False;
        f.state.DestList.assign(1, "NoSystem");  // what a switcher link down leaves
        f.state.OutputChannel = 0;
        f.open();
        // The placeholder name is not offered as a destination; only "Not Connected" is listed,
        // and OK below keeps channel 0 without complaint.
        QCOMPARE(f.entries(), std::vector<std::string>{"Not Connected"});
        f.clickOk();
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.state.OutputChannel, 0);
        QVERIFY(f.checkMessages().empty());
    }

    // Regression: another panel renamed a destination while setup was open
    // and the name order shifted; OK named one destination and controlled
    // another. The chosen destination is found by its number.
    void okFindsTheChosenDestinationInTheCurrentTables() {
        Fixture f;
        makeTcpIpPanel(f);
        f.open();
        auto* list = f.w<QComboBox>("cmboOutputSelect");
        // ALPHA is channel 2.
        list->setCurrentIndex(0);  // ALPHA, destination 2
        emit list->activated(0);
        // the tables change under the open dialog: ALPHA renamed ZULU, now last
        f.state.DestList = {"BRAVO", "CHARLIE", "ZULU"};
        f.state.DestListNumbers = {0, 1, 2};
        // Channel 2 is looked up in the current tables, where it stands at position 2 as ZULU;
        // DestIndex and the status follow that position.
        f.clickOk();
        QCOMPARE(f.state.OutputChannel, 2);
        QCOMPARE(f.state.DestIndex, 2);
        QCOMPARE(f.view.status[2], std::string("Destination Controlled (ZULU) "));
    }

    // A destination the current tables no longer hold is refused, and the
    // list shows the current tables again.
    void destinationGoneSinceChosenIsRefused() {
        Fixture f;
        makeTcpIpPanel(f);
        f.state.OutputChannel = 0;
        f.open();
        auto* list = f.w<QComboBox>("cmboOutputSelect");
        // ALPHA, channel 2, chosen before the tables lose it.
        list->setCurrentIndex(0);  // ALPHA, destination 2
        emit list->activated(0);
        f.state.DestList = {"BRAVO", "CHARLIE"};
        f.state.DestListNumbers = {0, 1};
        f.state.NumDestinations = 2;
        // Channel 2 is gone, so OK refuses with one destination message, keeps channel 0 and
        // rebuilds the list from the two current entries.
        f.clickOk();
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.checkMessages().size(), std::size_t(1));
        QCOMPARE(f.checkMessages()[0].text, StaleDestinationText);
        QCOMPARE(f.state.OutputChannel, 0);
        const std::vector<std::string> expected{"BRAVO   (ch 1)", "CHARLIE   (ch 2)"};
        QCOMPARE(f.entries(), expected);
    }

    void enablingFollowsTheModeShown() {
        Fixture f;
        makeTcpIpPanel(f);
        f.open();
        // The two frames' visibility, then whether the list, Verify, the two check boxes and OK
        // are enabled.
        struct Expect {
            bool ip, file, list, verify, hide, stay, ok;
        };
        auto check = [&](const Expect& e) {
            QCOMPARE(f.w("frIPMode")->isVisible(), e.ip);
            QCOMPARE(f.w("frFileMode")->isVisible(), e.file);
            QCOMPARE(f.w("cmboOutputSelect")->isEnabled(), e.list);
            QCOMPARE(f.w("cmdVerifyServer")->isEnabled(), e.verify);
            QCOMPARE(f.w("ChkHideInhibits")->isEnabled(), e.hide);
            QCOMPARE(f.w("chkStayOnTop")->isEnabled(), e.stay);
            QCOMPARE(f.w("cmdOk")->isEnabled(), e.ok);
        };
        // TCP/IP Mode needs no Verify, so only Verify is disabled; File Mode enables only Verify
        // until a directory is verified.
        const Expect tcpIpShown{true, false, true, false, true, true, true};
        const Expect fileShown{false, true, false, true, false, false, false};
        check(tcpIpShown);
        f.click("optFile");
        check(fileShown);
        QCOMPARE(f.state.TcpIpMode, True);  // the stored mode changes on OK only
        f.click("optTCPIP");
        check(tcpIpShown);

        // A second fixture, left as InitPanelState made it, opens in File Mode.
        Fixture g;
        g.open();  // File Mode
        QVERIFY(g.w<QRadioButton>("optFile")->isChecked());
        QCOMPARE(g.w("frIPMode")->isVisible(), fileShown.ip);
        QCOMPARE(g.w("frFileMode")->isVisible(), fileShown.file);
        QCOMPARE(g.w("cmdVerifyServer")->isEnabled(), fileShown.verify);
        QCOMPARE(g.w("cmdOk")->isEnabled(), fileShown.ok);
    }

    // Regression: the dialog takes the height of the frame shown; TCP/IP Mode
    // does not keep the taller File frame's height as empty space.
    void dialogHeightFollowsTheFrameShown() {
        Fixture f;
        f.open();
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        // The File frame is the taller, so this is the larger height.
        const int fileHeight = f.dialog->height();
        f.click("optTCPIP");
        QCoreApplication::processEvents();
        const int ipHeight = f.dialog->height();
        // In TCP/IP Mode the dialog shrinks to its size hint.
        QCOMPARE(ipHeight, f.dialog->sizeHint().height());
        QVERIFY(ipHeight < fileHeight);
        f.click("optFile");
        QCoreApplication::processEvents();
        // Switching back restores exactly the File height.
        QCOMPARE(f.dialog->height(), fileHeight);
        // and opening the dialog in TCP/IP Mode starts at the smaller size
        f.click("cmdCancel");
        // The same dialog reopened after Cancel, now on a TCP/IP panel, must start at the smaller
        // height.
        makeTcpIpPanel(f);
        f.open();
        QCoreApplication::processEvents();
        QCOMPARE(f.dialog->height(), ipHeight);
    }

    void invalidSavedDirectoryFallsBackToTheProgramDirectory() {
        Fixture f;
        // A server directory that does not exist.
        f.state.ServerPath = f.appDir.path().toStdString() + "/gone/";
        f.open();
        QCOMPARE(f.view.messages.size(), std::size_t(1));
        QCOMPARE(f.view.messages[0].text, std::string("Invalid Drive"));
        QCOMPARE(f.view.messages[0].title, std::string("Drive Error"));
        QCOMPARE(f.view.messages[0].icon, MsgIcon::None);
        // The list falls back to the program directory.
        QCOMPARE(f.directory(), QDir(f.appDir.path()).absolutePath());
        QCOMPARE(f.dialog->tag(), std::string());  // activation went on to the end
        // Regression: only the list falls back; the configured directory
        // stays through Cancel, so the panel finds its share when it returns.
        QCOMPARE(f.state.ServerPath, f.appDir.path().toStdString() + "/gone/");
        f.click("cmdCancel");
        QCOMPARE(f.state.ServerPath, f.appDir.path().toStdString() + "/gone/");
    }

    void fallBackIsTriedOnceWhenTheProgramDirectoryIsGoneToo() {
        Fixture f;
        // Both directories missing: the fallback is tried once, with one message, and activation
        // still ends in File Mode with the list somewhere.
        f.state.AppDir = f.appDir.path().toStdString() + "/also-gone/";
        f.state.ServerPath = f.appDir.path().toStdString() + "/gone/";
        f.open();
        QCOMPARE(f.count("Invalid Drive"), 1);
        QVERIFY(!f.directory().isEmpty());
        QCOMPARE(f.dialog->tag(), std::string());
        QVERIFY(f.w<QRadioButton>("optFile")->isChecked());
    }

    void savedDirectoryIsShown() {
        Fixture f;
        QTemporaryDir server;
        f.state.ServerPath = server.path().toStdString() + "/";
        f.open();
        QVERIFY(f.view.messages.empty());
        QCOMPARE(f.directory(), QDir(server.path()).absolutePath());
        // A drive entry is selected for the directory shown.
        QCOMPARE(f.w<QComboBox>("drvDrive")->currentIndex() >= 0, true);
    }

    // --- OK's checks, in their order, and what each leaves stored ---

    void okChecksEachField_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("poll");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("timeOut");
        QTest::addColumn<QString>("ipTimeOut");
        QTest::addColumn<QString>("message");  // "" = every check passes
        // what is stored afterwards
        QTest::addColumn<QString>("storedIp");
        QTest::addColumn<int>("storedPort");
        QTest::addColumn<int>("storedPoll");
        QTest::addColumn<int>("storedRefresh");
        QTest::addColumn<int>("storedTimeOut");
        QTest::addColumn<int>("storedIpTimeOut");

        const QString ipMsg = "Please Enter IP Address In The Following Format: 192.168.1.1";
        const QString portMsg = "Invalid IP Port #. Please reenter a number between 1 and 65535";
        const QString msg3600 = "Please enter a value between 1 and 3600";
        const QString msg32500 = "Please enter a value between 1 and 32500";
        // Stored before: 10.0.0.1, 1250, poll 1, refresh 100, time-out 50, IP time-out 30.
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        row("all valid") << "10.0.0.2" << "1251" << "2" << "200" << "20" << "10" << ""
                         << "10.0.0.2" << 1251 << 2 << 200 << 20 << 10;
        // Three groups, or a trailing dot below, are refused with the format message, and nothing
        // is stored.
        row("address 1.2.3") << "1.2.3" << "9" << "2" << "200" << "20" << "10" << ipMsg
                             << "10.0.0.1" << 1250 << 1 << 100 << 50 << 30;
        row("address with trailing dot") << "1.2.3." << "9" << "2" << "200" << "20" << "10" << ipMsg
                                         << "10.0.0.1" << 1250 << 1 << 100 << 50 << 30;
        // A fifth group is dropped: 1.2.3.4.5 is stored as 1.2.3.4.
        row("address 1.2.3.4.5") << "1.2.3.4.5" << "1250" << "1" << "100" << "50" << "30" << ""
                                 << "1.2.3.4" << 1250 << 1 << 100 << 50 << 30;
        // A group above 255 is clamped: 300 becomes 255.
        row("address 300.1.1.1") << "300.1.1.1" << "1250" << "1" << "100" << "50" << "30" << ""
                                 << "255.1.1.1" << 1250 << 1 << 100 << 50 << 30;
        // Leading zeros are removed from each group.
        row("address with leading zeros") << "010.001.002.003" << "1250" << "1" << "100" << "50" << "30" << ""
                                          << "10.1.2.3" << 1250 << 1 << 100 << 50 << 30;
        // An empty port is refused like 0; 65535 is the highest accepted and 65536 is refused.
        row("port empty") << "10.0.0.9" << "" << "2" << "200" << "20" << "10" << portMsg
                          << "10.0.0.1" << 1250 << 1 << 100 << 50 << 30;
        row("port 0") << "10.0.0.9" << "0" << "2" << "200" << "20" << "10" << portMsg
                      << "10.0.0.1" << 1250 << 1 << 100 << 50 << 30;
        row("port 65535") << "10.0.0.1" << "65535" << "1" << "100" << "50" << "30" << ""
                          << "10.0.0.1" << 65535 << 1 << 100 << 50 << 30;
        row("port 65536") << "10.0.0.9" << "65536" << "2" << "200" << "20" << "10" << portMsg
                          << "10.0.0.1" << 1250 << 1 << 100 << 50 << 30;
        // a refused OK stores nothing, the address and port before it included
        row("poll 0, nothing stored")
            << "10.0.0.9" << "99" << "0" << "200" << "20" << "10" << msg3600
            << "10.0.0.1" << 1250 << 1 << 100 << 50 << 30;
        row("poll 3600") << "10.0.0.1" << "1250" << "3600" << "100" << "50" << "30" << ""
                         << "10.0.0.1" << 1250 << 3600 << 100 << 50 << 30;
        row("poll 3601") << "10.0.0.1" << "1250" << "3601" << "200" << "20" << "10" << msg3600
                         << "10.0.0.1" << 1250 << 1 << 100 << 50 << 30;
        // An empty refresh box is refused with its own range, 1 to 32500, and the valid poll rate
        // before it is not stored either.
        row("refresh empty, poll not stored") << "10.0.0.1" << "1250" << "7" << "" << "20" << "10" << msg32500
                                              << "10.0.0.1" << 1250 << 1 << 100 << 50 << 30;
        row("refresh 32500") << "10.0.0.1" << "1250" << "1" << "32500" << "50" << "30" << ""
                             << "10.0.0.1" << 1250 << 1 << 32500 << 50 << 30;
        row("refresh 32501") << "10.0.0.1" << "1250" << "7" << "32501" << "20" << "10" << msg32500
                             << "10.0.0.1" << 1250 << 1 << 100 << 50 << 30;
        // Time-out and IP time-out share the 1 to 3600 range.
        row("time-out 0, poll and refresh not stored") << "10.0.0.1" << "1250" << "7" << "300" << "0" << "10"
                                                       << msg3600 << "10.0.0.1" << 1250 << 1 << 100 << 50 << 30;
        row("time-out 3600") << "10.0.0.1" << "1250" << "1" << "100" << "3600" << "30" << ""
                             << "10.0.0.1" << 1250 << 1 << 100 << 3600 << 30;
        row("time-out 3601") << "10.0.0.1" << "1250" << "7" << "300" << "3601" << "10" << msg3600
                             << "10.0.0.1" << 1250 << 1 << 100 << 50 << 30;
        row("IP time-out 0, the other timings not stored") << "10.0.0.1" << "1250" << "7" << "300" << "9" << "0"
                                                           << msg3600 << "10.0.0.1" << 1250 << 1 << 100 << 50 << 30;
        row("IP time-out 3600") << "10.0.0.1" << "1250" << "1" << "100" << "50" << "3600" << ""
                                << "10.0.0.1" << 1250 << 1 << 100 << 50 << 3600;
        row("IP time-out 3601") << "10.0.0.1" << "1250" << "7" << "300" << "9" << "3601" << msg3600
                                << "10.0.0.1" << 1250 << 1 << 100 << 50 << 30;
        row("pasted junk read as its leading number") << " 10.0.0.1x" << "12ab" << "2.5" << "1e3" << "20 s"
                                                       << "+4" << "" << "10.0.0.1" << 12 << 2 << 1 << 20 << 4;
        // Letters alone read as 0, below the poll range.
        row("pasted letters only") << "10.0.0.1" << "1250" << "abc" << "100" << "50" << "30" << msg3600
                                   << "10.0.0.1" << 1250 << 1 << 100 << 50 << 30;
    }
    void okChecksEachField() {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, poll);
        QFETCH(QString, refresh);
        QFETCH(QString, timeOut);
        QFETCH(QString, ipTimeOut);
        QFETCH(QString, message);
        QFETCH(QString, storedIp);
        QFETCH(int, storedPort);
        QFETCH(int, storedPoll);
        QFETCH(int, storedRefresh);
        QFETCH(int, storedTimeOut);
        QFETCH(int, storedIpTimeOut);

        Fixture f;
        makeTcpIpPanel(f);
        f.open();
        f.box("txtIP")->setText(ip);
        f.box("txtIpPort")->setText(port);
        f.setTimings(poll, refresh, timeOut, ipTimeOut);
        f.clickOk();

        const auto checks = f.checkMessages();
        // With no expected message, no check message may appear; connect failures are not counted
        // as checks.
        if (message.isEmpty()) {
            QVERIFY2(checks.empty(), checks.empty() ? "" : checks[0].text.c_str());
        } else {
            QCOMPARE(checks.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(checks[0].text), message);
            // A refusal keeps the dialog open and setup marked open.
            QVERIFY(f.dialog->isVisible());
            QCOMPARE(f.state.SetupOpen, True);
        }
        // The stored values are compared for every row, refused or not.
        QCOMPARE(QString::fromStdString(f.state.IpAddress), storedIp);
        QCOMPARE(f.state.IpPort, storedPort);
        QCOMPARE(f.state.IpPollPeriod, storedPoll);
        QCOMPARE(f.state.RefreshRate, storedRefresh);
        QCOMPARE(f.state.TimeOut, storedTimeOut);
        QCOMPARE(f.state.IpTimeOut, storedIpTimeOut);
    }

    void messagesOfTheChecksHaveTheirTitlesAndIcons_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("poll");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("address") << "1.2" << "1" << "1" << "1" << "Data Format Error" << int(MsgIcon::Critical);
        QTest::newRow("port") << "1.2.3.4" << "0" << "1" << "1" << "Port Error" << int(MsgIcon::None);
        QTest::newRow("poll") << "1.2.3.4" << "1" << "0" << "1" << "Input Error" << int(MsgIcon::None);
        // The refresh box is checked even though this panel is in TCP/IP Mode with the File frame
        // hidden.
        QTest::newRow("refresh") << "1.2.3.4" << "1" << "1" << "0" << "Input Error" << int(MsgIcon::None);
    }
    void messagesOfTheChecksHaveTheirTitlesAndIcons() {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, poll);
        QFETCH(QString, refresh);
        QFETCH(QString, title);
        QFETCH(int, icon);
        Fixture f;
        makeTcpIpPanel(f);
        f.open();
        f.box("txtIP")->setText(ip);
        f.box("txtIpPort")->setText(port);
        // Time-out and IP time-out are valid, so each row fails at exactly one check.
        f.setTimings(poll, refresh, "1", "1");
        f.clickOk();
        const auto checks = f.checkMessages();
        QCOMPARE(checks.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(checks[0].title), title);
        QCOMPARE(int(checks[0].icon), icon);
    }

    void badAddressPutsTheStoredOneBackWithFocus() {
        Fixture f;
        makeTcpIpPanel(f);
        f.open();
        f.dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.dialog.get()));
        f.box("txtIP")->setText("1.2.3.");
        f.clickOk();
        // The refused text is replaced with the stored address.
        QCOMPARE(f.box("txtIP")->text(), QString("10.0.0.1"));
        // Polled until the address box has the focus.
        QTRY_VERIFY(f.box("txtIP")->hasFocus());
        QCOMPARE(f.state.TcpIpMode, True);
    }

    void acceptedAddressIsShownNormalised() {
        Fixture f;
        makeTcpIpPanel(f);
        f.open();
        f.box("txtIP")->setText("010.000.000.001");
        f.box("txtIpPort")->setText("0");  // stops OK after the address check
        f.clickOk();
        // The address passed its check, so it is shown normalised even though OK was then refused
        // at the port.
        QCOMPARE(f.box("txtIP")->text(), QString("10.0.0.1"));
    }

    void fileModeTimeOutCyclesFollowTheTimings_data() {
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("timeOut");
        QTest::addColumn<qint64>("cycles");
        // Cycles are the time-out in milliseconds divided by the refresh interval. Worked: 50 s
        // over 100 ms is 500; 10 s over 300 ms is 33.3, stored as 33.
        QTest::newRow("100 ms, 50 s") << "100" << "50" << qint64(500);
        QTest::newRow("300 ms, 10 s") << "300" << "10" << qint64(33);
        // 1000 over 400 is 2.5, which rounds to the even 2.
        QTest::newRow("400 ms, 1 s, half to even") << "400" << "1" << qint64(2);
        // 3,600,000 is above 65535, so the count needs more than 16 bits.
        QTest::newRow("1 ms, 3600 s, beyond 16 bits") << "1" << "3600" << qint64(3600000);
    }
    void fileModeTimeOutCyclesFollowTheTimings() {
        QFETCH(QString, refresh);
        QFETCH(QString, timeOut);
        QFETCH(qint64, cycles);
        Fixture f;
        makeTcpIpPanel(f);
        f.open();
        // The panel is in TCP/IP Mode, yet OK still computes the File Mode cycles.
        f.setTimings("1", refresh, timeOut, "1");
        f.clickOk();
        QCOMPARE(f.state.TimeOutCycles, cycles);
    }

    // --- reconnecting: only when address, port or mode changed ---
    // Without a socket every connect attempt reports that it cannot connect.

    void reconnectsOnlyWhenTheLinkSettingsChange_data() {
        // Rows: whether the panel starts in TCP/IP Mode, the address and port typed, and how many
        // connect attempts OK must make.
        QTest::addColumn<bool>("startInTcpIp");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("connects");
        QTest::newRow("nothing changed") << true << "10.0.0.1" << "1250" << 0;
        QTest::newRow("same address after normalising") << true << "010.000.000.001" << "1250" << 0;
        QTest::newRow("port changed") << true << "10.0.0.1" << "1251" << 1;
        QTest::newRow("address changed") << true << "10.0.0.2" << "1250" << 1;
        // Two changes, one reconnect.
        QTest::newRow("address and port changed, one connect") << true << "10.0.0.2" << "1251" << 1;
        // A change of mode alone reconnects.
        QTest::newRow("from File Mode, nothing else changed") << false << "10.0.0.1" << "1250" << 1;
    }
    void reconnectsOnlyWhenTheLinkSettingsChange() {
        QFETCH(bool, startInTcpIp);
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(int, connects);
        Fixture f;
        makeTcpIpPanel(f);
        f.state.TcpIpMode = toVb(startInTcpIp);
        f.open();
        if (!startInTcpIp) f.click("optTCPIP");
        f.box("txtIP")->setText(ip);
        f.box("txtIpPort")->setText(port);
        f.clickOk();
        // Each attempt fails with UnableToConnect, so its count is the number of attempts.
        QCOMPARE(f.count(UnableToConnect), connects);
        QCOMPARE(f.state.TcpIpMode, True);
    }

    void switchingToTcpIpShowsTheLinkAsDown() {
        Fixture f;
        f.state.IpAddress = "10.0.0.1";
        f.open();
        // The panel started in File Mode.
        f.click("optTCPIP");
        f.box("txtIP")->setText("10.0.0.7");
        f.clickOk();
        QCOMPARE(f.state.TcpIpMode, True);
        QCOMPARE(f.state.IpAddress, std::string("10.0.0.7"));
        // Status field 3 shows the new address and field 1 shows the switcher link as not
        // connected, while Connect is offered.
        QCOMPARE(f.view.status[3], std::string("10.0.0.7"));
        QCOMPARE(f.view.status[1], std::string("Switcher Link (NC) "));
        QCOMPARE(f.view.menuEnabled[MainMenu::Connect], true);
    }

    // --- the destination OK controls ---

    void okControlsTheChosenDestination() {
        Fixture f;
        makeTcpIpPanel(f);
        f.open();
        // Entry 1 is BRAVO, channel 0; SetupOutput follows as soon as the index changes, before
        // OK.
        f.w<QComboBox>("cmboOutputSelect")->setCurrentIndex(1);  // BRAVO, destination 0
        QCOMPARE(f.state.SetupOutput, 1);
        f.clickOk();
        // DestIndex takes the entry's position, OutputChannel the number at it.
        QCOMPARE(f.state.DestIndex, 1);
        QCOMPARE(f.state.OutputChannel, 0);
        QCOMPARE(f.view.status[2], std::string("Destination Controlled (BRAVO) "));
    }

    void notConnectedKeepsTheConfiguredDestination() {
        Fixture f;
        f.state.TcpIpMode = True;
        // 256 zeros and no link: if OK read the number at position 3 it would store 0.
        f.state.DestListNumbers.assign(256, 0);
        f.state.OutputChannel = 7;
        f.state.DestIndex = 3;
        f.open();
        f.clickOk();
        QVERIFY(f.checkMessages().empty());
        QCOMPARE(f.state.OutputChannel, 7);
        QCOMPARE(f.state.DestIndex, 3);
    }

    void switcherWithoutDestinationsKeepsTheDialogOpen() {
        Fixture f;
        makeTcpIpPanel(f);
        f.state.DestList.clear();
        f.state.DestListNumbers.clear();
        // A live link with no destinations gives an empty list.
        f.state.NumDestinations = 0;
        f.state.OutputChannel = 4;
        f.open();
        QVERIFY(f.entries().empty());
        f.clickOk();
        const auto checks = f.checkMessages();
        QCOMPARE(checks.size(), std::size_t(1));
        QCOMPARE(checks[0].title, std::string("Destination Error"));
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.state.SetupOpen, True);
        // The refused OK keeps channel 4.
        QCOMPARE(f.state.OutputChannel, 4);
    }

    // --- the end of OK (needs the configuration writer) ---

    void okPutsTheNewSettingsIntoEffect_data() {
        QTest::addColumn<QString>("poll");
        QTest::addColumn<qint64>("interval");
        QTest::newRow("1 s") << "1" << qint64(1000);
        // In TCP/IP Mode the poll rate in seconds sets the FileCheck timer in milliseconds: 3600 s
        // is 3,600,000 ms, beyond any 16-bit interval.
        QTest::newRow("3600 s, beyond a 16-bit interval") << "3600" << qint64(3600000);
    }
    void okPutsTheNewSettingsIntoEffect() {
        QFETCH(QString, poll);
        QFETCH(qint64, interval);
        Fixture f;
        makeTcpIpPanel(f);
        f.open();
        f.setTimings(poll, "100", "50", "30");
        f.box("txtPassword")->setText("pw");
        f.w<QCheckBox>("chkStayOnTop")->setChecked(false);
        f.w<QCheckBox>("ChkHideInhibits")->setChecked(false);
        f.clickOk();

        // No message at all: every check passed, no connect was attempted since address and port
        // are unchanged, and the file was written.
        QVERIFY2(f.view.messages.empty(), f.view.messages.empty() ? "" : f.view.messages[0].text.c_str());
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.state.SetupOpen, False);
        QCOMPARE(f.view.timerIntervals[MainTimer::FileCheck], interval);
        QCOMPARE(f.view.menuEnabled[MainMenu::Connect], true);
        QCOMPARE(f.state.StayOnTop, ZOrderNotTopMost);
        QCOMPARE(f.state.HideInhibits, False);
        QCOMPARE(f.state.IpPassword, std::string("pw"));
        // OK applied the window order, the last request being not-topmost.
        QVERIFY(!f.view.zOrders.empty());
        QCOMPARE(f.view.zOrders.back(), ZOrderNotTopMost);
        QVERIFY(QFile::exists(f.appDir.filePath("trqntpnl.ini")));
    }

    void unwritableConfigurationKeepsTheDialogOpen() {
        Fixture f;
        makeTcpIpPanel(f);
        // A directory two levels down that does not exist, so the write fails.
        f.state.AppDir = f.appDir.path().toStdString() + "/missing/dir/";
        f.open();
        f.setTimings("5", "100", "50", "30");
        f.clickOk();
        QCOMPARE(f.count("Error Writing Trqntpnl.ini File"), 1);
        QCOMPARE(f.view.messages.back().title, std::string("Error Writing File"));
        QCOMPARE(f.view.messages.back().icon, MsgIcon::Critical);
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.state.IpPollPeriod, 5);  // in effect, though not saved
        QCOMPARE(f.view.timerIntervals.at(MainTimer::FileCheck), std::int64_t(5000));  // and the timer with it
    }

    // --- Cancel ---

    // A refused OK followed by Cancel leaves the panel as it was before the
    // dialog opened, in whichever direction the mode was to change.
    void refusedOkThenCancelLeavesThePanelAsItWas_data() {
        QTest::addColumn<bool>("fromTcpIp");
        // Each direction pairs a mode change with a timing its own check refuses.
        QTest::newRow("TCP/IP to File Mode, refresh 0") << true;
        QTest::newRow("File Mode to TCP/IP, poll 0") << false;
    }
    void refusedOkThenCancelLeavesThePanelAsItWas() {
        QFETCH(bool, fromTcpIp);
        Fixture f;
        QTemporaryDir server;
        writeAlphaFile(server.path(), Sources, Dests);
        writeServerFiles(server.path(), 2, 4);
        if (fromTcpIp) {
            makeTcpIpPanel(f);
        } else {
            // A File Mode panel reads the directory's tables first, so the source list compared
            // later holds real names.
            f.state.ServerPath = server.path().toStdString() + "/";
            f.state.OutputChannel = 2;
            QVERIFY(ReadServerFiles(f.panel));
        }
        // A copy of the whole state before the dialog opens.
        const PanelState before = f.state;
        // Cleared so any timer OK or Cancel set would show.
        f.view.timerIntervals.clear();
        f.open();
        if (fromTcpIp) {
            f.click("optFile");
            chooseDirectory(f, server.path());
            f.clickVerify();
            // Refresh 0 is refused after Verify has read the directory.
            f.box("txtRefresh")->setText("0");
        } else {
            f.click("optTCPIP");
            f.box("txtIP")->setText("10.0.0.9");
            // Poll 0 is refused after the mode and address changed.
            f.box("txtPollRate")->setText("0");
        }
        f.clickOk();
        QCOMPARE(f.checkMessages().size(), std::size_t(1));
        QVERIFY(f.dialog->isVisible());
        f.click("cmdCancel");
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.state.TcpIpMode, before.TcpIpMode);
        QCOMPARE(f.state.ServerPath, before.ServerPath);
        QCOMPARE(f.state.IpAddress, before.IpAddress);
        QCOMPARE(f.state.RefreshRate, before.RefreshRate);
        QCOMPARE(f.state.IpPollPeriod, before.IpPollPeriod);
        QCOMPARE(f.state.TimeOutCycles, before.TimeOutCycles);
        QCOMPARE(f.state.SwitcherLinkOk, before.SwitcherLinkOk);
        QCOMPARE(f.state.SourceList, before.SourceList);
        // No timer interval set and no configuration file written.
        QVERIFY(f.view.timerIntervals.empty());
        QVERIFY(!QFile::exists(f.appDir.filePath("trqntpnl.ini")));
        f.open();  // and the dialog shows the mode in effect again
        // The radio buttons show the mode in effect, not the one chosen before Cancel.
        QCOMPARE(f.w<QRadioButton>("optTCPIP")->isChecked(), fromTcpIp);
    }

    void cancelStoresNothing_data() {
        // 0 is the Cancel button, 1 the Escape key, 2 a close of the window as the title bar's
        // button does.
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel button") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("title-bar close") << 2;
    }
    void cancelStoresNothing() {
        QFETCH(int, how);
        Fixture f;
        makeTcpIpPanel(f);
        f.open();
        f.box("txtIP")->setText("10.9.9.9");
        f.box("txtPollRate")->setText("9");
        if (how == 0) f.click("cmdCancel");
        if (how == 1) QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
        if (how == 2) f.dialog->close();
        QVERIFY(!f.dialog->isVisible());
        // Every way of cancelling leaves the tag "False".
        QCOMPARE(f.dialog->tag(), std::string("False"));
        QCOMPARE(f.state.SetupOpen, False);
        QCOMPARE(f.state.IpAddress, std::string("10.0.0.1"));
        QCOMPARE(f.state.IpPollPeriod, 1);
        // No reconnect, though the address box changed.
        QCOMPARE(f.count(UnableToConnect), 0);

        f.open();  // the next showing loads the stored values again
        QCOMPARE(f.box("txtIP")->text(), QString("10.0.0.1"));
        QCOMPARE(f.box("txtPollRate")->text(), QString("1"));
    }

    // --- key filters: typing is filtered, pasting is not ---

    void typedKeysAreFiltered_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("address takes digits and dots") << "txtIP" << "1a.2 b.3-.4x" << "1.2.3.4";
        // 16 characters typed; the last is dropped at the 15-character limit.
        QTest::newRow("address stops at 15 characters") << "txtIP" << "192.168.100.1234" << "192.168.100.123";
        // Worked: "12.5e3" loses its dot and letter, leaving "1253".
        QTest::newRow("port takes digits only") << "txtIpPort" << "12.5e3" << "1253";
        QTest::newRow("poll rate digits only") << "txtPollRate" << "-4 s" << "4";
        QTest::newRow("IP time-out digits only") << "txtIPTimeOut" << "3.0" << "30";
        QTest::newRow("refresh digits only") << "txtRefresh" << "1,000" << "1000";
        QTest::newRow("time-out digits only") << "txtTimeOut" << "+50" << "50";
        QTest::newRow("password takes anything") << "txtPassword" << "a.B-1 ?" << "a.B-1 ?";
    }
    void typedKeysAreFiltered() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Fixture f;
        // The refresh and time-out boxes are typed into with the File frame showing, the rest in
        // TCP/IP Mode.
        f.state.TcpIpMode = box.startsWith("txtRefresh") || box.startsWith("txtTimeOut") ? False : True;
        f.open();
        QLineEdit* edit = f.box(box.toLatin1().constData());
        // Emptied first, so only the typed keys make the text.
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
    }

    void editingKeysStillWork() {
        Fixture f;
        f.state.TcpIpMode = True;
        f.open();
        QLineEdit* port = f.box("txtIpPort");
        port->clear();
        QTest::keyClicks(port, "123");
        QTest::keyClick(port, Qt::Key_Backspace);
        QTest::keyClick(port, Qt::Key_Home);
        QTest::keyClick(port, Qt::Key_Delete);
        // Worked: "123", Backspace gives "12", then Home and Delete give "2".
        QCOMPARE(port->text(), QString("2"));
        QLineEdit* ip = f.box("txtIP");
        ip->setText("123456789012345");
        // The box is full at 15 characters; select all and a typed digit must still replace it.
        QTest::keyClick(ip, Qt::Key_A, Qt::ControlModifier);  // select all, then type over it
        QTest::keyClicks(ip, "9");
        QCOMPARE(ip->text(), QString("9"));
    }

    void pastedTextIsNotFilteredAndOkRefusesIt() {
        Fixture f;
        makeTcpIpPanel(f);
        f.open();
        QGuiApplication::clipboard()->setText("port x");
        QLineEdit* port = f.box("txtIpPort");
        port->clear();
        QTest::keyClick(port, Qt::Key_V, Qt::ControlModifier);
        // Without a clipboard the paste does nothing and the test is skipped.
        if (port->text().isEmpty()) QSKIP("no clipboard on this platform");
        QCOMPARE(port->text(), QString("port x"));
        f.clickOk();
        // The unfiltered text reaches OK, whose port check refuses it.
        QCOMPARE(f.count("Invalid IP Port #. Please reenter a number between 1 and 65535"), 1);
    }

    void longStoredAddressIsNotCut() {
        Fixture f;
        makeTcpIpPanel(f);
        f.state.IpAddress = "010.000.000.0001";  // 16 characters, as a hand-edited file may hold
        f.open();
        // Loading 16 characters whole shows the 15-character limit lives in the typing filter,
        // since setText would cut any text to a smaller maxLength.
        QCOMPARE(f.box("txtIP")->text(), QString("010.000.000.0001"));
    }

    // --- File Mode: Verify and the directory ---

    void fileModeOkWaitsForVerify() {
        Fixture f;
        f.open();
        // File Mode opens with OK disabled.
        QVERIFY(!f.w("cmdOk")->isEnabled());
        f.clickOk();  // a click on the disabled button does nothing
        QVERIFY(f.dialog->isVisible());
        QVERIFY(f.view.messages.empty());
    }

    void verifyWithoutAlphaFileLeavesServerPath() {
        Fixture f;
        // One directory stands for the server in use; the empty one is chosen.
        QTemporaryDir running, empty;
        f.state.ServerPath = running.path().toStdString() + "/";
        f.state.AlphaFileTime = "01/02/2024 10:00:00";
        f.state.SwitcherLinkOk = True;
        f.open();
        chooseDirectory(f, empty.path());
        f.clickVerify();
        QCOMPARE(f.view.messages.size(), std::size_t(1));
        QCOMPARE(f.view.messages[0].text, std::string("Server Alphas Data File Not Found!"));
        QCOMPARE(f.view.messages[0].title, std::string("Error Reading File"));
        QCOMPARE(f.view.messages[0].icon, MsgIcon::Critical);
        // The running path stays, and OK stays disabled below.
        QCOMPARE(f.state.ServerPath, running.path().toStdString() + "/");
        QCOMPARE(f.state.AlphaFileTime, std::string("01/02/2024 10:00:00"));  // the running names stay
        QVERIFY(!f.w("cmdOk")->isEnabled());
    }

    void verifyOfTheCurrentDirectoryUsesTheNamesInMemory() {
        Fixture f;
        QTemporaryDir server;  // holds no files: a read would fail
        f.state.ServerPath = server.path().toStdString() + "/";
        f.state.SwitcherLinkOk = True;
        // The "{{{{{{{{" entry is left out, so ONE (channel 1) and TWO (channel 2) are listed as
        // "ch 2" and "ch 3".
        f.state.DestList = {"{{{{{{{{", "ONE", "TWO"};
        f.state.DestListNumbers = {0, 1, 2};
        f.state.NumDestinations = 3;
        f.state.OutputChannel = 2;
        f.open();
        f.clickVerify();
        QCOMPARE(f.view.messages.size(), std::size_t(1));
        QCOMPARE(f.view.messages[0].text, VerifiedText);
        QCOMPARE(f.view.messages[0].title, std::string("Server Location Verified"));
        QCOMPARE(f.view.messages[0].icon, MsgIcon::Exclamation);
        const std::vector<std::string> expected{"ONE   (ch 2)", "TWO   (ch 3)"};
        QCOMPARE(f.entries(), expected);
        // Channel 2 is TWO, entry 1.
        QCOMPARE(f.w<QComboBox>("cmboOutputSelect")->currentIndex(), 1);
        // A successful Verify enables OK, the list and both check boxes.
        for (const char* name : {"cmdOk", "cmboOutputSelect", "ChkHideInhibits", "chkStayOnTop"})
            QVERIFY2(f.w(name)->isEnabled(), name);
    }

    void directoryChangeTakesVerifyBack() {
        Fixture f;
        QTemporaryDir server;
        QVERIFY(QDir(server.path()).mkdir("sub"));
        f.state.ServerPath = server.path().toStdString() + "/";
        f.state.SwitcherLinkOk = True;
        f.state.DestList = {"ONE"};
        f.state.DestListNumbers = {0};
        f.state.NumDestinations = 1;
        f.open();
        f.clickVerify();
        QVERIFY(f.w("cmdOk")->isEnabled());

        // the operator opens the sub-directory
        auto* list = f.w<QListWidget>("dirDirectory");
        // Entries end with the bare name; one match means only "sub" is listed by it.
        const auto found = list->findItems("sub", Qt::MatchEndsWith);
        QCOMPARE(found.size(), 1);
        list->setCurrentItem(found[0]);
        // Return opens the highlighted directory.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(f.directory(), QDir(server.path()).absoluteFilePath("sub"));
        QVERIFY(f.dialog->isVisible());  // Enter opened the directory, it did not press OK
        // A new directory needs a new Verify, so OK, the list and stay-on-top are disabled again.
        QVERIFY(!f.w("cmdOk")->isEnabled());
        QVERIFY(!f.w("cmboOutputSelect")->isEnabled());
        QVERIFY(!f.w("chkStayOnTop")->isEnabled());
        QVERIFY(f.w("ChkHideInhibits")->isEnabled());  // unchanged by a directory change
    }

    // Typing a directory's first letters moves to it: the entries' text is
    // the bare name (the indent is drawn, not typed), and assistive tools
    // read the bare name too.
    void typingFindsADirectory() {
        Fixture f;
        QTemporaryDir root;
        for (const char* sub : {"alpha", "beta", "gamma"}) QVERIFY(QDir(root.path()).mkdir(sub));
        f.open();
        auto* list = f.w<DirectoryList>("dirDirectory");
        chooseDirectory(f, root.path());
        list->setFocus();
        // "ga" matches gamma and neither of the other two names.
        QTest::keyClicks(list, "ga");
        QVERIFY(list->currentItem());
        QCOMPARE(list->currentItem()->text(), QString("gamma"));
        QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(list)->child(list->currentRow());
        QVERIFY(entry);
        QCOMPARE(entry->text(QAccessible::Name), QString("gamma"));
        QCOMPARE(f.directory(), QDir(root.path()).absolutePath());  // moving is not opening
    }

    void driveListShowsTheDirectorysDrive() {
        Fixture f;
        f.open();
        auto* drives = f.w<QComboBox>("drvDrive");
        // One entry per drive QDir reports.
        QCOMPARE(drives->count(), int(QDir::drives().size()));
        QVERIFY(drives->currentIndex() >= 0);
        // The drive's data is a prefix of the directory path, compared without case.
        QVERIFY(f.directory().startsWith(drives->currentData().toString(), Qt::CaseInsensitive));
    }

    // --- File Mode with the network data file readers ---

    void verifyReadsTheCandidateWithoutTouchingTheRunningTables() {
        Fixture f;
        QTemporaryDir server;
        writeAlphaFile(server.path(), Sources, Dests);
        // The running server path is the program directory, which holds no data files.
        f.state.ServerPath = f.state.AppDir;
        f.state.OutputChannel = 1;  // MASTER01, behind two unused channels
        const auto runningDestinations = f.state.DestList;
        f.open();
        chooseDirectory(f, server.path());
        f.clickVerify();
        // Verify succeeds once, on the candidate directory.
        QCOMPARE(f.count(VerifiedText), 1);
        // Path, alpha file time and destination table stay untouched until OK.
        QCOMPARE(f.state.ServerPath, f.state.AppDir);
        QVERIFY(f.state.AlphaFileTime.empty());
        QCOMPARE(f.state.DestList, runningDestinations);
        const std::vector<std::string> expected{"STUDIO01   (ch 3)", "MASTER01   (ch 2)"};
        QCOMPARE(f.entries(), expected);
        // MASTER01 is channel 1, the one in use, so it is preselected though it stands at position
        // 3 of the file's table.
        QCOMPARE(f.w<QComboBox>("cmboOutputSelect")->currentText(), QString("MASTER01   (ch 2)"));
        QVERIFY(f.w("cmdOk")->isEnabled());
    }

    void fileModeOkControlsTheEntryChosenAfterLeftOutNames() {
        Fixture f;
        QTemporaryDir server;
        writeAlphaFile(server.path(), Sources, Dests);
        writeServerFiles(server.path(), 2, 4);
        f.open();
        chooseDirectory(f, server.path());
        f.clickVerify();
        f.w<QComboBox>("cmboOutputSelect")->setCurrentIndex(0);  // STUDIO01, destination 2 at position 2
        f.setTimings("1", "300", "10", "30");
        f.clickOk();
        // The replaced destination 0 is unused on this server: no channel error for it.
        QCOMPARE(f.view.messages.size(), std::size_t(1));
        QCOMPARE(f.view.messages[0].text, VerifiedText);
        // STUDIO01 is channel 2 at position 2 of the file's table, counting the left-out names.
        QCOMPARE(f.state.OutputChannel, 2);
        QCOMPARE(f.state.DestIndex, 2);
        QCOMPARE(f.state.ServerPath, server.path().toStdString() + "/");
        // 10 s over 300 ms is 33.3, stored as 33; in File Mode the FileCheck timer takes the
        // refresh interval, 300 ms.
        QCOMPARE(f.state.TimeOutCycles, std::int64_t(33));
        QCOMPARE(f.view.status[2], std::string("Destination Controlled (STUDIO01) "));
        QCOMPARE(f.view.timerIntervals[MainTimer::FileCheck], std::int64_t(300));
        // File Mode has no link, so Connect is disabled.
        QCOMPARE(f.view.menuEnabled[MainMenu::Connect], false);
        QVERIFY(!f.dialog->isVisible());
    }

    void directoryVanishingBetweenVerifyAndOk() {
        Fixture f;
        // Held by pointer so the directory can be removed mid-test.
        auto server = std::make_unique<QTemporaryDir>();
        writeAlphaFile(server->path(), Sources, Dests);
        writeServerFiles(server->path(), 2, 4);
        // Channel 5 is in no table of the file.
        f.state.OutputChannel = 5;
        f.open();
        chooseDirectory(f, server->path());
        f.clickVerify();
        QVERIFY(f.w("cmdOk")->isEnabled());
        server.reset();  // removes the directory
        f.clickOk();
        // OK reads the directory again and refuses once it is gone.
        QCOMPARE(f.count("Error Reading Server Information Files"), 1);
        QCOMPARE(f.view.messages.back().title, std::string("Error Reading File"));
        // refused before anything changed
        QCOMPARE(f.state.ServerPath, std::string());
        QCOMPARE(f.state.OutputChannel, 5);
        QVERIFY(f.dialog->isVisible());
    }

    // Regression: Verify on a panel running over TCP/IP lists the directory's
    // destinations but leaves the running tables alone, so a cancelled setup
    // does not leave the file's numbers behind the server module's names.
    void verifyOnATcpIpPanelKeepsItsTables() {
        Fixture f;
        QTemporaryDir server;
        writeAlphaFile(server.path(), Sources, Dests);
        makeTcpIpPanel(f);
        // Running source names and numbers, for the checks below.
        f.state.SourceList = {"CAM 1", "CAM 2"};
        f.state.SourceListNumbers = {1, 0};
        f.state.NumSources = 2;
        f.open();
        f.click("optFile");
        chooseDirectory(f, server.path());
        f.clickVerify();
        auto* list = f.w<QComboBox>("cmboOutputSelect");
        // At least STUDIO01 and MASTER01.
        QVERIFY(list->count() >= 2);
        QVERIFY(list->itemText(0).startsWith("STUDIO01"));  // the directory's destinations
        QCOMPARE(f.state.SourceList, (std::vector<std::string>{"CAM 1", "CAM 2"}));
        QCOMPARE(f.state.SourceListNumbers, (std::vector<std::int16_t>{1, 0}));
        // The running destination table keeps its three names.
        QCOMPARE(f.state.DestList, (std::vector<std::string>{"ALPHA", "BRAVO", "CHARLIE"}));
        QCOMPARE(f.state.NumDestinations, 3);
        QCOMPARE(f.state.TcpIpMode, True);
    }

    // Regression: after Verify on a TCP/IP panel, going back to TCP/IP Mode
    // lists the running tables again, and OK controls the destination the
    // list names (MASTER01 is destination 1 in the directory; CHARLIE is
    // destination 1 in the running tables).
    void backToTcpIpAfterVerifyListsTheRunningTables_data() {
        QTest::addColumn<int>("fileEntry");  // entry chosen in the directory's list, -1: none
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("destIndex");
        QTest::addColumn<int>("output");
        // STUDIO01 (channel 2) stays selected and maps back to ALPHA, channel 2 at position 0.
        QTest::newRow("first entry left selected: destination 2") << -1 << "ALPHA   (ch 3)" << 0 << 2;
        // MASTER01 is channel 1 in the file; channel 1 in the running tables is CHARLIE at
        // position 2.
        QTest::newRow("MASTER01 chosen: destination 1 stays chosen") << 1 << "CHARLIE   (ch 2)" << 2 << 1;
    }
    void backToTcpIpAfterVerifyListsTheRunningTables() {
        QFETCH(int, fileEntry);
        QFETCH(QString, expected);
        QFETCH(int, destIndex);
        QFETCH(int, output);
        Fixture f;
        QTemporaryDir server;
        writeAlphaFile(server.path(), Sources, Dests);
        makeTcpIpPanel(f);
        // Opened on BRAVO, channel 0, which neither row ends on.
        f.state.DestIndex = 1;  // BRAVO
        f.state.OutputChannel = 0;
        f.open();
        f.click("optFile");
        chooseDirectory(f, server.path());
        f.clickVerify();
        QCOMPARE(f.entries(), (std::vector<std::string>{"STUDIO01   (ch 3)", "MASTER01   (ch 2)"}));
        // Row -1 leaves the entry Verify selected.
        if (fileEntry >= 0) f.w<QComboBox>("cmboOutputSelect")->setCurrentIndex(fileEntry);

        f.click("optTCPIP");
        QCOMPARE(f.entries(), (std::vector<std::string>{"ALPHA   (ch 3)", "BRAVO   (ch 1)", "CHARLIE   (ch 2)"}));
        QCOMPARE(f.w<QComboBox>("cmboOutputSelect")->currentText(), expected);
        f.clickOk();
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.state.DestIndex, destIndex);
        QCOMPARE(f.state.OutputChannel, output);
        // The stored position and number must name the same entry.
        QCOMPARE(f.state.DestListNumbers.at(static_cast<std::size_t>(f.state.DestIndex)), output);
        QCOMPARE(f.view.status[2], "Destination Controlled (" + f.state.DestList.at(static_cast<std::size_t>(destIndex)) + ") ");
    }

    // Regression: Verify on a TCP/IP panel puts the selector back where it
    // stood (range and value) without a step, so the next click wraps as
    // before instead of jumping.
    void verifyOnATcpIpPanelKeepsTheSelector() {
        Fixture f;
        QTemporaryDir server;
        writeAlphaFile(server.path(), Sources, Dests);
        makeTcpIpPanel(f);
        f.state.SourceList = {"CAM 1", "CAM 2", "CAM 3", "VTR 1", "VTR 4"};
        f.state.SourceListNumbers = {0, 1, 2, 3, 4};
        f.state.NumSources = 5;
        // One display flag per source, all set.
        f.state.DisplayListFlags = "11111";
        // Sized for the three destinations and five sources.
        f.state.InhibitMap.resize(3, 5);
        // Each selector change steps the panel, so any move Verify made would show as a step.
        f.view.onSelectorChanged = [&] { StepSelector(f.panel); };
        f.view.selMax = 4;
        f.view.selValue = 4;
        // The preset stands at position 4, VTR 4, the top of the range.
        PlacePresetAt(f.state, 4);
        f.view.preset = "VTR 4";
        f.open();
        f.click("optFile");
        chooseDirectory(f, server.path());
        f.clickVerify();
        QCOMPARE(f.view.selMax, 4);
        QCOMPARE(f.view.selValue, 4);
        QCOMPARE(PresetPosition(f.state), 4);
        QCOMPARE(f.view.preset, std::string("VTR 4"));
        f.click("cmdCancel");
        // From the top of the range, Up wraps to position 0, CAM 1.
        f.view.clickUp();
        QCOMPARE(f.view.preset, std::string("CAM 1"));
        QCOMPARE(PresetPosition(f.state), 0);
    }

    void leavingTcpIpForFileModeDisconnects() {
        Fixture f;
        QTemporaryDir server;
        writeAlphaFile(server.path(), Sources, Dests);
        writeServerFiles(server.path(), 2, 4);
        makeTcpIpPanel(f);
        f.state.SalvoMode = True;  // salvos exist only over TCP/IP
        f.open();
        f.click("optFile");
        // OK stays disabled in File Mode until Verify.
        QVERIFY(!f.w("cmdOk")->isEnabled());
        chooseDirectory(f, server.path());
        f.clickVerify();
        f.clickOk();
        QCOMPARE(f.state.TcpIpMode, False);
        QCOMPARE(f.view.menuEnabled[MainMenu::Connect], false);
        QCOMPARE(f.view.menuEnabled[MainMenu::SalvoMode], false);
        QCOMPARE(f.state.SalvoMode, False);
        // Leaving TCP/IP makes no connect attempt.
        QCOMPARE(f.count(UnableToConnect), 0);
    }
};

// QTEST_MAIN supplies main and runs every private slot; the moc include is needed for the Q_OBJECT
// class declared in this file.
QTEST_MAIN(TestSetupDialog)
#include "tst_SetupDialog.moc"
