// Start-up sequence, menu commands and shut-down, against the recording view.
#include "operations/Startup.h"
#include "files/Config.h"
#include "files/ProgramSettings.h"
#include "support/FakeView.h"
#include "support/NdfFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace routelet;
using routelet::test::FakeView;

namespace {

// Drives the panel's start-up, menu commands and unload against a FakeView that records every
// message, dialog event, z-order change, menu state and timer setting as plain values the tests
// compare. Each test builds a fresh temporary application directory, optionally saves a
// configuration into it through the panel's own writer, then calls StartUp or a menu function on a
// Fixture and checks the recorded trail. dirOf returns the directory with a trailing slash because
// the tests join file names onto it by plain concatenation. No test relies on another's state:
// every one makes its own directories and Fixture.
std::string dirOf(const QTemporaryDir& d) { return d.path().toStdString() + "/"; }

// Writes a configuration the way the panel itself saves one.
void writeConfig(const std::string& appDir, bool tcpIp, const std::string& serverPath, const std::string& password,
                 std::int32_t stayOnTop = ZOrderTopMost) {
    // InitPanelState supplies every default first, so only the fields below differ from a freshly
    // initialised panel; AppDir decides where WriteIniFile saves. A failing QVERIFY here returns
    // from this helper only, so the calling test records the failure but keeps running.
    PanelState s;
    InitPanelState(s);
    s.AppDir = appDir;
    s.TcpIpMode = toVb(tcpIp);
    s.ServerPath = serverPath;
    s.UserName = "op";
    s.UserPassword = password;
    s.StayOnTop = stayOnTop;
    s.IpAddress = "127.0.0.1";
    s.IpPort = 1;  // nothing listens there
    QVERIFY(WriteIniFile(s));
}

// The members are declared state, then view, then panel, so both objects the panel is built from
// already exist when it is constructed; reordering them would hand the panel unconstructed
// references.
struct Fixture {
    PanelState state;
    FakeView view;
    Panel panel{state, view, nullptr};
};

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // With an empty directory there is no configuration, so exactly one message appears and then
    // the login and setup dialogs open in that order, with "new" and "Initial" as their arguments.
    void firstRunAsksForLoginThenSetup() {
        QTemporaryDir app;
        Fixture f;
        StartUp(f.panel, dirOf(app));
        QCOMPARE(f.view.messages.size(), std::size_t(1));
        QCOMPARE(f.view.messages[0].title, std::string("Configuration Error"));
        QCOMPARE(f.view.messages[0].text,
                 std::string("System Not Yet Configured.\rPlease specify a User name and Password then specify the\r"
                             "TRQ gridhost location and destination to be controlled"));
        QCOMPARE(f.view.messages[0].icon, MsgIcon::Exclamation);
        const std::vector<std::string> expected{"message:Configuration Error", "login:new", "setup:Initial"};
        QCOMPARE(f.view.events, expected);
        QCOMPARE(f.view.input, texts::NoSystem);
        QCOMPARE(f.view.preset, texts::NoSystem);
        QCOMPARE(f.state.AppDir, dirOf(app));
        // With no configuration read, the display-list flags stay empty, as InitPanelState leaves
        // them.
        QVERIFY(f.state.DisplayListFlags.empty());  // not read without a configuration
        QCOMPARE(f.view.menuEnabled[MainMenu::Connect], false);  // File Mode until set up
        QCOMPARE(f.view.menuEnabled[MainMenu::SalvoMode], false);
    }

