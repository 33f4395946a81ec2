/*
 * Builds the backup-server dialog with one of two field sets, chosen once by the mode: an address
 * and port for TCP/IP Mode, or a directory list with a Verify button for File Mode. loadControls
 * fills the fields from the earlier entry of this session when there is one, else from the panel
 * state. In File Mode, chosenPath_ and directoryChosen_ decide whether OK is enabled: moving in
 * the list clears the flag, and Verify, No Backup and the first load set it. OK builds a
 * BackupInput and passes it, with the main server entered, to CheckBackupServer. On refusal the
 * focus goes to the field named; on acceptance the input is kept in gathered_ and the dialog
 * closes.
 */
#include "dialogs/BackupServerDialog.h"

#include "dialogs/AccessibleNames.h"
#include "dialogs/DialogText.h"
#include "dialogs/DirectoryList.h"
#include "dialogs/KeyFilter.h"
#include "dialogs/ServerChecks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace routelet {

namespace {

// Only shown in the path label; chosenPath_ stays empty for no backup.
const QString NoBackupShown = QStringLiteral("None");

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

// With auto-default off, a focused button does not take Enter for itself, so Enter still presses
// the dialog's default button, OK.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& tip) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// main_ is kept only to be handed to CheckBackupServer in ok, which compares the backup with it.
BackupServerDialog::BackupServerDialog(Panel& panel, bool tcpIpMode, MainServerEntered main,
                                       std::optional<BackupInput> entered, QWidget* parent)
    : QDialog(parent), panel_(panel), tcpIpMode_(tcpIpMode), main_(std::move(main)), entered_(std::move(entered)) {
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
    // Only one builder runs, so the other mode's widget pointers stay null; loadControls,
    // clearBackup and ok test the mode or the pointer before using them.
    layout->addWidget(tcpIpMode ? buildIpFields() : buildDirectoryFields(), 1);
    layout->addLayout(buttons);

    connect(cmdNoBackup_, &QPushButton::clicked, this, &BackupServerDialog::clearBackup);
    connect(cmdOk_, &QPushButton::clicked, this, &BackupServerDialog::ok);
    connect(cmdCancel_, &QPushButton::clicked, this, &BackupServerDialog::reject);
    // Runs last because it fills fields and enables OK, which must exist by then.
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
    // Left empty here; loadDirectory writes the stored path or "None".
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
    // Any move in the list voids the choice until Verify passes again.
    connect(dirBackupDirectory_, &DirectoryList::pathChanged, this, &BackupServerDialog::directoryChanged);
    connect(cmdVerifyBackup_, &QPushButton::clicked, this, &BackupServerDialog::verify);
    return fields;
}

// A backup entered earlier in this setup session wins over the one in the panel state, so
// reopening the dialog shows what was typed last.
void BackupServerDialog::loadControls() {
    const PanelState& s = panel_.state;
    if (tcpIpMode_) {
        txtBackupIP_->setText(toQt(entered_ ? entered_->ipAddress : s.BackupIpAddress));
        // The entered port is the text as typed; the stored port is a number and is formatted.
        txtBackupIpPort_->setText(entered_ ? toQt(entered_->ipPort) : QString::number(s.BackupIpPort));
        return;
    }
    loadDirectory(entered_ ? entered_->serverPath : s.BackupServerPath);
}

void BackupServerDialog::loadDirectory(const std::string& backupPath) {
    const PanelState& s = panel_.state;
    lblBackupPath_->setText(backupPath.empty() ? NoBackupShown : pathToQt(backupPath));
    // The list opens at the backup directory, else at the main server's, else at the program's.
    // For example, with no backup and ServerPath set, it starts in the main server directory.
    const std::string start = !backupPath.empty() ? backupPath : !s.ServerPath.empty() ? s.ServerPath : s.AppDir;
    // If the start is not a readable directory, the program directory is tried; the result of that
    // second try is not checked.
    if (!dirBackupDirectory_->setPath(pathToQt(start))) dirBackupDirectory_->setPath(pathToQt(s.AppDir));
    // What is set stands until another directory is chosen.
    chosenPath_ = backupPath;
    // Set after setPath, because setPath emits pathChanged when it moves, and directoryChanged
    // would then leave OK disabled.
    directoryChosen_ = true;
    cmdOk_->setEnabled(true);
}

// In TCP/IP Mode only the address is cleared; an empty address asks for no backup, so the port is
// left as it was.
void BackupServerDialog::clearBackup() {
    if (tcpIpMode_) {
        txtBackupIP_->clear();
        return;
    }
    // Empty path with the flag set: OK is enabled and asks for no backup, even after the operator
    // browsed elsewhere.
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

// On a failed check nothing changes: chosenPath_ keeps its earlier value, and OK stays disabled if
// the list was moved.
void BackupServerDialog::verify() {
    const std::string candidate = ServerPathOf(*dirBackupDirectory_);
    if (!VerifyBackupLocation(panel_, candidate)) return;
    chosenPath_ = candidate;
    directoryChosen_ = true;
    lblBackupPath_->setText(pathToQt(candidate));
    cmdOk_->setEnabled(true);
}

void BackupServerDialog::ok() {
    // Guards calls that do not come through the disabled button.
    if (!tcpIpMode_ && !directoryChosen_) return;  // OK is disabled then
    // The fields of the other mode do not exist, so they give empty text; chosenPath_ is empty in
    // TCP/IP Mode.
    const BackupInput in{tcpIpMode_, fromQt(txtBackupIP_ ? txtBackupIP_->text() : QString()),
                         fromQt(txtBackupIpPort_ ? txtBackupIpPort_->text() : QString()), chosenPath_};
    const BackupOutcome outcome = CheckBackupServer(panel_, in, main_);
    if (!outcome.accepted) {
        // Only the two TCP/IP fields can take focus; any other refusal just keeps the dialog open.
        if (outcome.refused == BackupField::IpAddress) {
            txtBackupIP_->setFocus();
            txtBackupIP_->selectAll();
        } else if (outcome.refused == BackupField::IpPort) {
            txtBackupIpPort_->setFocus();
            txtBackupIpPort_->selectAll();
        }
        return;
    }
    gathered_ = in;
    // When the check returns an address, that one is kept and shown instead of the typed text.
    if (tcpIpMode_ && !outcome.ipAddress.empty()) {
        gathered_.ipAddress = outcome.ipAddress;
        txtBackupIP_->setText(toQt(outcome.ipAddress));
    }
    accept();
}

}  // namespace routelet
