// The setup dialog's Verify and OK as apply steps, without a display: what
// they store, read and show, driven by a SetupInput as the dialog gathers it.
#include "operations/SetupApply.h"
#include "operations/RefreshCycle.h"
#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "files/NetworkFiles.h"
#include "files/ProgramSettings.h"
#include "ground/Failover.h"
#include "support/FakeSocket.h"
#include "support/FakeView.h"
#include "support/NdfFixtures.h"

#include <QStringList>

#include <algorithm>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

using namespace routelet;
using namespace routelet::test;

namespace {

struct Rig {
    QTemporaryDir appDir;
    PanelState s;
    FakeView v;
    Panel panel{s, v};
    Rig() {
        InitPanelState(s);
        s.AppDir = appDir.path().toStdString() + "/";
        s.IpAddress = "10.0.0.1";
        s.IpPort = 1250;
        s.SetupOpen = True;  // as while the dialog is up
    }
    // A TCP/IP panel whose tables hold these destinations.
    void linkedTcpIp(const QStringList& names, const QList<int>& numbers) {
        s.TcpIpMode = True;
        s.SwitcherLinkOk = True;
        s.LinkInitialised = True;
        s.PendingRequests = 0;  // every table is in
        s.DestList.clear();
        for (const QString& n : names) s.DestList.push_back(n.toStdString());
        s.DestListNumbers.assign(numbers.begin(), numbers.end());
        // The switcher's count covers every number listed.
        s.NumDestinations = numbers.isEmpty() ? 0 : *std::max_element(numbers.begin(), numbers.end()) + 1;
    }
    // A File-Mode panel reading `dir`.
    void readingFiles(const ServerDir& dir) {
        s.ServerPath = dir.path();
        if (!ReadServerFiles(panel)) qFatal("start-up read failed");
        v.messages.clear();
    }
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : v.messages) texts.push_back(m.text);
        return texts;
    }
};

SetupInput input(bool tcpIp, const std::string& serverPath = {}) {
    SetupInput in;
    in.tcpIpMode = tcpIp;
    in.ipAddress = "10.0.0.1";
    in.ipPort = "1250";
    in.pollPeriod = "1";
    in.refreshRate = "100";
    in.timeOut = "50";
    in.ipTimeOut = "30";
    in.serverPath = serverPath;
    return in;
}

const std::string ServerFilesUnreadable = "Error Reading Server Information Files";

// Every setting setup may change, and what the link mode decides.
using Settings = std::tuple<VbBool, std::string, std::int32_t, std::int32_t, std::int64_t, std::string, std::int32_t,
                            std::int32_t, std::int32_t, std::string, std::int32_t, VbBool, std::int32_t, std::string,
                            std::int32_t, std::string, ServerRole>;
Settings settingsOf(const PanelState& s) {
    return {s.TcpIpMode,  s.ServerPath,    s.RefreshRate,  s.TimeOut,       s.TimeOutCycles,  s.IpAddress,
            s.IpPort,     s.IpPollPeriod,  s.IpTimeOut,    s.IpPassword,    s.OutputChannel,  s.HideInhibits,
            s.StayOnTop,  s.BackupIpAddress, s.BackupIpPort, s.BackupServerPath, s.ActiveServer};
}
const std::string AlphaFileNotFound = "Server Alphas Data File Not Found!";

}  // namespace

