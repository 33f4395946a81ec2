/*
 * Shows the login window and either checks the typed name and password against those stored in
 * PanelState or stores them as the new ones. The tag decides which. With "new", OK stores what was
 * typed once AcceptStorablePassword allows it, and there is no other way out. Otherwise OK must
 * match the stored pair exactly. showEvent reloads the boxes at each showing, so setTag has to
 * come before show.
 */
#include "dialogs/LoginDialog.h"

#include "dialogs/DialogText.h"
#include "dialogs/PasswordBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace routelet {

namespace {

QLineEdit* makeTextBox(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // Both boxes take single-byte text only; MakePasswordBox keeps this validator rather than
    // adding its own.
    box->setValidator(new Latin1Validator(box));
    return box;
}

}  // namespace

LoginDialog::LoginDialog(Panel& panel, QWidget* parent) : QDialog(parent), panel_(panel) {
    setObjectName("frmKVR3login");
    setWindowTitle("User Login");
    setModal(true);

    userName_ = makeTextBox("txtUserName", this);
    password_ = makeTextBox("txtPassword", this);
    MakePasswordBox(password_);

    auto* userLabel = new QLabel("&User Name:", this);
    userLabel->setObjectName("lblLabels_0");
    userLabel->setBuddy(userName_);
    auto* passwordLabel = new QLabel("&Password:", this);
    passwordLabel->setObjectName("lblLabels_1");
    passwordLabel->setBuddy(password_);

    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("cmdOk");
    ok_->setDefault(true);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("cmdCancel");
    cancel_->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(userLabel, userName_);
    form->addRow(passwordLabel, password_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &LoginDialog::onOk);
    connect(cancel_, &QPushButton::clicked, this, &LoginDialog::reject);
}

void LoginDialog::showEvent(QShowEvent* event) {
    password_->clear();
    userName_->setText(toQt(panel_.state.UserName));
    // In first use Cancel is disabled, matching reject, which ignores it then. The focus goes to
    // the name box, otherwise to the empty password under the stored name.
    cancel_->setEnabled(!firstUse());
    if (firstUse())
        userName_->setFocus();
    else
        password_->setFocus();
    QDialog::showEvent(event);
}

void LoginDialog::onOk() {
    PanelState& s = panel_.state;
    if (firstUse()) {
        if (!AcceptStorablePassword(panel_.view, fromQt(password_->text()), PasswordKind::User)) {
            password_->setFocus();
            password_->selectAll();
            return;
        }
        // First use stores the name as typed, even an empty one, and leaves LoginOk and the tag
        // "new" unchanged.
        s.UserPassword = fromQt(password_->text());
        s.UserName = fromQt(userName_->text());
        accept();
        return;
    }
    // Name and password must both match exactly, case included. A failure leaves LoginOk as it was
    // and keeps the window open for another try.
    if (userName_->text() == toQt(s.UserName) && password_->text() == toQt(s.UserPassword)) {
        s.LoginOk = True;
        tag_ = "ok";
        accept();
        return;
    }
    panel_.view.messageBox("Invalid Password, try again!", "Login", MsgIcon::None, MsgButtons::Ok);
    password_->setFocus();
    password_->selectAll();
}

void LoginDialog::reject() {
    if (firstUse()) return;
    // Sets LoginOk to False and the tag to "fail" before closing, so the caller can tell this
    // close from a correct login.
    panel_.state.LoginOk = False;
    tag_ = "fail";
    QDialog::reject();
}

}  // namespace routelet
