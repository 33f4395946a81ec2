/*
 * Drives the login dialog through its named controls, over a fresh PanelState and recording
 * FakeView built for each test in init. Each test stores a user name, password and LoginOk in the
 * state and sets the dialog's tag before showing it: "new" asks for first use, an empty tag for a
 * normal login. It then types into the boxes, presses OK or leaves, and checks the state, the tag
 * the dialog leaves ("ok", "fail" or unchanged) and the messages the view recorded. cleanup
 * deletes the dialog and requires that no top-level widget remains.
 */
#include "dialogs/LoginDialog.h"
#include "support/FakeView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace routelet;

class TestLoginDialog : public QObject {
    Q_OBJECT

    PanelState state;
    // Held by pointer so init can rebuild the view, panel and dialog for each test. The panel
    // refers to the state and view, and the dialog to the panel, hence the order of creation in
    // init.
    std::unique_ptr<test::FakeView> view;
    std::unique_ptr<Panel> panel;
    std::unique_ptr<LoginDialog> dialog;

    template <typename T>
    T* child(const char* name) {
        // qFatal stops the whole run when a control name is missing, instead of a null pointer
        // being used later.
        T* w = dialog->findChild<T*>(name);
        if (w == nullptr) qFatal("no control %s", name);
        return w;
    }
    QLineEdit* userBox() { return child<QLineEdit>("txtUserName"); }
    QLineEdit* passwordBox() { return child<QLineEdit>("txtPassword"); }
    QPushButton* okButton() { return child<QPushButton>("cmdOk"); }
    QPushButton* cancelButton() { return child<QPushButton>("cmdCancel"); }

    // The tag is set before show() because showing the dialog reads it. Waiting for exposure gives
    // the focus checks a mapped window.
    void showWithTag(const std::string& tag) {
        dialog->setTag(tag);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // setText bypasses the key handling that textOutsideLatin1IsNotTaken exercises, so any Latin-1
    // text can be entered.
    void typeAndOk(const QString& user, const QString& password) {
        userBox()->setText(user);
        passwordBox()->setText(password);
        QTest::mouseClick(okButton(), Qt::LeftButton);
    }

private slots:
    void init() {
        InitPanelState(state);
        view = std::make_unique<test::FakeView>();
        panel = std::make_unique<Panel>(Panel{state, *view});
        dialog = std::make_unique<LoginDialog>(*panel);
    }
    void cleanup() {
        dialog.reset();
        // Tests that leave the dialog open hide it themselves; reset() deletes it, after which no
        // top-level widget may remain.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void controlsAndCaptions() {
        QCOMPARE(dialog->objectName(), QString("frmKVR3login"));
        QCOMPARE(dialog->windowTitle(), QString("User Login"));
        QCOMPARE(child<QLabel>("lblLabels_0")->text(), QString("&User Name:"));
        QCOMPARE(child<QLabel>("lblLabels_0")->buddy(), userBox());
        QCOMPARE(child<QLabel>("lblLabels_1")->text(), QString("&Password:"));
        QCOMPARE(child<QLabel>("lblLabels_1")->buddy(), passwordBox());
        QCOMPARE(okButton()->text(), QString("OK"));
        QVERIFY(okButton()->isDefault());
        QCOMPARE(cancelButton()->text(), QString("Cancel"));
        QCOMPARE(passwordBox()->echoMode(), QLineEdit::Password);
        QCOMPARE(userBox()->echoMode(), QLineEdit::Normal);
        passwordBox()->setText("abc");
        // One '*' is echoed per character typed.
        QCOMPARE(passwordBox()->displayText(), QString("***"));  // regression: echoed "*", not a dot
    }

    // Regression: a first-use password the configuration file cannot hold is
    // refused where it is typed, naming the characters at fault.
    void firstUseRefusesAPasswordTheFileCannotHold() {
        state.UserName = "old";
        state.UserPassword = "old";
        showWithTag("new");
        // The 'ü' at position 5 is refused, yet at position 2 in "Tü" it is accepted. The message
        // quotes the refused character, the state is untouched, and focus returns to the password
        // box with its whole text selected.
        typeAndOk("Op", QString::fromLatin1("Tsch\xFCss"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(view->messages.size(), std::size_t(1));
        QCOMPARE(view->messages[0].title, std::string("Password Error"));
        QCOMPARE(view->messages[0].icon, MsgIcon::Exclamation);
        QVERIFY(view->messages[0].text.find("\"\xFC\"") != std::string::npos);
        QCOMPARE(state.UserName, std::string("old"));
        QCOMPARE(state.UserPassword, std::string("old"));
        QCOMPARE(dialog->focusWidget(), passwordBox());
        QCOMPARE(passwordBox()->selectedText(), QString::fromLatin1("Tsch\xFCss"));

        typeAndOk("Op", QString::fromLatin1("T\xFC"));  // the same letter fits at position 2
        QVERIFY(!dialog->isVisible());
        QCOMPARE(state.UserPassword, std::string("T\xFC"));
    }

    void activationFillsTheBoxes() {
        // Latin-1 bytes in the state appear as the matching characters. Showing clears any
        // leftover password, and focus goes to the password box because the user name is already
        // filled in.
        state.UserName = "Op\xE9";
        passwordBox()->setText("left over");
        showWithTag("");
        QCOMPARE(userBox()->text(), QString::fromLatin1("Op\xE9"));
        QCOMPARE(passwordBox()->text(), QString());
        QVERIFY(cancelButton()->isEnabled());
        QCOMPARE(dialog->focusWidget(), passwordBox());
    }

    void firstUseTakesTheBoxesAsTheyAre_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("empty boxes") << "" << "";
        QTest::newRow("new user") << "Night Shift" << QString::fromLatin1("s\xE9" "cret");
    }
    void firstUseTakesTheBoxesAsTheyAre() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        state.UserName = "old";
        state.UserPassword = "old";
        // LoginOk is set True to show that first use leaves it alone; Cancel is disabled and focus
        // starts in the user box.
        state.LoginOk = True;
        showWithTag("new");
        QVERIFY(!cancelButton()->isEnabled());
        QCOMPARE(dialog->focusWidget(), userBox());
        typeAndOk(user, password);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(QString::fromLatin1(state.UserName), user);
        QCOMPARE(QString::fromLatin1(state.UserPassword), password);
        // First use keeps the tag "new", where a normal login leaves "ok".
        QCOMPARE(dialog->tag(), std::string("new"));
        QCOMPARE(state.LoginOk, True);  // unchanged
        QVERIFY(view->messages.empty());
    }

    void firstUseCannotBeLeftWithoutOk() {
        state.LoginOk = False;
        showWithTag("new");
        // In first use Escape and the title-bar close are both ignored; hide() is the only way the
        // test closes it.
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        dialog->close();  // title-bar close
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->tag(), std::string("new"));
        QCOMPARE(state.LoginOk, False);
        dialog->hide();
    }

