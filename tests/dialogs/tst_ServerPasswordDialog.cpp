// The server password prompt with real widgets, offscreen; what it sends is
// read back at a real server on 127.0.0.1.
#include "link/Connection.h"
#include "dialogs/ServerPasswordDialog.h"
#include "support/FakeView.h"
#include "support/LoopbackLink.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QtTest>

#include <functional>

using namespace routelet;
using routelet::test::FakeView;

namespace {

// A main window whose prompt is the real one, as the program wires it.
class PromptView : public FakeView {
public:
    // The real prompt, held by the view so the tests reach it only through the view's two hooks,
    // as the main window does.
    ServerPasswordPrompt prompt;
    // Set by Fixture's constructor; the prompt is shown over this panel.
    Panel* panel = nullptr;
    void showServerPasswordPrompt() override { prompt.show(*panel); }
    void closeServerPasswordPrompt() override { prompt.close(); }
};

// The base supplies the state, panel and view used here, with connect(), peer and serverReceived()
// for reaching the server end on 127.0.0.1.
struct Fixture : test::BasicLoopbackLink<PromptView> {
    // Set only when the watchdog had to close the prompt; every test asserts it stayed false, so a
    // prompt act failed to close fails the test instead of hanging it.
    bool watchdogFired = false;

    // The view needs the panel before it can show any prompt over it.
    Fixture() { view.panel = &panel; }

    // Shows the prompt and runs `act` on it once it is up; returns when the
    // prompt has closed. A watchdog closes a prompt that `act` left open.
    void showAndAct(const std::function<void(QDialog&)>& act) {
        // Queued with zero delay before the prompt is shown, so it fires inside the prompt's own
        // event loop while the prompt is the active modal widget; with no modal dialog up, act is
        // skipped and the watchdog ends the wait.
        QTimer::singleShot(0, [act] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) act(*dialog);
        });
        // A local timer is enough, since the show below does not return until the prompt has
        // closed.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            watchdogFired = true;
            view.prompt.close();
        });
        watchdog.start(5000);
        view.showServerPasswordPrompt();
    }
};

template <typename T>
T* child(QDialog& d, const char* name) {
    // Returns null for a missing name; the tests use the result at once.
    return d.findChild<T*>(name);
}

// Types any characters, as a keyboard layout would deliver them.
void typeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Counts top-level windows bearing the prompt's object name; a hidden but undestroyed prompt is
// still top-level, so it counts too.
int openPrompts() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmSwitcherPassword") ++n;
    return n;
}

}  // namespace

