/*
 * Builds the password-change window and applies a change on OK. Its current-information frame
 * shows the stored name and asks for the current password; its new-information frame takes the new
 * name, password and confirmation. onOk checks in order: the current password against PanelState,
 * the new password against its confirmation, then AcceptStorablePassword. Each refusal keeps the
 * window open with the box to correct selected. The change stands only once the configuration file
 * has been written; a failed write puts the previous name and password back.
 */
#include "dialogs/PasswordDialog.h"

#include "dialogs/DialogSize.h"
#include "dialogs/DialogText.h"
#include "dialogs/PasswordBox.h"
#include "files/Config.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace routelet {

namespace {

// Adds a label and a Latin-1 box to the grid in the row given by rowCount, with the label as the
// box's buddy so its mnemonic reaches the box. A masked box also becomes a password box.
QLineEdit* addRow(QGridLayout* grid, const char* labelName, const char* caption, const char* boxName, bool masked) {
    QWidget* parent = grid->parentWidget();
    auto* label = new QLabel(caption, parent);
    label->setObjectName(labelName);
    auto* box = new QLineEdit(parent);
    box->setObjectName(boxName);
    box->setValidator(new Latin1Validator(box));
    if (masked) MakePasswordBox(box);
    label->setBuddy(box);
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

QGridLayout* addFrame(QVBoxLayout* layout, const char* name, const char* caption) {
    auto* frame = new QGroupBox(caption, layout->parentWidget());
    frame->setObjectName(name);
    layout->addWidget(frame);
    return new QGridLayout(frame);
}

}  // namespace

PasswordDialog::PasswordDialog(Panel& panel, QWidget* parent) : QDialog(parent), panel_(panel) {
    setObjectName("frmKVR3Password");
    setWindowTitle("Password and User Information");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    QGridLayout* existing = addFrame(layout, "Frame1", "Existing Information");
    userName_ = addRow(existing, "Label4", "User Name", "txtUserName", false);
    // The current name is only shown: it is read-only and takes no focus, so Tab and the initial
    // focus skip it.
    userName_->setReadOnly(true);
    userName_->setFocusPolicy(Qt::NoFocus);
    oldPassword_ = addRow(existing, "Label5", "Password", "txtOldPassword", true);

    QGridLayout* fresh = addFrame(layout, "frmNewPassIfo", "New Information");
    newUserName_ = addRow(fresh, "Label3", " User Name", "txtNewUserName", false);
    newPassword_ = addRow(fresh, "Label1", "New Password", "txtNewPassword", true);
    confirmPassword_ = addRow(fresh, "Label2", "Confirm Password", "txtConfirmPassword", true);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("cmdOk");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cmdCancel");
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    FitWidthToTitle(this);

    connect(ok, &QPushButton::clicked, this, &PasswordDialog::onOk);
    connect(cancel, &QPushButton::clicked, this, &PasswordDialog::reject);
}

void PasswordDialog::showEvent(QShowEvent* event) {
    userName_->setText(toQt(panel_.state.UserName));
    newUserName_->setText(toQt(panel_.state.UserName));  // a change of password alone keeps the name
    oldPassword_->clear();
    newPassword_->clear();
    confirmPassword_->clear();
    oldPassword_->setFocus();
    QDialog::showEvent(event);
}

void PasswordDialog::refuse(const char* message, QLineEdit* box) {
    panel_.view.messageBox(message, "Login", MsgIcon::None, MsgButtons::Ok);
    box->setFocus();
    box->selectAll();
}

void PasswordDialog::onOk() {
    PanelState& s = panel_.state;
    // Checked before anything else, so a wrong current password is refused whatever the new boxes
    // hold.
    if (oldPassword_->text() != toQt(s.UserPassword)) {
        refuse("Original Invalid Password!", oldPassword_);
        return;
    }
    if (newPassword_->text() != confirmPassword_->text()) {
        refuse("New Password Entered Differently In Confirm Box", newPassword_);
        return;
    }
    // A refused new password leaves the stored name and password untouched and the new-password
    // box selected for another try.
    if (!AcceptStorablePassword(panel_.view, fromQt(newPassword_->text()), PasswordKind::User)) {
        newPassword_->setFocus();
        newPassword_->selectAll();
        return;
    }
    // The old values are copied first, so that a failed write can undo the change in memory.
    const std::string previousName = s.UserName;
    const std::string previousPassword = s.UserPassword;
    s.UserPassword = fromQt(newPassword_->text());
    // The name box left empty keeps the name: an empty user name is no
    // name to log in with.
    if (!newUserName_->text().isEmpty()) s.UserName = fromQt(newUserName_->text());
    // WriteIniFile is handed the whole state with the new values already in it, which is why the
    // state changes before the write and is rolled back after a failure.
    if (!WriteIniFile(s)) {
        // A change that did not reach the file would be lost at the next start:
        // keep the old name and password and say so, rather than pretend.
        s.UserName = previousName;
        s.UserPassword = previousPassword;
        panel_.view.messageBox("Error Writing Trqntpnl.ini File", "Error Writing File", MsgIcon::Critical, MsgButtons::Ok);
        newPassword_->setFocus();
        newPassword_->selectAll();
        return;
    }
    // Reached only when the file holds the change, so the window closes with the state and the
    // file agreeing.
    accept();
}

}  // namespace routelet
