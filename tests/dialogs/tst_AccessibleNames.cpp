// Every input of every dialog has a name for assistive tools, equal to its
// visible label (without the "&" of a mnemonic), read through QAccessible on
// the real dialogs.
#include "mainwindow/MainWindow.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/BackupServerDialog.h"
#include "dialogs/DisplayListDialog.h"
#include "dialogs/FindSourceDialog.h"
#include "dialogs/LoginDialog.h"
#include "dialogs/PasswordDialog.h"
#include "dialogs/SetupDialog.h"
#include "dialogs/ServerPasswordDialog.h"
#include "support/FakeView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

using namespace routelet;
using routelet::test::FakeView;

namespace {

using Names = std::map<QString, QString>;  // objectName -> accessible name

// A std::map keeps entries ordered by object name, so the order in which inputs were found does
// not matter, and QCOMPARE on the listed lines shows the differing entry as readable text.
QStringList listed(const Names& names) {
    QStringList lines;
    for (const auto& [object, name] : names) lines << object + " = \"" + name + "\"";
    return lines;
}

// The inputs an operator reaches: text boxes, lists, combo boxes and
// buttons, leaving out the parts Qt builds inside a combo box.
QList<QWidget*> inputsOf(QWidget* dialog) {
    // findChildren searches all descendants, so inputs inside group boxes count too.
    QList<QWidget*> inputs;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        const bool input = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractButton*>(w);
        // Both the combo box's own children and those of its popup container are left out; the
        // container's class is matched by name through inherits().
        const bool insideCombo = qobject_cast<QComboBox*>(w->parentWidget()) ||
                                 (w->parentWidget() && w->parentWidget()->inherits("QComboBoxPrivateContainer"));
        // Only widgets with an object name count; an input without one is not part of the
        // comparison.
        if (input && !insideCombo && !w->objectName().isEmpty()) inputs << w;
    }
    return inputs;
}

