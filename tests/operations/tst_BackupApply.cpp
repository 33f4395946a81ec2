// The backup server's apply steps without a display: the checks the backup
// dialog's OK makes, and what setup's OK stores and writes to routelet.ini.
#include "operations/BackupApply.h"
#include "files/ProgramSettings.h"
#include "support/FakeView.h"
#include "support/NdfFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace routelet;
using routelet::test::FakeView;

namespace {

const std::string BadIpAddress = "Please Enter IP Address In The Following Format: 192.168.1.1";
const std::string BadIpPort = "Invalid IP Port #. Please reenter a number between 1 and 65535";

struct Rig {
    QTemporaryDir configDir;
    PanelState state;
    FakeView view;
    Panel panel{state, view};
    Rig() {
        InitPanelState(state);
        state.AppDir = configDir.path().toStdString() + "/";
        state.IpAddress = "10.0.0.1";
        state.IpPort = 1250;
    }
    PanelState saved() const {
        PanelState read;
        read.AppDir = state.AppDir;
        ReadBackupSettings(read);
        return read;
    }
    bool fileWritten() const { return QFile::exists(QString::fromStdString(state.AppDir + "routelet.ini")); }
};

BackupInput tcpBackup(const std::string& address, const std::string& port) { return {true, address, port, {}}; }
BackupInput fileBackup(const std::string& path) { return {false, {}, {}, path}; }

}  // namespace

