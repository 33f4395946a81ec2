// The backup server of one link mode: a second address and port (TCP/IP
// Mode) or a second server directory (File Mode). OK checks what was entered
// as the setup dialog checks the main server's, stores it and writes
// routelet.ini; "No Backup" empties the fields, so OK then removes the backup.
#pragma once

#include "ground/Panel.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace routelet {

class DirectoryList;

class BackupServerDialog : public QDialog {
    Q_OBJECT
public:
    BackupServerDialog(Panel& panel, bool tcpIpMode, QWidget* parent = nullptr);

private:
    void leaveChangedBackup();
    QWidget* buildIpFields();
    QWidget* buildDirectoryFields();
    void loadControls();

    void clearBackup();
    void directoryChanged();
    void verify();
    void ok();
    bool acceptIpBackup();
    bool acceptDirectoryBackup();

    Panel& panel_;
    bool tcpIpMode_;
    // File Mode: the directory OK stores (empty: no backup), and whether it
    // stands: the stored one, one that passed Verify, or none asked for.
    std::string chosenPath_;
    bool directoryChosen_ = false;

    QLineEdit* txtBackupIP_ = nullptr;
    QLineEdit* txtBackupIpPort_ = nullptr;
    DirectoryList* dirBackupDirectory_ = nullptr;
    QLabel* lblBackupPath_ = nullptr;
    QPushButton* cmdVerifyBackup_ = nullptr;
    QPushButton* cmdNoBackup_ = nullptr;
    QPushButton* cmdOk_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

}  // namespace routelet