// What a screen reader calls a control. A combo box on Linux gives its
// current entry as its name; there the tool names it by its label relation.
QString spokenName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    const auto* combo = qobject_cast<QComboBox*>(w);
    // Any widget other than a combo box showing an entry gives its accessible Name directly; an
    // empty combo box does the same.
    if (!combo || combo->currentText().isEmpty()) return iface->text(QAccessible::Name);
    // The first label relation gives the name; a combo box with text but no such relation yields
    // an empty name, which fails the comparison.
    for (const auto& [label, relation] : iface->relations(QAccessible::Label)) return label->text(QAccessible::Name);
    return {};
}

}  // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT
private slots:
    void everyInputIsNamed_data() {
        QTest::addColumn<std::function<QWidget*(Panel&)>>("make");
        QTest::addColumn<Names>("expected");
        using Make = std::function<QWidget*(Panel&)>;
        // Expected names keep the labels' exact text, spaces included, such as "Select Channels "
        // and " User Name" below.
        QTest::newRow("setup") << Make([](Panel& p) -> QWidget* { return new SetupDialog(p); })
                               << Names{{"txtIP", "TRQ Server IP Address "},
                                        {"txtIpPort", "Trq Server IP Port"},
                                        {"txtPassword", "TRQ Server Password"},
                                        {"txtPollRate", "Poll Rate"},
                                        {"txtIPTimeOut", "Time Out"},
                                        {"txtRefresh", "Refresh Rate"},
                                        {"txtTimeOut", "Time Out"},
                                        {"drvDrive", "Server Drive:"},
                                        {"dirDirectory", "Server Directory:"},
                                        {"cmboOutputSelect", "Destination Under Control"},
                                        {"optTCPIP", "TCP/IP Mode"},
                                        {"optFile", "File Mode"},
                                        {"ChkHideInhibits", "Hide Inhibits"},
                                        {"chkStayOnTop", "Keep Control Panel On Top"},
                                        {"cmdVerifyServer", "Verify Server Location"},
                                        {"cmdBackupServer", "Backup Server..."},
                                        {"cmdOk", "Ok"},
                                        {"cmdCancel", "Cancel"}};
        // The flag picks the mode: with true the backup dialog has address and port boxes, with
        // false a directory list and its Verify button.
        QTest::newRow("backup, TCP/IP") << Make([](Panel& p) -> QWidget* { return new BackupServerDialog(p, true); })
                                        << Names{{"txtBackupIP", "Backup Server IP Address"},
                                                 {"txtBackupIpPort", "Backup Server IP Port"},
                                                 {"cmdNoBackup", "No Backup"},
                                                 {"cmdOk", "Ok"},
                                                 {"cmdCancel", "Cancel"}};
        QTest::newRow("backup, File") << Make([](Panel& p) -> QWidget* { return new BackupServerDialog(p, false); })
                                      << Names{{"dirBackupDirectory", "Choose Directory:"},
                                               {"cmdVerifyBackup", "Verify Backup Location"},
                                               {"cmdNoBackup", "No Backup"},
                                               {"cmdOk", "Ok"},
                                               {"cmdCancel", "Cancel"}};
        QTest::newRow("login") << Make([](Panel& p) -> QWidget* { return new LoginDialog(p); })
                               << Names{{"txtUserName", "User Name:"},
                                        {"txtPassword", "Password:"},
                                        {"cmdOk", "OK"},
                                        {"cmdCancel", "Cancel"}};
        QTest::newRow("password") << Make([](Panel& p) -> QWidget* { return new PasswordDialog(p); })
                                  << Names{{"txtUserName", "User Name"},
                                           {"txtOldPassword", "Password"},
                                           {"txtNewUserName", " User Name"},
                                           {"txtNewPassword", "New Password"},
                                           {"txtConfirmPassword", "Confirm Password"},
                                           {"cmdOk", "OK"},
                                           {"cmdCancel", "Cancel"}};
        QTest::newRow("display list") << Make([](Panel& p) -> QWidget* { return new DisplayListDialog(p, nullptr); })
                                      << Names{{"lvChannel", "Select Channels "},
                                               {"lvList", "Current List "},
                                               {"cmdAdd", "Add >>"},
                                               {"cmdAddAll", "Add All >>"},
                                               {"cmdRemove", "<< Remove"},
                                               {"cmdRemoveAll", "<< Remove All"},
                                               {"cmdOk", "Ok"},
                                               {"cmdCancel", "Cancel"}};
        // The information dialog's only input is its Ok button.
        QTest::newRow("information") << Make([](Panel& p) -> QWidget* { return new AboutDialog(p); })
                                     << Names{{"cmdAboutquit", "Ok"}};
        // The server's prompt has no label beside its box: the box is named
        // explicitly.
        QTest::newRow("server password") << Make([](Panel& p) -> QWidget* { return new ServerPasswordDialog(p); })
                                         << Names{{"txtPassword", "Password"}, {"CmdOk", "Ok"}, {"cmdCancel", "Cancel"}};
        // The finder's named inputs are only its filter box and source list.
        QTest::newRow("finder") << Make([](Panel& p) -> QWidget* { return new FindSourceDialog(p); })
                                << Names{{"txtFilter", "Filter"}, {"lstSources", "Sources"}};
    }
    void everyInputIsNamed() {
        QFETCH(std::function<QWidget*(Panel&)>, make);
        QFETCH(Names, expected);
        // A fresh state, view and panel for each row; dialog is declared after panel, so it is
        // destroyed before the panel it uses.
        PanelState state;
        InitPanelState(state);
        FakeView view;
        Panel panel{state, view};
        std::unique_ptr<QWidget> dialog(make(panel));
        Names found;
        for (QWidget* input : inputsOf(dialog.get())) found[input->objectName()] = spokenName(input);
        // Comparing whole lists makes both an unnamed input and an input missing from the expected
        // list fail.
        QCOMPARE(listed(found), listed(expected));
    }
};

// QTEST_MAIN creates the QApplication the dialogs need.
QTEST_MAIN(TestAccessibleNames)
#include "tst_AccessibleNames.moc"
