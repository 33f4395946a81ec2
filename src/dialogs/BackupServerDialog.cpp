#include "dialogs/BackupServerDialog.h"

#include "dialogs/AccessibleNames.h"
#include "dialogs/DialogText.h"
#include "dialogs/DirectoryList.h"
#include "dialogs/KeyFilter.h"
#include "dialogs/ServerChecks.h"
#include "files/NdfTables.h"
#include "files/ProgramSettings.h"
#include "ground/Failover.h"
#include "link/Connection.h"
#include "operations/RefreshCycle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace routelet {

namespace {

const std::string BackupVerified = "TRQ Gridhost location has been verified.";
const std::string SettingsNotWritten = "Error Writing routelet.ini File";
const QString NoBackupShown = QStringLiteral("None");

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& tip) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

// Whether the server's names can be read from the directory, without
// touching the tables the panel runs on.
bool holdsServerNames(const std::string& path) {
    PanelState probe;
    probe.ServerPath = path;
    try {
        return ndf::LoadNames(probe, ndf::Reread::Always) == ndf::Load::Read;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

BackupServerDialog::BackupServerDialog(Panel& panel, bool tcpIpMode, QWidget* parent)
    : QDialog(parent), panel_(panel), tcpIpMode_(tcpIpMode) {
    setObjectName("frmBackupServer");
    setWindowTitle(tcpIpMode ? "Backup Server for TCP/IP Mode" : "Backup Server for File Mode");
    setModal(true);

    cmdNoBackup_ = makeButton(this, "cmdNoBackup", "&No Backup", "Use no backup server");
    cmdOk_ = makeButton(this, "cmdOk", "&Ok", "Accept the backup server");
    cmdOk_->setDefault(true);
    cmdCancel_ = makeButton(this, "cmdCancel", "&Cancel", "Abort any changes and exit");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdNoBackup_);
    buttons->addStretch();
    buttons->addWidget(cmdOk_);
    buttons->addWidget(cmdCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tcpIpMode ? buildIpFields() : buildDirectoryFields(), 1);
    layout->addLayout(buttons);

    connect(cmdNoBackup_, &QPushButton::clicked, this, &BackupServerDialog::clearBackup);
    connect(cmdOk_, &QPushButton::clicked, this, &BackupServerDialog::ok);
    connect(cmdCancel_, &QPushButton::clicked, this, &BackupServerDialog::reject);
    loadControls();
}

QWidget* BackupServerDialog::buildIpFields() {
    auto* fields = new QWidget(this);
    auto* grid = new QGridLayout(fields);
    txtBackupIP_ = new QLineEdit(fields);
    txtBackupIP_->setObjectName("txtBackupIP");
    txtBackupIP_->setToolTip("TCP/IP Address of the backup server computer; empty for none");
    KeyFilter::install(txtBackupIP_, ".", 15);
    txtBackupIpPort_ = new QLineEdit(fields);
    txtBackupIpPort_->setObjectName("txtBackupIpPort");
    txtBackupIpPort_->setToolTip("IP Port of the backup server module");
    KeyFilter::install(txtBackupIpPort_);
    QLabel* address = makeLabel(fields, "lblBackupIP", "Backup Server IP Address");
    QLabel* port = makeLabel(fields, "lblBackupIpPort", "Backup Server IP Port");
    nameAfterLabel(address, txtBackupIP_);
    nameAfterLabel(port, txtBackupIpPort_);
    grid->addWidget(address, 0, 0);
    grid->addWidget(txtBackupIP_, 0, 1);
    grid->addWidget(port, 1, 0);
    grid->addWidget(txtBackupIpPort_, 1, 1);
    return fields;
}

QWidget* BackupServerDialog::buildDirectoryFields() {
    auto* fields = new QWidget(this);
    auto* grid = new QGridLayout(fields);
    QLabel* current = makeLabel(fields, "lblBackupPathCaption", "Backup Server Directory:");
    lblBackupPath_ = makeLabel(fields, "lblBackupPath", QString());
    lblBackupPath_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    nameAfterLabel(current, lblBackupPath_);
    dirBackupDirectory_ = new DirectoryList(fields);
    dirBackupDirectory_->setObjectName("dirBackupDirectory");
    QLabel* choose = makeLabel(fields, "lblBackupDirectory", "Choose Directory:");
    nameAfterLabel(choose, dirBackupDirectory_);
    cmdVerifyBackup_ = makeButton(fields, "cmdVerifyBackup", "&Verify Backup Location", "Verify backup server location");
    grid->addWidget(current, 0, 0);
    grid->addWidget(lblBackupPath_, 0, 1);
    grid->addWidget(choose, 1, 0, 1, 2);
    grid->addWidget(dirBackupDirectory_, 2, 0, 1, 2);
    grid->addWidget(cmdVerifyBackup_, 3, 0, 1, 2, Qt::AlignLeft);
    connect(dirBackupDirectory_, &DirectoryList::pathChanged, this, &BackupServerDialog::directoryChanged);
    connect(cmdVerifyBackup_, &QPushButton::clicked, this, &BackupServerDialog::verify);
    return fields;
}

void BackupServerDialog::loadControls() {
    const PanelState& s = panel_.state;
    if (tcpIpMode_) {
        txtBackupIP_->setText(toQt(s.BackupIpAddress));
        txtBackupIpPort_->setText(QString::number(s.BackupIpPort));
        return;
    }
    lblBackupPath_->setText(s.BackupServerPath.empty() ? NoBackupShown : pathToQt(s.BackupServerPath));
    const std::string start = !s.BackupServerPath.empty() ? s.BackupServerPath : !s.ServerPath.empty() ? s.ServerPath : s.AppDir;
    if (!dirBackupDirectory_->setPath(pathToQt(start))) dirBackupDirectory_->setPath(pathToQt(s.AppDir));
    // What is stored stands until another directory is chosen.
    chosenPath_ = s.BackupServerPath;
    directoryChosen_ = true;
    cmdOk_->setEnabled(true);
}

void BackupServerDialog::clearBackup() {
    if (tcpIpMode_) {
        txtBackupIP_->clear();
        return;
    }
    chosenPath_.clear();
    directoryChosen_ = true;
    lblBackupPath_->setText(NoBackupShown);
    cmdOk_->setEnabled(true);
}

// As in setup: another directory must pass Verify before OK takes it.
void BackupServerDialog::directoryChanged() {
    directoryChosen_ = false;
    cmdOk_->setEnabled(false);
}

void BackupServerDialog::verify() {
    const std::string candidate = ServerPathOf(*dirBackupDirectory_);
    if (!holdsServerNames(candidate)) {
        panel_.view.messageBox(AlphaFileNotFound, "Error Reading File", MsgIcon::Critical);
        return;
    }
    chosenPath_ = candidate;
    directoryChosen_ = true;
    lblBackupPath_->setText(pathToQt(candidate));
    panel_.view.messageBox(BackupVerified, "Server Location Verified", MsgIcon::Exclamation);
    cmdOk_->setEnabled(true);
}

bool BackupServerDialog::acceptIpBackup() {
    PanelState& s = panel_.state;
    if (txtBackupIP_->text().trimmed().isEmpty()) {
        s.BackupIpAddress.clear();
        return true;
    }
    const auto address = CheckedIpAddress(txtBackupIP_, s.BackupIpAddress, panel_.view);
    if (!address) return false;
    const auto port = CheckedIpPort(txtBackupIpPort_, panel_.view);
    if (!port) return false;
    s.BackupIpAddress = *address;
    s.BackupIpPort = *port;
    return true;
}

bool BackupServerDialog::acceptDirectoryBackup() {
    if (!directoryChosen_) return false;  // OK is disabled then
    if (!AcceptStorablePath(chosenPath_, panel_.view)) return false;
    panel_.state.BackupServerPath = chosenPath_;
    return true;
}

void BackupServerDialog::ok() {
    PanelState& s = panel_.state;
    // What a failed save puts back, so that Cancel after it changes nothing.
    const std::string address = s.BackupIpAddress;
    const std::int32_t port = s.BackupIpPort;
    const std::string path = s.BackupServerPath;
    const bool accepted = tcpIpMode_ ? acceptIpBackup() : acceptDirectoryBackup();
    if (!accepted) return;
    if (!WriteBackupSettings(s)) {
        s.BackupIpAddress = address;
        s.BackupIpPort = port;
        s.BackupServerPath = path;
        panel_.view.messageBox(SettingsNotWritten, "Error Writing File", MsgIcon::Critical);
        return;
    }
    const bool backupChanged = tcpIpMode_ ? (address != s.BackupIpAddress || port != s.BackupIpPort) : path != s.BackupServerPath;
    if (backupChanged) leaveChangedBackup();
    accept();
}

// The panel must not go on with a backup that is no longer the one set: it
// starts again from the main server, as File > Connect does.
void BackupServerDialog::leaveChangedBackup() {
    PanelState& s = panel_.state;
    if (s.ActiveServer != ServerRole::Backup || isTrue(s.TcpIpMode) != tcpIpMode_) return;
    if (tcpIpMode_) {
        DisconnectFromServer(panel_);
        ConnectToMainServer(panel_);
    } else {
        ReturnToMainDirectory(panel_);
    }
}

}  // namespace routelet
