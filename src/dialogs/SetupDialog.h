// frmKVR3file: the setup dialog. Callers set the tag "Initial" before showing
// it so that activation loads the controls from the panel state.
#pragma once

#include "core/Panel.h"

#include <QDialog>

#include <string>

class QPushButton;

namespace routelet {

class SetupDialog : public QDialog {
    Q_OBJECT
public:
    SetupDialog(Panel& panel, QWidget* parent = nullptr);

    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& tag() const { return tag_; }

    // Cancel, Escape and the title-bar close all end here.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void activate();
    void ok();

    Panel& panel_;
    std::string tag_;
    QPushButton* cmdOk_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

}  // namespace routelet
