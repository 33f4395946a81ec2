// Placeholder until the dialog is built.
#pragma once

#include "core/Panel.h"

#include <QDialog>

#include <string>

namespace routelet {

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    PasswordDialog(Panel& panel, QWidget* parent = nullptr) : QDialog(parent), panel_(panel) {}
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& tag() const { return tag_; }

private:
    [[maybe_unused]] Panel& panel_;
    std::string tag_;
};

}  // namespace routelet