    // A configuration saved as UTF-16 text is not a missing one: the operator
    // is told why it cannot be read, no first-run dialogs offer to replace
    // it, and nothing that would need its login or write it opens.
    void utf16ConfigurationIsToldNotReplaced() {
        QTemporaryDir app;
        // Builds UTF-16 little-endian text by hand: the FF FE byte-order mark, then each ASCII
        // character followed by a zero byte, so "[" becomes "[\0".
        std::string utf16 = "\xFF\xFE";
        for (char c : std::string("[SETUP]\r\nTCP/IP Mode=Yes\r\n")) utf16 += std::string{c, '\0'};
        std::ofstream(dirOf(app) + "trqntpnl.ini", std::ios::binary) << utf16;
        Fixture f;
        StartUp(f.panel, dirOf(app));
        QCOMPARE(f.view.events, std::vector<std::string>{"message:Configuration Error"});
        QCOMPARE(f.view.messages[0].text, ConfigUtf16Text);
        QCOMPARE(f.view.input, texts::NoSystem);
        // Setup, password and display list must each answer with the same error alone, opening
        // neither a login nor their own dialog.
        for (auto menu : {MenuSetup, MenuPassword, MenuDisplayList}) {
            f.view.events.clear();
            menu(f.panel);
            QCOMPARE(f.view.events, std::vector<std::string>{"message:Configuration Error"});
        }
        // Unload must leave the unreadable file byte for byte as it was and must not create a
        // display list beside it.
        Unload_Program(f.panel);
        std::ifstream in(dirOf(app) + "trqntpnl.ini", std::ios::binary);
        QCOMPARE(std::string(std::istreambuf_iterator<char>(in), {}), utf16);
        QVERIFY(!std::filesystem::exists(dirOf(app) + "DisplayList.dat"));
    }

    // An unreadable routelet.ini is set aside with its backups, and said so.
    void unreadableProgramSettingsAreSetAsideAndTold() {
        QTemporaryDir app;
        // The configuration itself is valid (TCP/IP mode), so the only problem StartUp meets is
        // routelet.ini, whose one key is followed by a comment line padded with 2 MiB of 'x'.
        writeConfig(dirOf(app), true, "", "");
        std::ofstream(dirOf(app) + "routelet.ini", std::ios::binary)
            << "[Backup]\r\nIP Address=10.0.0.2\r\n;" + std::string(2 * 1024 * 1024, 'x');
        Fixture f;
        StartUp(f.panel, dirOf(app));
        QCOMPARE(f.view.messages.at(0).title, ProgramSettingsErrorTitle);
        QCOMPARE(f.view.messages.at(0).text, ProgramSettingsSetAsideText);
        QVERIFY(std::filesystem::exists(dirOf(app) + "routelet.ini.bad"));
    }

    // Regression: every save killed half-way left its temporary file beside
    // the configuration for good.
    void startUpRemovesTemporaryFilesOfStoppedSaves() {
        QTemporaryDir app, server;
        writeConfig(dirOf(app), false, dirOf(server), "");
        const std::filesystem::path dir(dirOf(app));
        // Each leftover is one of the three files the panel saves, followed by a 16-hex-digit
        // suffix and ".tmp"; notes.txt carries the same suffix but is not one of them, so StartUp
        // must leave it.
        const char* leftovers[] = {"trqntpnl.ini.00000000deadbeef.tmp", "DisplayList.dat.0123456789abcdef.tmp",
                                   "routelet.ini.fedcba9876543210.tmp"};
        for (const char* name : leftovers) std::ofstream(dir / name) << "User Password=secret";
        std::ofstream(dir / "notes.txt.0123456789abcdef.tmp") << "not ours";
        Fixture f;
        StartUp(f.panel, dirOf(app));
        for (const char* name : leftovers) QVERIFY2(!std::filesystem::exists(dir / name), name);
        QVERIFY(std::filesystem::exists(dir / "notes.txt.0123456789abcdef.tmp"));
        QCOMPARE(f.state.ServerPath, dirOf(server));  // the configuration itself is read as before
    }