class TestSetupApply : public QObject {
    Q_OBJECT
private slots:
    // OK checks every field before it changes anything: a refused OK leaves
    // the settings, the link, the tables in use, the main timer and the
    // files as they were, so Cancel after it restores nothing because
    // nothing changed.
    void refusedOkChangesNothing_data() {
        QTest::addColumn<bool>("fromTcpIp");  // the mode in effect
        QTest::addColumn<bool>("toTcpIp");    // the mode chosen
        QTest::addColumn<QString>("field");   // the box given a bad value
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("refused");
        QTest::newRow("TCP/IP to File Mode, refresh 0") << true << false << "refresh" << "0" << int(SetupField::RefreshRate);
        QTest::newRow("TCP/IP to File Mode, time-out 0") << true << false << "timeOut" << "0" << int(SetupField::TimeOut);
        QTest::newRow("TCP/IP to File Mode, an empty directory") << true << false << "directory" << "empty"
                                                                  << int(SetupField::ServerDirectory);
        QTest::newRow("TCP/IP to File Mode, a backup that is the main") << true << false << "fileBackup" << "main"
                                                                         << int(SetupField::Backup);
        QTest::newRow("File Mode to TCP/IP, poll 0") << false << true << "poll" << "0" << int(SetupField::PollPeriod);
        QTest::newRow("File Mode to TCP/IP, IP time-out 0") << false << true << "ipTimeOut" << "0" << int(SetupField::IpTimeOut);
        QTest::newRow("File Mode to TCP/IP, a backup that is the main") << false << true << "tcpBackup" << "main"
                                                                         << int(SetupField::Backup);
        QTest::newRow("TCP/IP, another address with poll 0") << true << true << "poll" << "0" << int(SetupField::PollPeriod);
        QTest::newRow("File Mode, another directory with refresh 0") << false << false << "refresh" << "0"
                                                                      << int(SetupField::RefreshRate);
        QTest::newRow("File Mode, an empty directory") << false << false << "directory" << "empty"
                                                        << int(SetupField::ServerDirectory);
    }
    void refusedOkChangesNothing() {
        QFETCH(bool, fromTcpIp);
        QFETCH(bool, toTcpIp);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, refused);
        Rig r;
        test::FakeSocket socket;
        r.panel.socket = &socket;
        ServerDir running, other;
        running.writeSmallSwitcher();
        other.writeSmallSwitcher();
        QTemporaryDir empty;
        if (fromTcpIp) {
            r.linkedTcpIp({"MON 1", "MON 4"}, {0, 3});
            r.s.SocketConnected = True;
        } else {
            r.readingFiles(running);
        }
        r.s.RefreshRate = 250;
        r.s.TimeOut = 2;
        r.s.TimeOutCycles = 8;
        r.v.events.clear();
        const Settings before = settingsOf(r.s);
        const VbBool linkBefore = r.s.SwitcherLinkOk;
        const auto sourcesBefore = r.s.SourceList;

        SetupInput in = input(toTcpIp, field == "directory" ? empty.path().toStdString() + "/" : other.path());
        in.ipAddress = "10.0.0.9";  // another server in either mode
        in.destination = toTcpIp ? std::optional<std::int32_t>(fromTcpIp ? 3 : 1) : std::optional<std::int32_t>(1);
        if (field == "refresh") in.refreshRate = value.toStdString();
        if (field == "timeOut") in.timeOut = value.toStdString();
        if (field == "poll") in.pollPeriod = value.toStdString();
        if (field == "ipTimeOut") in.ipTimeOut = value.toStdString();
        if (field == "fileBackup") in.fileBackup = BackupInput{false, {}, {}, other.path()};
        if (field == "tcpBackup") in.tcpBackup = BackupInput{true, "10.0.0.9", "1250", {}};

