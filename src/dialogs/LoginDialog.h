// frmKVR3login: asks for the local user name and password, or, on a system
// without a configuration (tag "new"), takes them as the new ones.
// The verdict goes to PanelState::LoginOk and to the tag: "ok" after a
// correct login, "fail" after Cancel, Escape or the title-bar close.
#pragma once

#include "ground/Panel.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace routelet {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(Panel& panel, QWidget* parent = nullptr);

    // "" for a normal login, "new" for first use; set before showing.
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& tag() const { return tag_; }

    // Cancel, Escape and the title-bar close. In first use there is no way
    // out but OK, so it does nothing then.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool firstUse() const { return tag_ == "new"; }
    void onOk();

    Panel& panel_;
    std::string tag_;
    QLineEdit* userName_;
    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace routelet