    // With an empty password in File Mode, no login may appear at any point; the empty server
    // directory produces the read error, marks the server lost and ends in the setup dialog.
    void fileModeWithoutPasswordGoesStraightToSetup() {
        QTemporaryDir app, server;
        writeConfig(dirOf(app), false, dirOf(server), "");
        Fixture f;
        StartUp(f.panel, dirOf(app));
        QVERIFY(!f.view.messages.empty());
        QCOMPARE(f.view.messages.back().text, std::string("Server Files not found"));
        QCOMPARE(f.view.messages.back().title, std::string("Error Reading File"));
        QCOMPARE(f.view.events.back(), std::string("setup:Initial"));
        // rfind(prefix, 0) != 0 means the event does not start with the prefix, so no login event
        // of any kind is allowed.
        for (const std::string& e : f.view.events) QVERIFY(e.rfind("login", 0) != 0);
        QCOMPARE(f.state.ServerLost, True);
        QCOMPARE(f.view.input, texts::NoSystem);
        QCOMPARE(f.view.menuEnabled[MainMenu::SalvoMode], false);
        QCOMPARE(f.view.menuEnabled[MainMenu::Connect], false);  // no TCP/IP connect in File Mode
    }

    // The main directory holds no server files while the backup does: the
    // panel starts on the backup, without the loss messages and the setup.
    void fileModeStartsOnTheBackupWhenOnlyItHasTheFiles() {
        QTemporaryDir app, emptyMain;
        test::ServerDir backup;
        backup.writeSmallSwitcher();
        writeConfig(dirOf(app), false, dirOf(emptyMain), "");
        // A separate PanelState carries only AppDir and the backup path, so WriteBackupSettings
        // stores the backup beside the configuration without touching the main server path saved
        // above.
        PanelState withBackup;
        withBackup.AppDir = dirOf(app);
        withBackup.BackupServerPath = backup.path();
        QVERIFY(WriteBackupSettings(withBackup));
        Fixture f;
        StartUp(f.panel, dirOf(app));
        QVERIFY(f.view.messages.empty());
        for (const std::string& e : f.view.events) QVERIFY(e.rfind("setup", 0) != 0);
        QCOMPARE(f.state.ActiveServer, ServerRole::Backup);
        // Status panel 3 names the directory in use and marks it with " (backup)".
        QCOMPARE(f.view.status[3], backup.path() + " (backup)");
        QCOMPARE(f.view.input, test::name8("CAM 2"));  // the backup's routed source
        QCOMPARE(f.state.ServerPath, dirOf(emptyMain));  // the configured main stays
    }

    // The onLogin hook stands in for the operator: forcing LoginOk to False makes the login the
    // last event, so no setup follows and the windows keep showing no system.
    void fileModeCancelledLoginOpensNoSetup() {
        QTemporaryDir app, server;
        writeConfig(dirOf(app), false, dirOf(server), "secret", ZOrderNotTopMost);
        Fixture f;
        f.view.onLogin = [&](const std::string&) { f.state.LoginOk = False; };
        StartUp(f.panel, dirOf(app));
        QCOMPARE(f.view.events.back(), std::string("login:"));
        QCOMPARE(f.view.input, texts::NoSystem);
        QCOMPARE(f.view.preset, texts::NoSystem);
        QCOMPARE(f.view.zOrders.back(), ZOrderNotTopMost);
        // The configuration asks not to stay on top, so even the drop before the login dialog and
        // the restore after it both use the not-top-most value.
        for (std::int32_t z : f.view.zOrders) QCOMPARE(z, ZOrderNotTopMost);  // never top-most
    }

    void fileModeSuccessfulLoginOpensSetup() {
        QTemporaryDir app, server;
        writeConfig(dirOf(app), false, dirOf(server), "secret");
        Fixture f;
        f.view.onLogin = [&](const std::string&) { f.state.LoginOk = True; };
        StartUp(f.panel, dirOf(app));
        // Earlier events may be messages about the empty server directory, so only the last two
        // are checked: login, then setup.
        const auto n = f.view.events.size();
        QVERIFY(n >= 2);
        QCOMPARE(f.view.events[n - 2], std::string("login:"));
        QCOMPARE(f.view.events[n - 1], std::string("setup:Initial"));
        QCOMPARE(f.view.zOrders.back(), ZOrderTopMost);
    }

