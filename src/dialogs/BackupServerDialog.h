// The backup server of one link mode: a second address and port (TCP/IP
// Mode) or a second server directory (File Mode). OK checks what was entered
// as the setup dialog checks the main server's (and that it is not the main
// server itself) and hands it back through gathered(); the setup dialog puts
// it into effect with its own OK. "No Backup" empties the fields, so OK then
// asks for no backup.
#pragma once

#include "ground/Panel.h"
#include "operations/BackupApply.h"

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace routelet {

class DirectoryList;

class BackupServerDialog : public QDialog {
    Q_OBJECT
public:
    // The fields start from `entered` when the operator already entered a
    // backup in this setup session, else from the backup in effect.
    BackupServerDialog(Panel& panel, bool tcpIpMode, MainServerEntered main = {},
                       std::optional<BackupInput> entered = std::nullopt, QWidget* parent = nullptr);

    // What OK accepted.
    const BackupInput& gathered() const { return gathered_; }

private:
    QWidget* buildIpFields();
    QWidget* buildDirectoryFields();
    void loadControls();
    void loadDirectory(const std::string& backupPath);

    void clearBackup();
    void directoryChanged();
    void verify();
    void ok();

    Panel& panel_;
    bool tcpIpMode_;
    MainServerEntered main_;
    std::optional<BackupInput> entered_;
    BackupInput gathered_;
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