class TestBackupApply : public QObject {
    Q_OBJECT
private slots:
    // The address and port pass the main server's checks and are stored in
    // their normal form; a backup equal to the main one is refused.
    void tcpIpBackup_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::addColumn<QString>("stored");
        QTest::newRow("address and port") << "10.0.0.2" << "1251" << "" << "10.0.0.2";
        QTest::newRow("normalised as the main one") << "010.000.000.002" << "1251" << "" << "10.0.0.2";
        QTest::newRow("empty: no backup") << "" << "" << "" << "";
        QTest::newRow("blank: no backup") << "  " << "x" << "" << "";
        QTest::newRow("same address, another port") << "10.0.0.1" << "1251" << "" << "10.0.0.1";
        QTest::newRow("three parts") << "10.0.0" << "1251" << QString::fromStdString(BadIpAddress) << "10.9.9.9";
        QTest::newRow("port 0") << "10.0.0.2" << "0" << QString::fromStdString(BadIpPort) << "10.9.9.9";
        QTest::newRow("port 65536") << "10.0.0.2" << "65536" << QString::fromStdString(BadIpPort) << "10.9.9.9";
        QTest::newRow("the main server") << "10.0.0.1" << "1250" << QString::fromStdString(BackupIsMainServer) << "10.9.9.9";
        QTest::newRow("the main server, spelled otherwise")
            << "010.0.0.001" << "1250.2" << QString::fromStdString(BackupIsMainServer) << "10.9.9.9";
    }
    void tcpIpBackup() {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        Rig r;
        r.state.BackupIpAddress = "10.9.9.9";
        const BackupInput in = tcpBackup(address.toStdString(), port.toStdString());

        // The dialog's check stores nothing, whatever it answers.
        const BackupOutcome checked = CheckBackupServer(r.panel, in, {"10.0.0.1", "1250", {}});
        QCOMPARE(checked.accepted, message.isEmpty());
        QCOMPARE(r.state.BackupIpAddress, std::string("10.9.9.9"));
        r.view.messages.clear();

        const BackupOutcome applied = ApplyBackupServer(r.panel, in);
        QCOMPARE(applied.accepted, message.isEmpty());
        QCOMPARE(QString::fromStdString(r.state.BackupIpAddress), stored);
        if (message.isEmpty()) {
            QVERIFY(r.view.messages.empty());
            QCOMPARE(QString::fromStdString(r.saved().BackupIpAddress), stored);
            if (!stored.isEmpty()) QCOMPARE(r.saved().BackupIpPort, 1251);
        } else {
            QCOMPARE(r.view.messages.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(r.view.messages[0].text), message);
            QVERIFY(!r.fileWritten());
        }
    }

    // The dialog compares with the main server as setup shows it, which may
    // not be applied yet.
    void checkComparesWithTheMainAsEntered() {
        Rig r;
        const BackupInput in = tcpBackup("10.0.0.7", "1250");
        QVERIFY(!CheckBackupServer(r.panel, in, {"10.0.0.7", "1250", {}}).accepted);
        QCOMPARE(r.view.messages.back().title, BackupServerTitle);
        QVERIFY(CheckBackupServer(r.panel, in, {"not an address", "1250", {}}).accepted);
    }

    // The same directory under any spelling is refused; another is stored.
    void directoryBackup_data() {
        QTest::addColumn<QString>("backup");  // "<main>" stands for the main directory
        QTest::addColumn<bool>("accepted");
        QTest::newRow("another directory") << "<other>/" << true;
        QTest::newRow("no backup") << "" << true;
        QTest::newRow("the main directory") << "<main>/" << false;
        QTest::newRow("the main directory, other spelling") << "<main>/./" << false;
    }
    void directoryBackup() {
        QFETCH(QString, backup);
        QFETCH(bool, accepted);
        Rig r;
        QTemporaryDir mainDir, otherDir;
        r.state.ServerPath = mainDir.path().toStdString() + "/";
        const std::string path = backup.replace("<main>", mainDir.path()).replace("<other>", otherDir.path()).toStdString();
        QCOMPARE(CheckBackupServer(r.panel, fileBackup(path), {{}, {}, r.state.ServerPath}).accepted, accepted);
        QCOMPARE(ApplyBackupServer(r.panel, fileBackup(path)).accepted, accepted);
        QCOMPARE(r.state.BackupServerPath, accepted ? path : std::string());
        if (!accepted) QCOMPARE(r.view.messages.back().text, BackupIsMainDirectory);
        QCOMPARE(r.fileWritten(), accepted);
    }

    // A failed save leaves the backup in effect as it was.
    void failedSaveChangesNothing() {
        Rig r;
        r.state.BackupIpAddress = "10.0.0.2";
        r.state.AppDir = r.configDir.path().toStdString() + "/missing/";  // nothing can be written there
        QVERIFY(!ApplyBackupServer(r.panel, tcpBackup("10.0.0.3", "1250")).accepted);
        QCOMPARE(r.view.messages.back().text, BackupSettingsNotWritten);
        QCOMPARE(r.view.messages.back().title, std::string("Error Writing File"));
        QCOMPARE(r.state.BackupIpAddress, std::string("10.0.0.2"));
    }

    // A directory named with a line break would make every later save fail.
    void directoryWithALineBreakIsRefused() {
        Rig r;
        QVERIFY(!ApplyBackupServer(r.panel, fileBackup("/srv/line\nbreak/")).accepted);
        QCOMPARE(r.view.messages.back().title, std::string("Input Error"));
        QVERIFY(r.state.BackupServerPath.empty());
        QVERIFY(!r.fileWritten());
    }

    // Removing the backup directory the panel reads sends it back to the main.
    void removingTheBackupInUseReturnsToTheMain() {
        Rig r;
        r.state.ServerPath = "/srv/main/";
        r.state.BackupServerPath = "/srv/backup/";
        r.state.ActiveServer = ServerRole::Backup;
        r.state.SwitcherLinkOk = True;
        QVERIFY(ApplyBackupServer(r.panel, fileBackup("")).accepted);
        QCOMPARE(r.state.ActiveServer, ServerRole::Main);
        QCOMPARE(r.view.status[3], std::string("/srv/main/"));
        QCOMPARE(r.state.SwitcherLinkOk, False);  // the next cycle reads the main's files afresh
    }

    // Verify reads the directory's names without touching the running tables.
    void verifyLeavesTheRunningTables() {
        Rig r;
        test::ServerDir good;
        good.writeSmallSwitcher();
        QTemporaryDir empty;
        r.state.SourceList = {"RUNNING"};
        QVERIFY(!VerifyBackupLocation(r.panel, empty.path().toStdString() + "/"));
        QCOMPARE(r.view.messages.back().text, std::string("Server Alphas Data File Not Found!"));
        QVERIFY(VerifyBackupLocation(r.panel, good.path()));
        QCOMPARE(r.view.messages.back().title, std::string("Server Location Verified"));
        QCOMPARE(r.state.SourceList, std::vector<std::string>{"RUNNING"});
    }
};

QTEST_GUILESS_MAIN(TestBackupApply)
#include "tst_BackupApply.moc"