    // In TCP/IP mode Connect and Salvo Mode are enabled and the file-check timer is set to 1000
    // even though nothing answers on port 1; no setup dialog opens.
    void tcpIpModeEnablesItsMenus() {
        QTemporaryDir app;
        writeConfig(dirOf(app), true, "", "");
        Fixture f;
        StartUp(f.panel, dirOf(app));
        QCOMPARE(f.view.menuEnabled[MainMenu::Connect], true);
        QCOMPARE(f.view.menuEnabled[MainMenu::SalvoMode], true);
        QCOMPARE(f.view.timerIntervals[MainTimer::FileCheck], std::int64_t(1000));
        for (const std::string& e : f.view.events) QVERIFY(e.rfind("setup", 0) != 0);
    }

    // An empty "opened" means a failed login must be the only event; otherwise exactly the login
    // and then the named dialog follow.
    void setupAndDisplayListAskForLoginEveryTime_data() {
        QTest::addColumn<bool>("displayList");
        QTest::addColumn<bool>("loginOk");
        QTest::addColumn<QString>("opened");
        QTest::newRow("setup, login ok") << false << true << "setup:Initial";
        QTest::newRow("setup, login failed") << false << false << "";
        QTest::newRow("display list, login ok") << true << true << "displaylist";
        QTest::newRow("display list, login failed") << true << false << "";
    }
    void setupAndDisplayListAskForLoginEveryTime() {
        QFETCH(bool, displayList);
        QFETCH(bool, loginOk);
        QFETCH(QString, opened);
        Fixture f;
        InitPanelState(f.state);
        f.state.LoginOk = True;  // an earlier login does not count
        f.view.onLogin = [&](const std::string&) { f.state.LoginOk = toVb(loginOk); };
        // Two rounds prove the login is asked for on each call, not just the first, whether or not
        // the previous one succeeded.
        for (int round = 0; round < 2; ++round) {
            f.view.events.clear();
            displayList ? MenuDisplayList(f.panel) : MenuSetup(f.panel);
            QCOMPARE(f.view.events.front(), std::string("login:"));
            QCOMPARE(f.view.events.size(), opened.isEmpty() ? std::size_t(1) : std::size_t(2));
            if (!opened.isEmpty()) QCOMPARE(QString::fromStdString(f.view.events.back()), opened);
        }
    }

    void dialogsDropTopMostAndRestoreIt_data() {
        QTest::addColumn<int>("stayOnTop");
        QTest::newRow("top-most") << int(ZOrderTopMost);
        QTest::newRow("not top-most") << int(ZOrderNotTopMost);
    }
    void dialogsDropTopMostAndRestoreIt() {
        QFETCH(int, stayOnTop);
        Fixture f;
        InitPanelState(f.state);
        f.state.StayOnTop = stayOnTop;
        MenuPassword(f.panel);
        MenuAbout(f.panel);
        // Each dialog drops to not-top-most before opening and restores the configured order
        // after, giving drop, restore, drop, restore; in the not-top-most row all four values are
        // the same.
        const std::vector<std::int32_t> expected{ZOrderNotTopMost, stayOnTop, ZOrderNotTopMost, stayOnTop};
        QCOMPARE(f.view.zOrders, expected);
        const std::vector<std::string> events{"password", "about"};  // no login for either
        QCOMPARE(f.view.events, events);
    }

    // Unload saves both the configuration and the display list into AppDir, switches the
    // file-check timer off even though it was marked running, and closes every window as its final
    // step.
    void unloadSavesStopsTheTimerAndClosesWindows() {
        QTemporaryDir app;
        Fixture f;
        InitPanelState(f.state);
        f.state.AppDir = dirOf(app);
        f.state.DisplayListFlags = "101";
        f.view.timersOn[MainTimer::FileCheck] = true;
        Unload_Program(f.panel);
        QVERIFY(std::filesystem::exists(dirOf(app) + "trqntpnl.ini"));
        QVERIFY(std::filesystem::exists(dirOf(app) + "DisplayList.dat"));
        QVERIFY(!f.view.timerEnabled(MainTimer::FileCheck));
        QCOMPARE(f.view.events.back(), std::string("closeall"));
    }
};

// Runs the slots under a QCoreApplication with no GUI; the moc include is needed because
// TestStartup declares Q_OBJECT inside this .cpp file.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_Startup.moc"
