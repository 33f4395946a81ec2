#include "dialogs/ServerPasswordDialog.h"

#include "dialogs/DialogSize.h"
#include "dialogs/PasswordBox.h"

#include "ground/Failover.h"
#include "ground/LoginPassword.h"
#include "link/Outbound.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>


namespace routelet {

namespace {

// The login message carries one byte per character and a one-byte length:
// only single-byte (Latin-1) characters can be sent. What else it cannot
// carry (the character 255, more than 254 characters) is refused at OK with
// its reason; the box takes one character more than that, so a longer paste
// is refused rather than cut.
class SingleByteValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (QChar c : input)
            if (c.unicode() == 0 || c.unicode() > 0xFF) return Invalid;
        return Acceptable;
    }
};

constexpr int MaxPasswordLength = static_cast<int>(LongestLoginPassword) + 1;
const std::string EmptyPassword;

// The server that asks: the one in use. With a backup set, its port and role
// tell the two apart, as they may share an address.
QString askingServer(const PanelState& s) {
    QString text = "IP: " + QString::fromLatin1(ActiveIpAddress(s));
    if (HasTcpBackup(s))
        text += QString(" port %1 (%2 server)").arg(ActiveIpPort(s)).arg(ServerRoleName(s.ActiveServer));
    return text;
}

}  // namespace

ServerPasswordDialog::ServerPasswordDialog(Panel& panel, QWidget* parent) : QDialog(parent), panel_(panel) {
    setObjectName("frmSwitcherPassword");
    setWindowTitle("Enter Password");
    setModal(true);

    auto* lblSwitcher = new QLabel("Switcher", this);
    lblSwitcher->setObjectName("LblSwitcher");
    lblIP_ = new QLabel("IP", this);
    lblIP_->setObjectName("lblIP");

    txtPassword_ = new QLineEdit(this);
    txtPassword_->setObjectName("txtPassword");
    txtPassword_->setAccessibleName("Password");  // no label stands beside the box
    txtPassword_->setMaxLength(MaxPasswordLength);
    txtPassword_->setValidator(new SingleByteValidator(txtPassword_));
    MakePasswordBox(txtPassword_);  // keeps the validator above, which also refuses NUL

    auto* cmdOk = new QPushButton("&Ok", this);
    cmdOk->setObjectName("CmdOk");
    auto* cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    // Enter belongs to the password box alone (an empty box ignores it), so
    // neither button is a default button.
    for (QPushButton* b : {cmdOk, cmdCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QGridLayout(this);
    layout->addWidget(lblSwitcher, 0, 0);
    layout->addWidget(lblIP_, 0, 1);
    layout->addWidget(txtPassword_, 1, 0, 1, 2);
    layout->addLayout(buttons, 2, 0, 1, 2);

    FitWidthToTitle(this);

    connect(cmdOk, &QPushButton::clicked, this, &ServerPasswordDialog::okPressed);
    connect(cmdCancel, &QPushButton::clicked, this, &ServerPasswordDialog::cancelPressed);
    connect(txtPassword_, &QLineEdit::returnPressed, this, &ServerPasswordDialog::okPressed);
}

void ServerPasswordDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    panel_.state.ServerPasswordOpen = True;
    lblIP_->setText(askingServer(panel_.state));
    txtPassword_->setFocus();
}

void ServerPasswordDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is the Cancel button: the server gets its (empty) answer.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelPressed();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ServerPasswordDialog::okPressed() {
    const QString typed = txtPassword_->text();
    if (typed.isEmpty()) return;
    const QByteArray bytes = typed.toLatin1();
    const std::string password(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    txtPassword_->clear();
    if (const std::string problem = LoginPasswordProblem(password); !problem.empty()) {
        panel_.view.messageBox(problem + "\rPlease enter another password.", PasswordErrorTitle, MsgIcon::Exclamation);
        txtPassword_->setFocus();
        return;
    }
    SendServerPassword(panel_, password);
    unload();
}

void ServerPasswordDialog::cancelPressed() {
    SendServerPassword(panel_, EmptyPassword);
    unload();
}

void ServerPasswordDialog::unload() { done(QDialog::Rejected); }

void ServerPasswordPrompt::show(Panel& panel) {
    if (isOpen()) return;
    auto* dialog = new ServerPasswordDialog(panel, parent_);
    dialog_ = dialog;
    dialog->exec();
    // The parent may have gone while the prompt was up; then it took the
    // prompt with it.
    delete dialog_.data();
    dialog_.clear();
    panel.state.ServerPasswordOpen = False;
}

void ServerPasswordPrompt::close() {
    if (dialog_) dialog_->unload();
}

}  // namespace routelet
