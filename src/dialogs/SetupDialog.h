// frmKVR3file: the setup dialog. Callers set the tag "Initial" before showing
// it so that activation loads the controls from the panel state; the dialog
// keeps no settings of its own and stores them in the panel state on OK.
#pragma once

#include "ground/Panel.h"
#include "operations/SetupApply.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace routelet {

class DirectoryList;
class HoverHelp;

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
    QGroupBox* buildModeSelect();
    QGroupBox* buildIpFrame();
    QGroupBox* buildFileFrame();
    QWidget* buildDirectorySelect();
    QGroupBox* buildHelpFrame();
    void buildHelp();
    void orderTabsAsShown();

    // activation
    void activate();
    void showSavedDirectory();
    void loadControls();
    void showMode(bool tcpIp);

    // destination list
    void setDestinations(std::vector<DestinationEntry> entries);
    void listCurrentDestinations();
    void selectDestination(std::int32_t number);
    void listRunningDestinations();
    void destinationChosen(int entry);
    const DestinationEntry* chosenEntry() const;  // null for an empty list

    // drive and directory
    void driveChosen(int index);
    void directoryChanged();
    void showDriveOfDirectory();
    std::string chosenServerPath() const;

    void verify();
    void editBackupServer();

    // OK: what the operator entered goes to ApplySetup; the dialog shows the outcome.
    SetupInput gathered() const;
    void ok();
    void showRefused(SetupField field);

    Panel& panel_;
    std::string tag_;
    std::vector<DestinationEntry> destinations_;
    // The list shows a verified directory's destinations, not the tables
    // the panel runs on.
    bool listDescribesOtherTables_ = false;
    // The selected entry is the operator's choice (or Verify's proposal),
    // not only the destination already under control.
    bool destinationChosen_ = false;
    // Backups entered with "Backup Server..."; OK applies them.
    std::optional<BackupInput> pendingTcpBackup_;
    std::optional<BackupInput> pendingFileBackup_;

    QRadioButton* optTCPIP_ = nullptr;
    QRadioButton* optFile_ = nullptr;
    QGroupBox* frIPMode_ = nullptr;
    QGroupBox* frFileMode_ = nullptr;
    QLineEdit* txtPassword_ = nullptr;
    QLineEdit* txtIpPort_ = nullptr;
    QLineEdit* txtIP_ = nullptr;
    QLineEdit* txtPollRate_ = nullptr;
    QLineEdit* txtIPTimeOut_ = nullptr;
    QLineEdit* txtRefresh_ = nullptr;
    QLineEdit* txtTimeOut_ = nullptr;
    QWidget* frDirSelect_ = nullptr;
    QComboBox* drvDrive_ = nullptr;
    DirectoryList* dirDirectory_ = nullptr;
    QCheckBox* ChkHideInhibits_ = nullptr;
    QComboBox* cmboOutputSelect_ = nullptr;
    QCheckBox* chkStayOnTop_ = nullptr;
    QPushButton* cmdVerifyServer_ = nullptr;
    QPushButton* cmdBackupServer_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdOk_ = nullptr;
    QLabel* lblHelp_ = nullptr;
    HoverHelp* help_ = nullptr;
};

}  // namespace routelet