        const SetupOutcome out = ApplySetup(r.panel, in);
        QVERIFY(!out.accepted);
        QCOMPARE(int(out.refused), refused);
        QCOMPARE(r.v.messages.size(), std::size_t(1));
        QVERIFY(settingsOf(r.s) == before);
        QCOMPARE(r.s.SwitcherLinkOk, linkBefore);
        QCOMPARE(r.s.SourceList, sourcesBefore);
        QCOMPARE(r.s.SetupOpen, True);
        QCOMPARE(socket.closeCalls, 0);
        QVERIFY(socket.connectAttempts.empty());
        QVERIFY(!r.v.timerIntervals.contains(MainTimer::FileCheck));
        QVERIFY(r.v.events == std::vector<std::string>{"message:" + r.v.messages[0].title});
        QVERIFY(!QFile::exists(r.appDir.filePath("trqntpnl.ini")));
        QVERIFY(!QFile::exists(r.appDir.filePath("routelet.ini")));
    }

    // Whatever the change of mode, the main timer runs at the period of the
    // mode in effect after OK, and File Mode's time-out counts the cycles of
    // the refresh and time-out entered with it.
    void timerFollowsTheModeAfterOk_data() {
        QTest::addColumn<bool>("fromTcpIp");
        QTest::addColumn<bool>("toTcpIp");
        QTest::addColumn<qint64>("interval");
        QTest::newRow("TCP/IP to File Mode") << true << false << qint64(250);
        QTest::newRow("File Mode to TCP/IP") << false << true << qint64(3000);
        QTest::newRow("File Mode stays") << false << false << qint64(250);
        QTest::newRow("TCP/IP stays") << true << true << qint64(3000);
    }
    void timerFollowsTheModeAfterOk() {
        QFETCH(bool, fromTcpIp);
        QFETCH(bool, toTcpIp);
        QFETCH(qint64, interval);
        Rig r;
        ServerDir dir;
        dir.writeSmallSwitcher();
        if (fromTcpIp)
            r.linkedTcpIp({"MON 1"}, {0});
        else
            r.readingFiles(dir);
        SetupInput in = input(toTcpIp, dir.path());
        in.pollPeriod = "3";
        in.refreshRate = "250";
        in.timeOut = "2";
        QVERIFY(ApplySetup(r.panel, in).accepted);
        QCOMPARE(r.s.TcpIpMode, toVb(toTcpIp));
        QCOMPARE(r.v.timerIntervals.at(MainTimer::FileCheck), std::int64_t(interval));
        QCOMPARE(r.s.TimeOutCycles, std::int64_t(8));  // 2 s of 250 ms cycles
    }

    // OK resolves the chosen destination by its number in the tables as they
    // are at OK; without a choice, or with tables that stand in for a
    // switcher link that is down, the destination under control stays.
    void destinationOnOk_data() {
        QTest::addColumn<QStringList>("names");  // the tables at OK
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<bool>("linkUp");
        QTest::addColumn<int>("chosen");  // -1: the operator chose nothing
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("destIndex");
        QTest::addColumn<QString>("panel2");  // empty: not written
        const QStringList monitors{"MON 1", "MON 4", "MON 5"};
        const QList<int> monitorNumbers{0, 3, 4};
        QTest::newRow("no choice") << monitors << monitorNumbers << true << -1 << true << 3 << 1
                                   << "Destination Controlled (MON 4) ";
        QTest::newRow("no choice, the order changed") << QStringList{"MON 5", "MON 1", "MON 4"} << QList<int>{4, 0, 3}
                                                      << true << -1 << true << 3 << 2 << "Destination Controlled (MON 4) ";
        QTest::newRow("chosen") << monitors << monitorNumbers << true << 4 << true << 4 << 2
                                << "Destination Controlled (MON 5) ";
        // another panel renamed MON 1 while setup was open: the names shift
        QTest::newRow("chosen, names shifted since") << QStringList{"MON 4", "MON 5", "ZZ 1"} << QList<int>{3, 4, 0}
                                                     << true << 4 << true << 4 << 1 << "Destination Controlled (MON 5) ";
        QTest::newRow("chosen, gone since") << QStringList{"MON 1", "MON 4"} << QList<int>{0, 3} << true << 4 << false << 3
                                            << 1 << "";
        // Regression: a destination not in use was accepted and controlled.
        QTest::newRow("chosen, not in use") << QStringList{"MON 1", "MON 4", "{{{{{{{{"} << monitorNumbers << true << 4
                                            << false << 3 << 1 << "";
        // a switcher link down leaves "NoSystem" over the old numbers
        QTest::newRow("link down, no choice") << QStringList{"NoSystem"} << monitorNumbers << false << -1 << true << 3 << 1
                                              << "Destination Controlled (NC) ";
        QTest::newRow("link down, chosen") << QStringList{"NoSystem"} << monitorNumbers << false << 0 << false << 3 << 1
                                           << "";
    }
    void destinationOnOk() {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, numbers);
        QFETCH(bool, linkUp);
        QFETCH(int, chosen);
        QFETCH(bool, accepted);
        QFETCH(int, output);
        QFETCH(int, destIndex);
        QFETCH(QString, panel2);
        Rig r;
        r.s.OutputChannel = 3;
        r.s.DestIndex = 1;
        r.linkedTcpIp(names, numbers);
        r.s.SwitcherLinkOk = toVb(linkUp);
        r.v.status[2] = "unchanged";
        SetupInput in = input(true);
        if (chosen >= 0) in.destination = chosen;

        const SetupOutcome out = ApplySetup(r.panel, in);
        QCOMPARE(out.accepted, accepted);
        QCOMPARE(r.s.OutputChannel, output);
        QCOMPARE(r.s.DestIndex, destIndex);
        QCOMPARE(QString::fromStdString(r.v.status[2]), panel2.isEmpty() ? QString("unchanged") : panel2);
        if (!accepted) {
            QCOMPARE(out.refused, SetupField::Destination);
            QCOMPARE(r.messageTexts(), std::vector<std::string>{StaleDestinationText});
            QCOMPARE(r.s.SetupOpen, True);
        }
    }

    // A destination chosen together with another server address: the link
    // is made again (the tables go until the new server sends its own) and
    // the chosen destination is the one controlled.
    void destinationChosenWithANewServer() {
        Rig r;
        r.s.OutputChannel = 3;
        r.linkedTcpIp({"MON 1", "MON 4", "MON 5"}, {0, 3, 4});
        SetupInput in = input(true);
        in.ipAddress = "10.0.0.9";
        in.destination = 4;
        QVERIFY(ApplySetup(r.panel, in).accepted);
        QCOMPARE(r.s.IpAddress, std::string("10.0.0.9"));
        QCOMPARE(r.s.OutputChannel, 4);
    }

    // The TCP/IP password is checked where TCP/IP Mode is applied; File Mode
    // does not apply it, so one that cannot be stored stays out of the file.
    void ipPasswordBelongsToTcpIpMode_data() {
        QTest::addColumn<bool>("tcpIp");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        const QString unstorable = QString(19, 'a') + "!";
        QTest::newRow("TCP/IP, storable") << true << "s3cret" << true << "s3cret";
        QTest::newRow("TCP/IP, unstorable") << true << unstorable << false << "kept";
        QTest::newRow("File Mode, storable") << false << "s3cret" << true << "s3cret";
        QTest::newRow("File Mode, unstorable") << false << unstorable << true << "kept";
        // The login message cannot carry the character 255.
        const QString unsendable = QString::fromLatin1("ab\xFF");
        QTest::newRow("TCP/IP, character 255") << true << unsendable << false << "kept";
        QTest::newRow("File Mode, character 255") << false << unsendable << true << "kept";
    }
    void ipPasswordBelongsToTcpIpMode() {
        QFETCH(bool, tcpIp);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        Rig r;
        ServerDir dir;
        dir.writeSmallSwitcher();
        r.s.IpPassword = "kept";
        if (tcpIp) r.s.TcpIpMode = True;
        SetupInput in = input(tcpIp, dir.path());
        in.ipPassword = password.toLatin1().toStdString();
        const SetupOutcome out = ApplySetup(r.panel, in);
        QCOMPARE(out.accepted, accepted);
        QCOMPARE(QString::fromStdString(r.s.IpPassword), stored);
        if (!accepted) {
            QCOMPARE(out.refused, SetupField::IpPassword);
            QCOMPARE(r.v.messages.back().title, std::string("Password Error"));
        }
    }

    // Regression: on the backup after the main directory was lost, Verify
    // called the dead main verified (the names in memory were the backup's),
    // and OK cleared the server path and left the working backup.
    void setupOnTheBackupKeepsTheServerPathAndTheBackup() {
        Rig r;
        ServerDir main, backup;
        main.writeSmallSwitcher();
        backup.writeSmallSwitcher();
        r.s.BackupServerPath = backup.path();
        r.readingFiles(main);
        for (const char* name : {"lalpha.ndf", "lxptmap.ndf", "linhbt.ndf", "Status.ndf"}) main.remove(name);
        ApplyFailover(r.s, FailoverEvent::Failed, SwitchReason::FilesLost);
        FileModeTick(r.panel);
        QCOMPARE(r.s.ActiveServer, ServerRole::Backup);
        QCOMPARE(r.s.SwitcherLinkOk, True);

        QVERIFY(!VerifyServerLocation(r.panel, main.path()));
        QCOMPARE(r.messageTexts(), std::vector<std::string>{AlphaFileNotFound});
        QVERIFY(VerifyServerLocation(r.panel, backup.path()));

        r.v.messages.clear();
        const SetupOutcome out = ApplySetup(r.panel, input(false, main.path()));
        QVERIFY(out.accepted);
        QVERIFY(r.v.messages.empty());
        QCOMPARE(r.s.ServerPath, main.path());
        QCOMPARE(r.s.ActiveServer, ServerRole::Backup);
        QCOMPARE(r.s.SwitcherLinkOk, True);
        QCOMPARE(r.v.status[3], backup.path() + " (backup)");
        FileModeTick(r.panel);
        QCOMPARE(r.s.MissedCycles, std::int64_t(0));
    }

    // A directory that cannot be read leaves the configured one in place,
    // and the panel goes on reading it.
    void unreadableDirectoryKeepsTheServerPath() {
        Rig r;
        ServerDir main;
        main.writeSmallSwitcher();
        QTemporaryDir empty;
        r.readingFiles(main);
        const SetupOutcome out = ApplySetup(r.panel, input(false, empty.path().toStdString() + "/"));
        QVERIFY(!out.accepted);
        QCOMPARE(out.refused, SetupField::ServerDirectory);
        QCOMPARE(r.v.messages.back().text, ServerFilesUnreadable);
        QCOMPARE(r.s.ServerPath, main.path());
        QCOMPARE(r.v.status[3], main.path());
        QCOMPARE(r.s.SwitcherLinkOk, True);
        FileModeTick(r.panel);
        QCOMPARE(r.s.SwitcherLinkOk, True);
        QCOMPARE(r.s.MissedCycles, std::int64_t(0));
    }

    // The server's names shrank while the dialog was up, leaving the chosen
    // destination out: OK refuses it as stale, and the destination under
    // control stays, without a channel error on the way.
    void staleChoiceInFileModeKeepsTheDestination() {
        Rig r;
        ServerDir dir;
        dir.writeSmallSwitcher();
        r.s.OutputChannel = 1;
        r.readingFiles(dir);
        r.v.events.clear();
        dir.write("lalpha.ndf", LalphaFile(1201, NumberedChannels("IN ", 8), NumberedChannels("OUT ", 3)));
        SetupInput in = input(false, dir.path());
        in.destination = 3;
        const SetupOutcome out = ApplySetup(r.panel, in);
        QVERIFY(!out.accepted);
        QCOMPARE(out.refused, SetupField::Destination);
        QCOMPARE(r.s.OutputChannel, 1);
        QCOMPARE(r.messageTexts(), std::vector<std::string>{StaleDestinationText});
        QVERIFY(r.v.events == std::vector<std::string>{"message:" + DestinationErrorTitle});
    }

    // Hide inhibits turned on at OK hides the preset's source: the preset
    // moves to an entry the selector offers, also where the display of the
    // destination does not place it (the routed source unknown to the
    // tables, the map still awaited, the switcher link down).
    void optionsTakeEffectBeforeThePresetIsKept_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("file mode, routed source not in the tables") << "file";
        QTest::newRow("tcp/ip, crosspoint map awaited") << "map awaited";
        QTest::newRow("tcp/ip, switcher link down") << "link down";
    }
    void optionsTakeEffectBeforeThePresetIsKept() {
        QFETCH(QString, situation);
        Rig r;
        ServerDir dir;
        const int inhibited = 5;  // VTR 2
        if (situation == "file") {
            dir.writeSmallSwitcher();
            dir.write("lxptmap.ndf", LxptmapFile(1, {{20}, {2}, {3}, {4}}));
            dir.write("linhbt.ndf", LinhbtFile(4, 8, "00000100" + std::string(24, '0')));
            r.readingFiles(dir);
        } else {
            r.linkedTcpIp({"OUT 1", "OUT 2"}, {0, 1});
            r.s.SourceList = {"CAM 1", "CAM 2", "CAM 3", "CAM 4", "VTR 1", "VTR 2"};
            r.s.SourceListNumbers = {0, 1, 2, 3, 4, 5};
            r.s.NumSources = 6;
            r.s.DisplayListFlags = "111111";
            r.s.InhibitMap.resize(2, 6);
            r.s.InhibitMap.set(0, inhibited, 1);
            r.s.Crosspoints.resize(2);
            if (situation == "map awaited") r.s.PendingRequests = PendingXptMap;
            if (situation == "link down") r.s.SwitcherLinkOk = False;
        }
        r.s.OutputChannel = 0;
        r.s.HideInhibits = False;
        r.s.Preset.source = inhibited;
        QVERIFY(IsOffered(r.s, PresetSourcePosition(r.s)));

        SetupInput in = input(situation == "file" ? false : true, dir.path());
        in.hideInhibits = true;
        const SetupOutcome out = ApplySetup(r.panel, in);

        QVERIFY(out.accepted);
        QCOMPARE(r.s.HideInhibits, True);
        QVERIFY(r.s.Preset.source != inhibited);
        QVERIFY(IsOffered(r.s, PresetSourcePosition(r.s)));
    }

    // Verify reads another directory's names for the list only: the panel
    // keeps running on its own tables.
    void verifyLeavesTheRunningTables() {
        Rig r;
        ServerDir running, other;
        running.writeSmallSwitcher();
        other.write("lalpha.ndf", LalphaFile(1201, NumberedChannels("IN ", 3), NumberedChannels("OUT ", 2)));
        r.readingFiles(running);
        const auto sources = r.s.SourceList;
        const auto time = r.s.AlphaFileTime;
        const auto entries = VerifyServerLocation(r.panel, other.path());
        QVERIFY(entries);
        QCOMPARE(entries->size(), std::size_t(2));
        QCOMPARE(r.s.SourceList, sources);
        QCOMPARE(r.s.AlphaFileTime, time);
        QCOMPARE(r.s.ServerPath, running.path());
    }

    // Backups entered in setup take effect with OK, after the main server,
    // and one equal to the main server refuses OK.
    void backupsTakeEffectWithOk() {
        Rig r;
        r.linkedTcpIp({"MON 1"}, {0});
        r.s.FailoverArmed = true;  // trying to connect, with no backup yet
        SetupInput in = input(true);
        in.tcpBackup = BackupInput{true, "10.0.0.2", "1251", {}};
        QVERIFY(ApplySetup(r.panel, in).accepted);
        QCOMPARE(r.s.BackupIpAddress, std::string("10.0.0.2"));
        // Regression: the window was drawn before the backup was set, and
        // the menu offered Connect to a panel that goes on connecting by
        // itself; the operator's click stopped it.
        QCOMPARE(r.v.menuCaptions[MainMenu::Connect], texts::MenuDisconnect);
        PanelState saved;
        saved.AppDir = r.s.AppDir;
        ReadBackupSettings(saved);
        QCOMPARE(saved.BackupIpAddress, std::string("10.0.0.2"));

        r.s.SetupOpen = True;
        in.tcpBackup = BackupInput{true, "10.0.0.1", "1250", {}};
        const SetupOutcome out = ApplySetup(r.panel, in);
        QVERIFY(!out.accepted);
        QCOMPARE(out.refused, SetupField::Backup);
        QCOMPARE(r.v.messages.back().text, BackupIsMainServer);
        QCOMPARE(r.s.BackupIpAddress, std::string("10.0.0.2"));
    }
};

QTEST_GUILESS_MAIN(TestSetupApply)
#include "tst_SetupApply.moc"
