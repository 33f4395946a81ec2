/*
 * Drives the operator password dialog through its real widgets, offscreen, with a fake view that
 * records message boxes instead of showing them. Before each test, init builds a fresh panel state
 * whose program directory is a new temporary directory, with user Op and password old, then a
 * Panel over that state and the fake view, and the dialog over the Panel. A test shows the dialog,
 * fills its four boxes and clicks OK through fill. It then checks the recorded messages, the
 * state's name and password, and the bytes of the configuration file written into the temporary
 * directory. cleanup destroys the dialog and requires that no top-level window outlives it.
 */
#include "dialogs/PasswordDialog.h"
#include "files/Config.h"
#include "support/FakeView.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace routelet;
namespace fs = std::filesystem;

// QtTest runs each private slot as a test function; init rebuilds every member below first, so no
// test sees another's state or file.
class TestPasswordDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The tests read this after OK or Cancel to see what the dialog applied, so the Panel built in
    // init must act on this very object.
    PanelState state;
    std::unique_ptr<test::FakeView> view;
    std::unique_ptr<Panel> panel;
    std::unique_ptr<PasswordDialog> dialog;

    // Finds a control by object name anywhere under the dialog; a missing name stops the whole run
    // with qFatal rather than crashing later on a null pointer.
    template <typename T>
    T* child(const char* name) {
        T* w = dialog->findChild<T*>(name);
        if (w == nullptr) qFatal("no control %s", name);
        return w;
    }
    QLineEdit* box(const char* name) { return child<QLineEdit>(name); }
    // The file the dialog's save writes, inside the per-test directory; tests check both whether
    // it exists and its bytes.
    fs::path configFile() const { return fs::path(dir->path().toStdString()) / "trqntpnl.ini"; }
    // Read in binary so the "\r\n" line ends are compared as stored; a missing file gives an empty
    // string, since the stream fails to open and the iterators meet at once.
    std::string configBytes() const {
        std::ifstream in(configFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Waits until the window is exposed, so what the dialog does on showing (clearing boxes,
    // placing the focus) has run before a test looks.
    void showDialog() {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // Fills the four boxes in screen order and clicks OK; the click runs OK's handler before
    // returning, so the caller reads the outcome at once.
    void fill(const QString& old, const QString& newUser, const QString& newPassword, const QString& confirm) {
        box("txtOldPassword")->setText(old);
        box("txtNewUserName")->setText(newUser);
        box("txtNewPassword")->setText(newPassword);
        box("txtConfirmPassword")->setText(confirm);
        QTest::mouseClick(child<QPushButton>("cmdOk"), Qt::LeftButton);
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        InitPanelState(state);
        // AppDir ends with a slash; unsavedChangeIsNotTaken keeps that form when it appends
        // "gone/".
        state.AppDir = dir->path().toStdString() + "/";
        state.UserName = "Op";
        state.UserPassword = "old";
        view = std::make_unique<test::FakeView>();
        // Messages the dialog raises through this Panel land in view->messages, where the tests
        // read them.
        panel = std::make_unique<Panel>(Panel{state, *view});
        dialog = std::make_unique<PasswordDialog>(*panel);
    }
    // The dialog is destroyed first; a message box or other window still open after it would leave
    // the top-level list non-empty.
    void cleanup() {
        dialog.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void controlsAndCaptions() {
        // Every helper and test here finds controls by these object names, so renaming one breaks
        // them all.
        QCOMPARE(dialog->objectName(), QString("frmKVR3Password"));
        QCOMPARE(dialog->windowTitle(), QString("Password and User Information"));
        QCOMPARE(child<QGroupBox>("Frame1")->title(), QString("Existing Information"));
        QCOMPARE(child<QGroupBox>("frmNewPassIfo")->title(), QString("New Information"));
        // Captions are compared exactly, so Label3's leading space must stay.
        const std::pair<const char*, const char*> labels[] = {{"Label4", "User Name"},   {"Label5", "Password"},
                                                              {"Label3", " User Name"},  {"Label1", "New Password"},
                                                              {"Label2", "Confirm Password"}};
        for (const auto& [name, caption] : labels) QCOMPARE(child<QLabel>(name)->text(), QString(caption));
        // Each group box must really contain its fields: one from the existing group, one from the
        // new.
        QVERIFY(child<QGroupBox>("Frame1")->isAncestorOf(box("txtOldPassword")));
        QVERIFY(child<QGroupBox>("frmNewPassIfo")->isAncestorOf(box("txtConfirmPassword")));
        for (const char* masked : {"txtOldPassword", "txtNewPassword", "txtConfirmPassword"}) {
            QCOMPARE(box(masked)->echoMode(), QLineEdit::Password);
            box(masked)->setText("abc");
            QCOMPARE(box(masked)->displayText(), QString("***"));  // regression: echoed "*", not a dot
        }
        QVERIFY(box("txtUserName")->isReadOnly());
        QVERIFY(child<QPushButton>("cmdOk")->isDefault());
        QCOMPARE(child<QPushButton>("cmdCancel")->text(), QString("Cancel"));
    }

    // Regression: the dialog is wide enough for its title in a common title
    // bar (a bold face a quarter larger than the dialog's, an icon and three
    // buttons beside it); the controls alone made it too narrow.
    void dialogIsWideEnoughForItsTitle() {
        showDialog();
        QFont titleFont = dialog->font();
        titleFont.setBold(true);
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
        const QFontMetrics metrics(titleFont);
        // The title needs four line heights of room beside it for the icon and three buttons.
        // Worked: a title 300 pixels wide in a font 20 pixels high needs a dialog at least 380
        // pixels wide.
        QVERIFY(dialog->width() >= metrics.horizontalAdvance(dialog->windowTitle()) + 4 * metrics.height());
        dialog->hide();
    }

    // The passwords start empty; the new user name starts as the name in
    // use, so a change of password alone keeps it.
    void activationClearsThePasswordsAndOffersTheName() {
        // Text put in before showing must be gone afterwards, proving that showing resets the
        // boxes.
        box("txtNewPassword")->setText("stale");
        box("txtNewUserName")->setText("stale");
        showDialog();
        QCOMPARE(box("txtUserName")->text(), QString("Op"));
        QCOMPARE(box("txtNewUserName")->text(), QString("Op"));
        // Assistive tools must read the same value the screen shows.
        QCOMPARE(QAccessible::queryAccessibleInterface(box("txtNewUserName"))->text(QAccessible::Value), QString("Op"));
        for (const char* empty : {"txtOldPassword", "txtNewPassword", "txtConfirmPassword"})
            QCOMPARE(box(empty)->text(), QString());
        QCOMPARE(dialog->focusWidget(), box("txtOldPassword"));
        dialog->hide();
    }

    // Each row is an OK that must be refused: the three password boxes, the message text and title
    // expected, and the box that must hold the focus afterwards.
    void refusals_data() {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focused");
        // "OLD" differs from the stored "old" only in case, so the check of the current password
        // is case-sensitive.
        QTest::newRow("wrong current password") << "OLD" << "n" << "n" << "Original Invalid Password!" << "Login" << "txtOldPassword";
        // The current password is right here, so the refusal comes from the confirmation, and the
        // focus returns to the new password box.
        QTest::newRow("confirmation differs") << "old" << "new1" << "new2" << "New Password Entered Differently In Confirm Box"
                                              << "Login" << "txtNewPassword";
        // regression: refused where it is typed, instead of failing every save
        QTest::newRow("a letter the file cannot hold at its position")
            << "old" << QString::fromLatin1("Tsch\xFCss") << QString::fromLatin1("Tsch\xFCss")
            << QString::fromLatin1("This password cannot be stored in the configuration file.\r"
                                   "These characters cannot be stored where they stand in it: \"\xFC\"\r"
                                   "Please enter another password.")
            << "Password Error" << "txtNewPassword";
    }
    void refusals() {
        QFETCH(QString, old);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, focused);
        showDialog();
        // The new name differs from Op in every row, so any applied change would show in
        // state.UserName.
        fill(old, "Someone", newPassword, confirm);
        QVERIFY(dialog->isVisible());
        QCOMPARE(view->messages.size(), std::size_t(1));
        QCOMPARE(QString::fromLatin1(view->messages[0].text), message);
        QCOMPARE(QString::fromLatin1(view->messages[0].title), title);
        // Both login refusals carry no icon; the storage refusal carries an exclamation mark.
        QCOMPARE(view->messages[0].icon, title == "Login" ? MsgIcon::None : MsgIcon::Exclamation);
        QLineEdit* focusedBox = box(focused.toLatin1().constData());
        QCOMPARE(dialog->focusWidget(), focusedBox);
        // The focused box's whole text is selected, so the operator's next typing replaces it.
        QCOMPARE(focusedBox->selectedText(), focusedBox->text());
        QCOMPARE(state.UserName, std::string("Op"));
        QCOMPARE(state.UserPassword, std::string("old"));
        // No file exists, since init never writes one and only a save would create it.
        QVERIFY(!fs::exists(configFile()));
        dialog->hide();
    }

    void changeIsSavedAndReadBack_data() {
        QTest::addColumn<QString>("newUser");
        QTest::addColumn<QString>("newPassword");
        QTest::newRow("new name and password") << "Night Shift" << QString::fromLatin1("S\xE9same42");
        QTest::newRow("empty password boxes clear the password") << "Op" << "";
    }
    void changeIsSavedAndReadBack() {
        QFETCH(QString, newUser);
        QFETCH(QString, newPassword);
        showDialog();
        // The current password is right and the confirmation equals the new one, so every check
        // passes.
        fill("old", newUser, newPassword, newPassword);
        QVERIFY(!dialog->isVisible());
        QVERIFY(view->messages.empty());
        QCOMPARE(QString::fromLatin1(state.UserName), newUser);
        QCOMPARE(QString::fromLatin1(state.UserPassword), newPassword);

        // The expected line uses the same EncodeUserPassword as the writer, so this checks the
        // key, its place and the "\r\n" ending rather than the encoding; the result is
        // dereferenced, so it must hold a value for both rows.
        const std::string stored = "Password=" + *EncodeUserPassword(state.UserPassword.c_str()) + "\r\n";
        QVERIFY(configBytes().find(stored) != std::string::npos);
        // A second, freshly initialised state with its own view reads the file back, proving the
        // name and password survive a round trip.
        PanelState reread;
        InitPanelState(reread);
        reread.AppDir = state.AppDir;
        test::FakeView otherView;
        Panel otherPanel{reread, otherView};
        QVERIFY(ReadIniFile(otherPanel));
        QCOMPARE(reread.UserName, state.UserName);
        QCOMPARE(reread.UserPassword, state.UserPassword);
    }

    // A change that cannot be saved is not taken: the operator is told and
    // the old name and password stay in force and on disk.
    void unsavedChangeIsNotTaken() {
        state.UserPassword = "old";
        // Written first so there are bytes to compare after the failed save.
        QVERIFY(WriteIniFile(state));
        const std::string before = configBytes();
        const std::string appDir = state.AppDir;
        // A directory that does not exist under the temporary one makes the save fail.
        state.AppDir = appDir + "gone/";  // the save cannot be written
        showDialog();
        fill("old", "Other", "new", "new");
        // Restored straight after OK so configBytes reads the file written at the start.
        state.AppDir = appDir;
        QVERIFY(dialog->isVisible());
        QCOMPARE(view->messages.size(), std::size_t(1));
        QCOMPARE(view->messages[0].text, std::string("Error Writing Trqntpnl.ini File"));
        QCOMPARE(view->messages[0].title, std::string("Error Writing File"));
        QCOMPARE(view->messages[0].icon, MsgIcon::Critical);
        QCOMPARE(state.UserName, std::string("Op"));
        QCOMPARE(state.UserPassword, std::string("old"));
        QCOMPARE(configBytes(), before);
        QCOMPARE(dialog->focusWidget(), box("txtNewPassword"));
        dialog->hide();
    }

    // A user name box emptied is no user name to log in with: the name in
    // use stays, and only the password changes.
    void emptiedUserNameKeepsTheName() {
        showDialog();
        fill("old", "", "new", "new");
        QVERIFY(!dialog->isVisible());
        QCOMPARE(state.UserName, std::string("Op"));
        QCOMPARE(state.UserPassword, std::string("new"));
        // The file still names the user in use, with the writer's "\r\n" line end.
        QVERIFY(configBytes().find("User Name=Op\r\n") != std::string::npos);
    }

    void cancelChangesNothing() {
        showDialog();
        box("txtOldPassword")->setText("old");
        box("txtNewPassword")->setText("x");
        box("txtConfirmPassword")->setText("x");
        // Cancel comes with a valid change typed in, so anything stored would show.
        QTest::mouseClick(child<QPushButton>("cmdCancel"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(state.UserPassword, std::string("old"));
        QVERIFY(!fs::exists(configFile()));
    }
};

// QTEST_MAIN supplies main, creating the application and running every private slot; the moc
// include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPasswordDialog)
#include "tst_PasswordDialog.moc"
