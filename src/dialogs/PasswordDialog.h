// frmKVR3Password: changes the local user name and password after checking
// the current password, and saves the configuration.
#pragma once

#include "ground/Panel.h"

#include <QDialog>

class QLineEdit;

namespace routelet {

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(Panel& panel, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onOk();
    void refuse(const char* message, QLineEdit* box);

    Panel& panel_;
    QLineEdit* userName_;
    QLineEdit* oldPassword_;
    QLineEdit* newUserName_;
    QLineEdit* newPassword_;
    QLineEdit* confirmPassword_;
};

}  // namespace routelet
