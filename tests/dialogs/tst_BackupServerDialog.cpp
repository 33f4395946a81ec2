// The backup server dialog with its real widgets, offscreen: it gathers and
// checks; the backup takes effect with setup's OK, and setup's Cancel drops it.
#include "dialogs/BackupServerDialog.h"
#include "dialogs/DirectoryList.h"
#include "dialogs/SetupDialog.h"
#include "operations/BackupApply.h"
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

// The view must receive these texts verbatim, the sample address included.
const std::string BadIpAddress = "Please Enter IP Address In The Following Format: 192.168.1.1";
const std::string BadIpPort = "Invalid IP Port #. Please reenter a number between 1 and 65535";

// Each test gets its own temporary directory as AppDir, with a trailing "/" so file names can be
// appended; configDir is declared first so its path exists when the constructor runs, and panel
// after the state and view it is built from.
struct Rig {
    QTemporaryDir configDir;
    PanelState state;
    FakeView view;
    Panel panel{state, view};
    Rig() {
        InitPanelState(state);
        state.AppDir = configDir.path().toStdString() + "/";
    }
    // Reads the backup settings back into a fresh state with the same AppDir, so only what reached
    // the file shows.
    PanelState saved() const {
        PanelState read;
        read.AppDir = state.AppDir;
        ReadBackupSettings(read);
        return read;
    }
};

// Finds a child by object name; a missing name gives null, and the caller's next use of it fails
// the test.
template <typename T>
T* child(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(QLatin1String(name));
}

}  // namespace

