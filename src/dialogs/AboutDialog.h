// frmKVR3about: the program's version and a summary of the settings in force
// (where the switcher is found, the destination controlled, the File-Mode
// timings). It only reads the panel state, afresh at every showing.
#pragma once

#include "ground/Panel.h"

#include <QDialog>

class QLabel;

namespace routelet {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(Panel& panel, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    Panel& panel_;
    QLabel* versionInfo_;
    QLabel* serverLocation_;
    QLabel* outputControlled_;
    QLabel* rate_;
    QLabel* timeOut_;
};

}  // namespace routelet
