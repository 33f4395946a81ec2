#include "dialogs/SetupDialog.h"

#include "files/Config.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace routelet {

SetupDialog::SetupDialog(Panel& panel, QWidget* parent) : QDialog(parent), panel_(panel) {
    setObjectName("frmKVR3file");
    setWindowTitle("KVR-3 Routelet Setup");
    setModal(true);

    cmdOk_ = new QPushButton("&Ok", this);
    cmdOk_->setObjectName("cmdOk");
    cmdOk_->setToolTip("Accept current settings");
    cmdCancel_ = new QPushButton("&Cancel", this);
    cmdCancel_->setObjectName("cmdCancel");
    cmdCancel_->setToolTip("Abort any changes and exit");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk_);
    buttons->addWidget(cmdCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);

    connect(cmdOk_, &QPushButton::clicked, this, &SetupDialog::ok);
    connect(cmdCancel_, &QPushButton::clicked, this, &SetupDialog::reject);
}

void SetupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activate();
}

void SetupDialog::activate() {
    panel_.state.SetupOpen = True;
    if (tag_ != "Initial") return;
    tag_.clear();
}

void SetupDialog::ok() {
    WriteIniFile(panel_.state);
    panel_.state.SetupOpen = False;
    accept();
}

void SetupDialog::reject() {
    tag_ = "False";
    panel_.state.SetupOpen = False;
    QDialog::reject();
}

}  // namespace routelet