class TestBackupServerDialog : public QObject {
    Q_OBJECT
private slots:
    // OK checks as the main server's boxes are checked and hands back what
    // passed; nothing is stored or written by the dialog itself.
    void addressAndPort_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("gathered");
        // Leading zeros are normalised as for the main address, both boxes empty mean no backup
        // and is accepted, the port must lie in 1 to 65535, and a backup equal to the main address
        // and port is refused.
        QTest::newRow("address and port") << "10.0.0.2" << "1251" << true << "" << "10.0.0.2";
        QTest::newRow("normalised as the main one") << "010.000.000.002" << "1251" << true << "" << "10.0.0.2";
        QTest::newRow("empty: no backup") << "" << "" << true << "" << "";
        QTest::newRow("three parts") << "10.0.0" << "1251" << false << QString::fromStdString(BadIpAddress) << "";
        QTest::newRow("port 0") << "10.0.0.2" << "0" << false << QString::fromStdString(BadIpPort) << "";
        QTest::newRow("port 65536") << "10.0.0.2" << "65536" << false << QString::fromStdString(BadIpPort) << "";
        QTest::newRow("the main server") << "10.0.0.1" << "1250" << false << QString::fromStdString(BackupIsMainServer) << "";
    }
    void addressAndPort() {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QFETCH(QString, gathered);
        Rig r;
        // A different address already in effect, so the check after OK can prove the dialog did
        // not overwrite it.
        r.state.BackupIpAddress = "10.9.9.9";
        // The third argument is the main server as setup shows it (address, port, directory),
        // which the "the main server" row compares against.
        BackupServerDialog dialog(r.panel, true, {"10.0.0.1", "1250", {}});
        child<QLineEdit>(&dialog, "txtBackupIP")->setText(address);
        child<QLineEdit>(&dialog, "txtBackupIpPort")->setText(port);
        child<QPushButton>(&dialog, "cmdOk")->click();

        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(r.state.BackupIpAddress, std::string("10.9.9.9"));
        // No routelet.ini in the configuration directory: the dialog writes nothing, accepted or
        // not.
        QVERIFY(!QFile::exists(QString::fromStdString(r.state.AppDir + "routelet.ini")));
        if (accepted) {
            QVERIFY(r.view.messages.empty());
            QCOMPARE(QString::fromStdString(dialog.gathered().ipAddress), gathered);
        } else {
            // A refusal gives exactly one message.
            QCOMPARE(r.view.messages.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(r.view.messages[0].text), message);
        }
    }

    // A directory is taken only after its own Verify; choosing another one
    // takes OK away again, as in setup. Nothing reaches the running tables.
    void directoryNeedsVerify() {
        Rig r;
        test::ServerDir good;
        good.writeSmallSwitcher();
        QTemporaryDir empty;
        // A copy of the sources in effect, compared at the end to show that Verify loads nothing
        // into them.
        const auto sourcesBefore = r.state.SourceList;
        BackupServerDialog dialog(r.panel, false);
        auto* list = child<DirectoryList>(&dialog, "dirBackupDirectory");
        auto* ok = child<QPushButton>(&dialog, "cmdOk");
        auto* verify = child<QPushButton>(&dialog, "cmdVerifyBackup");

        // setPath succeeds for an existing directory, but OK stays off until that directory passes
        // Verify.
        QVERIFY(list->setPath(empty.path()));
        QVERIFY(!ok->isEnabled());
        verify->click();
        // A directory without the server's data file fails Verify with this message and title, and
        // OK stays off.
        QCOMPARE(r.view.messages.back().text, std::string("Server Alphas Data File Not Found!"));
        QCOMPARE(r.view.messages.back().title, std::string("Error Reading File"));
        QVERIFY(!ok->isEnabled());

        QVERIFY(list->setPath(QString::fromStdString(good.path())));
        verify->click();
        QCOMPARE(r.view.messages.back().title, std::string("Server Location Verified"));
        // Only a successful Verify turns OK on.
        QVERIFY(ok->isEnabled());
        ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.gathered().serverPath, good.path());
        // The verified directory is gathered only; the state in effect keeps no backup path.
        QVERIFY(r.state.BackupServerPath.empty());
        QCOMPARE(r.state.SourceList, sourcesBefore);
    }

    // The main directory as setup shows it cannot be its own backup.
    void mainDirectoryIsRefusedAsBackup() {
        Rig r;
        test::ServerDir main;
        main.writeSmallSwitcher();
        // The main directory is passed in the third field, and the same directory is then chosen
        // and verified as the backup.
        BackupServerDialog dialog(r.panel, false, {{}, {}, main.path()});
        QVERIFY(child<DirectoryList>(&dialog, "dirBackupDirectory")->setPath(QString::fromStdString(main.path())));
        child<QPushButton>(&dialog, "cmdVerifyBackup")->click();
        child<QPushButton>(&dialog, "cmdOk")->click();
        // Even after a successful Verify, OK refuses a backup that is the main directory, and the
        // dialog stays open.
        QCOMPARE(r.view.messages.back().text, BackupIsMainDirectory);
        QVERIFY(dialog.result() != QDialog::Accepted);
    }

    void noBackupAsksForNoDirectory() {
        Rig r;
        r.state.BackupServerPath = "/srv/b/";
        BackupServerDialog dialog(r.panel, false);
        // No Backup clears the choice, so OK is accepted with an empty path while the state keeps
        // "/srv/b/" until setup decides.
        child<QPushButton>(&dialog, "cmdNoBackup")->click();
        child<QPushButton>(&dialog, "cmdOk")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.gathered().serverPath.empty());
        QCOMPARE(r.state.BackupServerPath, std::string("/srv/b/"));
    }

    // What was entered earlier in the same setup session is shown again.
    void showsWhatWasEnteredBefore() {
        Rig r;
        r.state.BackupIpAddress = "10.0.0.2";
        BackupServerDialog dialog(r.panel, true, {}, BackupInput{true, "10.0.0.5", "1300", {}});
        QCOMPARE(child<QLineEdit>(&dialog, "txtBackupIP")->text(), QString("10.0.0.5"));
        QCOMPARE(child<QLineEdit>(&dialog, "txtBackupIpPort")->text(), QString("1300"));
    }

    // "Backup Server..." OK, then setup's Cancel: the backup stays as it was,
    // in effect and in routelet.ini. With setup's OK it takes effect.
    void setupDecidesWhetherTheBackupTakesEffect_data() {
        QTest::addColumn<bool>("setupOk");
        QTest::newRow("setup Cancel") << false;
        QTest::newRow("setup OK") << true;
    }
    void setupDecidesWhetherTheBackupTakesEffect() {
        QFETCH(bool, setupOk);
        Rig r;
        r.state.TcpIpMode = True;
        r.state.IpAddress = "10.0.0.1";
        r.state.BackupIpAddress = "10.0.0.2";
        r.state.BackupIpPort = 1250;
        SetupDialog setup(r.panel);
        setup.setTag("Initial");
        setup.show();
        // The button opens the backup dialog modally, so the click does not return until it
        // closes; this zero-delay timer runs inside that modal loop, enters a new address and
        // presses OK.
        QTimer::singleShot(0, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal) return;
            modal->findChild<QLineEdit*>("txtBackupIP")->setText("10.0.0.3");
            modal->findChild<QPushButton*>("cmdOk")->click();
        });
        setup.findChild<QPushButton*>("cmdBackupServer")->click();
        // After the backup dialog's OK, neither the state nor the file has changed yet.
        QCOMPARE(r.state.BackupIpAddress, std::string("10.0.0.2"));
        QVERIFY(!QFile::exists(QString::fromStdString(r.state.AppDir + "routelet.ini")));

        setup.findChild<QPushButton*>(setupOk ? "cmdOk" : "cmdCancel")->click();
        // Either button closes setup.
        QCOMPARE(setup.isVisible(), false);
        const std::string expected = setupOk ? "10.0.0.3" : "10.0.0.2";
        QCOMPARE(r.state.BackupIpAddress, expected);
        // With OK the new address is also written, and reading the file back finds it; with Cancel
        // no file appears.
        if (setupOk) QCOMPARE(r.saved().BackupIpAddress, expected);
        else QVERIFY(!QFile::exists(QString::fromStdString(r.state.AppDir + "routelet.ini")));

        // The next showing starts from what is in effect.
        setup.setTag("Initial");
        setup.show();
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal) return;
            shown = modal->findChild<QLineEdit*>("txtBackupIP")->text();
            // Rejecting closes the modal dialog so the click below returns.
            modal->reject();
        });
        setup.findChild<QPushButton*>("cmdBackupServer")->click();
        QCOMPARE(shown, QString::fromStdString(expected));
        setup.reject();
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
        // The object name is recorded only when the dialog holds the input of the mode shown, so
        // the wrong mode leaves it empty.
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

// QTEST_MAIN creates the QApplication the dialogs need.
QTEST_MAIN(TestBackupServerDialog)
#include "tst_BackupServerDialog.moc"