    void normalLogin_data() {
        QTest::addColumn<QString>("storedUser");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<QString>("typedUser");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("ok");
        // The comparison is exact: case-sensitive for both boxes and without trimming, so only an
        // exact match succeeds, and an empty stored pair matches empty boxes.
        QTest::newRow("nothing stored, nothing typed") << "" << "" << "" << "" << true;
        QTest::newRow("correct") << "Op" << "pw1" << "Op" << "pw1" << true;
        QTest::newRow("Latin-1 password") << "Op" << QString::fromLatin1("\xE4\xF6") << "Op" << QString::fromLatin1("\xE4\xF6") << true;
        QTest::newRow("user name in another case") << "Op" << "pw1" << "op" << "pw1" << false;
        QTest::newRow("password in another case") << "Op" << "pw1" << "Op" << "PW1" << false;
        QTest::newRow("trailing blank not trimmed") << "Op" << "pw1" << "Op " << "pw1" << false;
        QTest::newRow("empty password typed") << "Op" << "pw1" << "Op" << "" << false;
    }
    void normalLogin() {
        QFETCH(QString, storedUser);
        QFETCH(QString, storedPassword);
        QFETCH(QString, typedUser);
        QFETCH(QString, typedPassword);
        QFETCH(bool, ok);
        // Converted to Latin-1 bytes, the form the state holds names in.
        state.UserName = storedUser.toLatin1().toStdString();
        state.UserPassword = storedPassword.toLatin1().toStdString();
        state.LoginOk = False;
        showWithTag("");
        typeAndOk(typedUser, typedPassword);
        if (ok) {
            QVERIFY(!dialog->isVisible());
            QCOMPARE(state.LoginOk, True);
            QCOMPARE(dialog->tag(), std::string("ok"));
            QVERIFY(view->messages.empty());
            return;
        }
        QVERIFY(dialog->isVisible());
        QCOMPARE(state.LoginOk, False);
        // A failed try leaves the tag empty, records one "Login" message, and selects the password
        // for retyping.
        QCOMPARE(dialog->tag(), std::string());
        QCOMPARE(view->messages.size(), std::size_t(1));
        QCOMPARE(view->messages[0].text, std::string("Invalid Password, try again!"));
        QCOMPARE(view->messages[0].title, std::string("Login"));
        QCOMPARE(view->messages[0].icon, MsgIcon::None);
        QCOMPARE(dialog->focusWidget(), passwordBox());
        QCOMPARE(passwordBox()->selectedText(), typedPassword);
        dialog->hide();
    }

    void retryAfterWrongPassword() {
        state.UserName = "Op";
        state.UserPassword = "pw";
        showWithTag("");
        typeAndOk("Op", "bad");
        typeAndOk("Op", "bad again");
        // Each failed try adds one message and the dialog stays open.
        QCOMPARE(view->messages.size(), std::size_t(2));
        typeAndOk("Op", "pw");
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->tag(), std::string("ok"));
    }

    void cancelWays_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("title-bar close") << "close";
    }
    void cancelWays() {
        QFETCH(QString, way);
        state.LoginOk = True;  // from an earlier login in this run
        dialog->setTag("");
        // exec() blocks, so the exit is posted with a zero timer to run inside its loop; `way` is
        // captured by reference and is still alive, since exec returns before the function ends.
        QTimer::singleShot(0, dialog.get(), [&] {
            if (way == "button")
                QTest::mouseClick(cancelButton(), Qt::LeftButton);
            else if (way == "escape")
                QTest::keyClick(dialog.get(), Qt::Key_Escape);
            else
                dialog->close();
        });
        QCOMPARE(dialog->exec(), int(QDialog::Rejected));
        // Any way out of a normal login clears a LoginOk left over from an earlier success and
        // sets the tag to "fail".
        QCOMPARE(state.LoginOk, False);
        QCOMPARE(dialog->tag(), std::string("fail"));
    }

    void textOutsideLatin1IsNotTaken() {
        showWithTag("");
        QTest::keyClicks(passwordBox(), "a");
        // The euro sign is outside Latin-1, so it is sent as a raw key event carrying text; the
        // box drops it and keeps "ab".
        QKeyEvent euro(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x20AC)));
        QApplication::sendEvent(passwordBox(), &euro);
        QTest::keyClicks(passwordBox(), "b");
        QCOMPARE(passwordBox()->text(), QString("ab"));
        dialog->hide();
    }
};

QTEST_MAIN(TestLoginDialog)
#include "tst_LoginDialog.moc"