class TestServerPasswordDialog : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QCOMPARE(openPrompts(), 0); }  // every prompt is destroyed when it closes

    // The prompt names the server that asks: the backup's address while the
    // panel is on the backup, with port and role whenever a backup is set.
    // Its width leaves the title whole in a common title bar.
    void showsWhichServerAsks_data() {
        // Rows vary the backup address and which server is active, with the label text expected
        // for each.
        QTest::addColumn<QString>("backupAddress");
        QTest::addColumn<bool>("onBackup");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no backup") << "" << false << "IP: 10.0.0.5";
        QTest::newRow("main, backup set") << "10.0.0.5" << false << "IP: 10.0.0.5 port 1250 (main server)";
        QTest::newRow("backup asks") << "10.0.0.6" << true << "IP: 10.0.0.6 port 1251 (backup server)";
    }
    void showsWhichServerAsks() {
        QFETCH(QString, backupAddress);
        QFETCH(bool, onBackup);
        QFETCH(QString, shown);
        Fixture f;
        // True, False and isTrue are the flag values and test the state's fields use.
        f.state.TcpIpMode = True;
        f.state.IpAddress = "10.0.0.5";
        f.state.IpPort = 1250;
        f.state.BackupIpAddress = backupAddress.toStdString();
        f.state.BackupIpPort = 1251;
        f.state.ActiveServer = onBackup ? ServerRole::Backup : ServerRole::Main;
        QString title, heading, ip, ok, cancel, accessibleIp;
        bool openWhileUp = false, masked = false, focused = false, titleFits = false;
        // Everything is read inside act, while the prompt exists; the results are asserted once it
        // has closed.
        f.showAndAct([&](QDialog& d) {
            title = d.windowTitle();
            QFont titleFont = d.font();
            titleFont.setBold(true);
            titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
            const QFontMetrics metrics(titleFont);
            // The title needs four line heights of room beside it for the icon and the window's
            // buttons.
            titleFits = d.width() >= metrics.horizontalAdvance(title) + 4 * metrics.height();
            accessibleIp = QAccessible::queryAccessibleInterface(child<QLabel>(d, "lblIP"))->text(QAccessible::Name);
            heading = child<QLabel>(d, "LblSwitcher")->text();
            ip = child<QLabel>(d, "lblIP")->text();
            ok = child<QPushButton>(d, "CmdOk")->text();
            cancel = child<QPushButton>(d, "cmdCancel")->text();
            auto* box = child<QLineEdit>(d, "txtPassword");
            focused = d.focusWidget() == box;
            QTest::keyClicks(box, "abc");
            // Masked means Password echo mode, with three typed characters shown as three
            // asterisks.
            masked = box->echoMode() == QLineEdit::Password && box->displayText() == "***";
            // The state marks the prompt open while it is up and must read False again once it
            // closes.
            openWhileUp = isTrue(f.state.ServerPasswordOpen);
            d.close();  // the window's own close: nothing is sent
        });
        QVERIFY(!f.watchdogFired);
        QCOMPARE(title, QString("Enter Password"));
        QCOMPARE(heading, QString("Switcher"));
        QCOMPARE(ip, shown);
        QCOMPARE(accessibleIp, shown);
        QVERIFY(titleFits);
        QCOMPARE(ok, QString("&Ok"));
        QCOMPARE(cancel, QString("&Cancel"));
        QVERIFY(focused);
        QVERIFY(masked);
        QVERIFY(openWhileUp);
        QCOMPARE(f.state.ServerPasswordOpen, False);
        QVERIFY(f.view.messages.empty());
    }

    void okNeedsAPassword() {
        Fixture f;
        QVERIFY(f.connect());
        bool openAfterEmptyOk = false, openAfterEmptyEnter = false;
        f.showAndAct([&](QDialog& d) {
            auto* box = child<QLineEdit>(d, "txtPassword");
            QTest::mouseClick(child<QPushButton>(d, "CmdOk"), Qt::LeftButton);
            // OK on an empty box leaves the prompt up, and so does Return below.
            openAfterEmptyOk = d.isVisible();
            QTest::keyClick(box, Qt::Key_Return);
            openAfterEmptyEnter = d.isVisible();
            QTest::keyClicks(box, "abc");
            QTest::mouseClick(child<QPushButton>(d, "CmdOk"), Qt::LeftButton);
        });
        QVERIFY(!f.watchdogFired);
        QVERIFY(openAfterEmptyOk);
        QVERIFY(openAfterEmptyEnter);
        QCOMPARE(f.state.ServerPasswordOpen, False);
        // The literal is split after "\x03" because a hex escape would otherwise swallow the
        // following "abc"; the explicit length of 8 keeps the embedded zero byte.
        QCOMPARE(f.serverReceived(8), QByteArray("\x80\x00\x03" "abc" "\x29\xFF", 8));
    }

    void enterSendsTheTypedPassword() {
        Fixture f;
        QVERIFY(f.connect());
        f.showAndAct([&](QDialog& d) {
            auto* box = child<QLineEdit>(d, "txtPassword");
            QTest::keyClicks(box, "abc");
            // Key_Enter is the keypad key; it accepts the prompt like Return.
            QTest::keyClick(box, Qt::Key_Enter);
        });
        QVERIFY(!f.watchdogFired);
        QCOMPARE(f.serverReceived(8), QByteArray("\x80\x00\x03" "abc" "\x29\xFF", 8));
    }

    void cancelSendsTheEmptyLogin_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape key") << true;
    }
    // Whichever way the prompt is cancelled, the server receives the same five bytes, with none of
    // the text typed before.
    void cancelSendsTheEmptyLogin() {
        QFETCH(bool, byEscape);
        Fixture f;
        QVERIFY(f.connect());
        f.showAndAct([&](QDialog& d) {
            QTest::keyClicks(child<QLineEdit>(d, "txtPassword"), "typed");
            if (byEscape)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                QTest::mouseClick(child<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
        });
        QVERIFY(!f.watchdogFired);
        QCOMPARE(f.state.ServerPasswordOpen, False);
        QCOMPARE(f.serverReceived(5), QByteArray("\x80\x00\x00\x00\xFF", 5));
    }

    void onlySingleByteCharactersAreTaken() {
        Fixture f;
        QString typed;
        int maxLength = 0;
        f.showAndAct([&](QDialog& d) {
            auto* box = child<QLineEdit>(d, "txtPassword");
            // Six characters typed: c, a, f, e with an acute accent (one Latin-1 byte), a euro
            // sign (outside Latin-1) and "!"; the euro sign is dropped, leaving five.
            typeText(box, QString::fromUtf8("caf\u00e9\u20ac!"));
            typed = box->text();
            maxLength = box->maxLength();
            d.close();
        });
        QCOMPARE(typed, QString::fromUtf8("caf\u00e9!"));
        QCOMPARE(maxLength, 255);
    }

    // Regression: a password holding the character 255, or 255 characters
    // long (its length byte then reads 255), cut its own login message short.
    // OK refuses it with the reason and the prompt stays up.
    void unsendablePasswordIsRefusedWithItsReason_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        QTest::newRow("character 255") << QString::fromUtf8("ab\u00ff") << "code 255";
        // setText cuts text longer than the box's 255-character maximum, so the 300 pasted
        // characters arrive as exactly 255, the length the reason names.
        QTest::newRow("pasted 300 characters") << QString(300, 'a') << "255 characters long";
    }
    void unsendablePasswordIsRefusedWithItsReason() {
        QFETCH(QString, password);
        QFETCH(QString, reason);
        Fixture f;
        QVERIFY(f.connect());
        bool openAfterOk = false;
        f.showAndAct([&](QDialog& d) {
            child<QLineEdit>(d, "txtPassword")->setText(password);
            QTest::mouseClick(child<QPushButton>(d, "CmdOk"), Qt::LeftButton);
            openAfterOk = d.isVisible();
            // Cancel closes the refused prompt, so the only bytes that reach the server are its
            // empty login.
            QTest::mouseClick(child<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
        });
        QVERIFY(!f.watchdogFired);
        QVERIFY(openAfterOk);
        QCOMPARE(f.view.messages.size(), std::size_t(1));
        QCOMPARE(f.view.messages[0].title, std::string("Password Error"));
        QVERIFY(QString::fromLatin1(f.view.messages[0].text.c_str()).contains(reason));
        QCOMPARE(f.serverReceived(5), QByteArray("\x80\x00\x00\x00\xFF", 5));  // only Cancel's empty login
    }

    void aSecondRequestKeepsTheOpenPrompt() {
        Fixture f;
        int prompts = 0;
        QString text;
        f.showAndAct([&](QDialog& d) {
            auto* box = child<QLineEdit>(d, "txtPassword");
            QTest::keyClicks(box, "ab");
            // The second request finds the prompt open and returns without making another or
            // clearing what was typed.
            f.view.showServerPasswordPrompt();  // returns at once
            prompts = openPrompts();
            text = box->text();
            d.close();
        });
        QVERIFY(!f.watchdogFired);
        QCOMPARE(prompts, 1);
        QCOMPARE(text, QString("ab"));
    }

    void droppedConnectionClosesThePrompt() {
        Fixture f;
        QVERIFY(f.connect());
        // The server end drops the connection while the prompt is up; the panel must close the
        // prompt and offer Connect again.
        f.showAndAct([&](QDialog&) { f.peer->disconnectFromHost(); });
        QVERIFY(!f.watchdogFired);
        QCOMPARE(f.state.ServerPasswordOpen, False);
        QCOMPARE(f.state.SocketConnected, False);
        QCOMPARE(f.view.menuCaptions.at(MainMenu::Connect), std::string("&Connect"));
    }

    void operatorDisconnectClosesThePrompt() {
        Fixture f;
        QVERIFY(f.connect());
        f.showAndAct([&](QDialog&) { DisconnectFromServer(f.panel); });
        QVERIFY(!f.watchdogFired);
        QCOMPARE(f.state.ServerPasswordOpen, False);
        // The disconnect reaches the peer asynchronously, so its state is polled until it arrives.
        QTRY_COMPARE(f.peer->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(f.peer->readAll(), QByteArray());  // nothing was sent
    }
};

// QTEST_MAIN supplies main and runs every private slot; the moc include is needed for the Q_OBJECT
// class declared in this file.
QTEST_MAIN(TestServerPasswordDialog)
#include "tst_ServerPasswordDialog.moc"
