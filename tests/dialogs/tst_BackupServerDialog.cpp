// The backup server dialog with its real widgets, offscreen: the same checks
// and messages as the main server's, what OK stores, and routelet.ini.
#include "dialogs/BackupServerDialog.h"
#include "dialogs/DirectoryList.h"
#include "dialogs/SetupDialog.h"
#include "files/ProgramSettings.h"
#include "support/FakeView.h"
#include "support/NdfFixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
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
    }
    PanelState saved() const {
        PanelState read;
        read.AppDir = state.AppDir;
        ReadBackupSettings(read);
        return read;
    }
};

template <typename T>
T* child(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(QLatin1String(name));
}

}  // namespace

class TestBackupServerDialog : public QObject {
    Q_OBJECT
private slots:
    void addressAndPort_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedAddress");
        QTest::newRow("address and port") << "10.0.0.2" << "1251" << true << "" << "10.0.0.2";
        QTest::newRow("normalised as the main one") << "010.000.000.002" << "1251" << true << "" << "10.0.0.2";
        QTest::newRow("empty: no backup") << "" << "" << true << "" << "";
        QTest::newRow("three parts") << "10.0.0" << "1251" << false << QString::fromStdString(BadIpAddress) << "10.9.9.9";
        QTest::newRow("port 0") << "10.0.0.2" << "0" << false << QString::fromStdString(BadIpPort) << "10.9.9.9";
        QTest::newRow("port 65536") << "10.0.0.2" << "65536" << false << QString::fromStdString(BadIpPort) << "10.9.9.9";
    }
    void addressAndPort() {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QFETCH(QString, storedAddress);
        Rig r;
        r.state.BackupIpAddress = "10.9.9.9";
        BackupServerDialog dialog(r.panel, true);
        child<QLineEdit>(&dialog, "txtBackupIP")->setText(address);
        child<QLineEdit>(&dialog, "txtBackupIpPort")->setText(port);
        child<QPushButton>(&dialog, "cmdOk")->click();

        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(QString::fromStdString(r.state.BackupIpAddress), storedAddress);
        if (accepted) {
            QVERIFY(r.view.messages.empty());
            QCOMPARE(QString::fromStdString(r.saved().BackupIpAddress), storedAddress);
            if (!storedAddress.isEmpty()) QCOMPARE(r.saved().BackupIpPort, 1251);
        } else {
            QCOMPARE(r.view.messages.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(r.view.messages[0].text), message);
            QVERIFY(!QFile::exists(QString::fromStdString(r.state.AppDir + "routelet.ini")));
        }
    }

    // A directory is taken only after its own Verify; choosing another one
    // takes OK away again, as in setup. Nothing reaches the running tables.
    void directoryNeedsVerify() {
        Rig r;
        test::ServerDir good;
        good.writeSmallSwitcher();
        QTemporaryDir empty;
        r.state.ServerPath = good.path();
        const auto sourcesBefore = r.state.SourceList;
        BackupServerDialog dialog(r.panel, false);
        auto* list = child<DirectoryList>(&dialog, "dirBackupDirectory");
        auto* ok = child<QPushButton>(&dialog, "cmdOk");
        auto* verify = child<QPushButton>(&dialog, "cmdVerifyBackup");

        QVERIFY(list->setPath(empty.path()));
        QVERIFY(!ok->isEnabled());
        verify->click();
        QCOMPARE(r.view.messages.back().text, std::string("Server Alphas Data File Not Found!"));
        QCOMPARE(r.view.messages.back().title, std::string("Error Reading File"));
        QVERIFY(!ok->isEnabled());

        QVERIFY(list->setPath(QString::fromStdString(good.path())));
        verify->click();
        QCOMPARE(r.view.messages.back().title, std::string("Server Location Verified"));
        QVERIFY(ok->isEnabled());
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(r.state.BackupServerPath, good.path());
        QCOMPARE(r.saved().BackupServerPath, good.path());
        QCOMPARE(r.state.SourceList, sourcesBefore);
    }

    void noBackupRemovesTheDirectory() {
        Rig r;
        r.state.BackupServerPath = "/srv/b/";
        BackupServerDialog dialog(r.panel, false);
        child<QPushButton>(&dialog, "cmdNoBackup")->click();
        child<QPushButton>(&dialog, "cmdOk")->click();
        QVERIFY(r.state.BackupServerPath.empty());
        QVERIFY(r.saved().BackupServerPath.empty());
    }

    void cancelKeepsTheBackup() {
        Rig r;
        r.state.BackupIpAddress = "10.0.0.2";
        BackupServerDialog dialog(r.panel, true);
        child<QLineEdit>(&dialog, "txtBackupIP")->setText("10.0.0.3");
        child<QPushButton>(&dialog, "cmdCancel")->click();
        QCOMPARE(r.state.BackupIpAddress, std::string("10.0.0.2"));
        QVERIFY(!QFile::exists(QString::fromStdString(r.state.AppDir + "routelet.ini")));
    }

    // Regression: a save that failed left the backup in effect although
    // Cancel followed; it must change nothing.
    void failedSaveThenCancelChangesNothing() {
        Rig r;
        r.state.BackupIpAddress = "10.0.0.2";
        r.state.AppDir = r.configDir.path().toStdString() + "/missing/";  // nothing can be written there
        BackupServerDialog dialog(r.panel, true);
        child<QLineEdit>(&dialog, "txtBackupIP")->setText("10.0.0.3");
        child<QPushButton>(&dialog, "cmdOk")->click();
        QCOMPARE(r.view.messages.back().title, std::string("Error Writing File"));
        QCOMPARE(r.state.BackupIpAddress, std::string("10.0.0.2"));
        child<QPushButton>(&dialog, "cmdCancel")->click();
        QCOMPARE(r.state.BackupIpAddress, std::string("10.0.0.2"));
    }

    // A directory named with a line break would make every later save fail.
    void directoryWithALineBreakIsRefused() {
        Rig r;
        QTemporaryDir parent;
        test::ServerDir source;
        source.writeSmallSwitcher();
        const QString odd = parent.path() + "/line\nbreak";
        QVERIFY(QDir().mkpath(odd));
        for (const char* name : {"lalpha.ndf", "lxptmap.ndf", "linhbt.ndf", "Status.ndf"})
            QVERIFY(QFile::copy(QString::fromStdString(source.path() + name), odd + "/" + name));
        BackupServerDialog dialog(r.panel, false);
        QVERIFY(child<DirectoryList>(&dialog, "dirBackupDirectory")->setPath(odd));
        child<QPushButton>(&dialog, "cmdVerifyBackup")->click();
        child<QPushButton>(&dialog, "cmdOk")->click();
        QCOMPARE(r.view.messages.back().title, std::string("Input Error"));
        QVERIFY(r.state.BackupServerPath.empty());
        QVERIFY(dialog.result() != QDialog::Accepted);
    }

    // Removing the backup directory the panel reads sends it back to the main.
    void removingTheBackupInUseReturnsToTheMain() {
        Rig r;
        r.state.ServerPath = "/srv/main/";
        r.state.BackupServerPath = "/srv/backup/";
        r.state.ActiveServer = ServerRole::Backup;
        r.state.SwitcherLinkOk = True;
        BackupServerDialog dialog(r.panel, false);
        child<QPushButton>(&dialog, "cmdNoBackup")->click();
        child<QPushButton>(&dialog, "cmdOk")->click();
        QCOMPARE(r.state.ActiveServer, ServerRole::Main);
        QCOMPARE(r.view.status[3], std::string("/srv/main/"));
        QCOMPARE(r.state.SwitcherLinkOk, False);  // the next cycle reads the main's files afresh
    }

    // Setup's button opens the backup of the mode the setup dialog shows.
    void setupOpensTheBackupOfTheModeShown_data() {
        QTest::addColumn<bool>("tcpIp");
        QTest::addColumn<QString>("input");
        QTest::newRow("TCP/IP Mode") << true << "txtBackupIP";
        QTest::newRow("File Mode") << false << "dirBackupDirectory";
    }
    void setupOpensTheBackupOfTheModeShown() {
        QFETCH(bool, tcpIp);
        QFETCH(QString, input);
        Rig r;
        r.state.TcpIpMode = toVb(tcpIp);
        SetupDialog setup(r.panel);
        setup.setTag("Initial");
        setup.show();
        QString opened;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (modal->findChild<QWidget*>(input)) opened = modal->objectName();
            qobject_cast<QDialog*>(modal)->reject();
        });
        setup.findChild<QPushButton*>("cmdBackupServer")->click();
        QCOMPARE(opened, QString("frmBackupServer"));
        setup.reject();
    }
};

QTEST_MAIN(TestBackupServerDialog)
#include "tst_BackupServerDialog.moc"
