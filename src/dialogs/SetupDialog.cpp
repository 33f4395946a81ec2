#include "dialogs/SetupDialog.h"

#include "dialogs/AccessibleNames.h"
#include "dialogs/BackupServerDialog.h"
#include "dialogs/DialogSize.h"
#include "dialogs/DialogText.h"
#include "dialogs/DirectoryList.h"
#include "dialogs/HoverHelp.h"
#include "dialogs/KeyFilter.h"
#include "dialogs/PasswordBox.h"
#include "dialogs/ServerChecks.h"
#include "platform/WindowZOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace routelet {

namespace {

// Operator messages, exactly as shown.
const std::string InvalidDrive = "Invalid Drive";
const std::string DriveErrorText = "Drive Error!";


// Paths are kept in the file system's own 8-bit encoding, as the file readers
// hand them to the operating system.

std::string withoutTrailingSeparator(std::string path) {
    const char separator = QDir::separator().toLatin1();
    if (path.size() > 1 && path.back() == separator) path.pop_back();
    return path;
}

QLineEdit* makeTextBox(QWidget* parent, const char* name, const QString& tip) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    return box;
}

// Wide enough for the longest text the box takes, whatever the scale: a
// layout short of room would otherwise squeeze the boxes first.
void fitTextBox(QLineEdit* box, const QString& longest) {
    const QFontMetrics metrics(box->font());
    box->setMinimumWidth(metrics.horizontalAdvance(longest + QLatin1String("MM")));
}

QLineEdit* makeNumberBox(QWidget* parent, const char* name, const QString& tip) {
    QLineEdit* box = makeTextBox(parent, name, tip);
    KeyFilter::install(box);
    fitTextBox(box, QStringLiteral("0000000"));
    return box;
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(name);
    return label;
}

// Names each input after the label beside it, for assistive tools.
void nameInputsAfterLabels(QWidget* dialog) {
    const std::pair<const char*, const char*> labelled[] = {
        {"lblIP", "txtIP"},           {"lblIpPort", "txtIpPort"},       {"lblPassword", "txtPassword"},
        {"lblPollRate", "txtPollRate"}, {"lblIPTimeOut", "txtIPTimeOut"}, {"lblRefresh", "txtRefresh"},
        {"lblTimeOut", "txtTimeOut"}, {"lbDriveName", "drvDrive"},      {"lblDirName", "dirDirectory"},
        {"lblDestinationSelect", "cmboOutputSelect"}};
    for (const auto& [label, input] : labelled)
        nameAfterLabel(dialog->findChild<QLabel*>(label), dialog->findChild<QWidget*>(input));
}

}  // namespace

SetupDialog::SetupDialog(Panel& panel, QWidget* parent) : QDialog(parent), panel_(panel) {
    setObjectName("frmKVR3file");
    setWindowTitle("KVR-3 Routelet Setup");
    setModal(true);

    ChkHideInhibits_ = new QCheckBox("Hide &Inhibits", this);
    ChkHideInhibits_->setObjectName("ChkHideInhibits");
    ChkHideInhibits_->setToolTip("Check to hide inhibits in list of inputs");
    cmboOutputSelect_ = new QComboBox(this);
    cmboOutputSelect_->setObjectName("cmboOutputSelect");
    cmboOutputSelect_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    chkStayOnTop_ = new QCheckBox("Keep Control Panel On Top", this);
    chkStayOnTop_->setObjectName("chkStayOnTop");
    cmdVerifyServer_ = new QPushButton("&Verify Server Location", this);
    cmdVerifyServer_->setObjectName("cmdVerifyServer");
    cmdVerifyServer_->setToolTip("Verify server location");
    cmdVerifyServer_->setAutoDefault(false);
    cmdBackupServer_ = new QPushButton("&Backup Server...", this);
    cmdBackupServer_->setObjectName("cmdBackupServer");
    cmdBackupServer_->setToolTip("Backup server for the mode shown");
    cmdBackupServer_->setAutoDefault(false);
    cmdCancel_ = new QPushButton("&Cancel", this);
    cmdCancel_->setObjectName("cmdCancel");
    cmdCancel_->setToolTip("Abort any changes and exit");
    cmdCancel_->setAutoDefault(false);
    cmdOk_ = new QPushButton("&Ok", this);
    cmdOk_->setObjectName("cmdOk");
    cmdOk_->setToolTip("Accept current settings");
    cmdOk_->setDefault(true);

    // The two mode frames share one place; only the chosen mode's is shown.
    auto* modeFrames = new QGridLayout;
    frIPMode_ = buildIpFrame();
    frFileMode_ = buildFileFrame();
    modeFrames->addWidget(frIPMode_, 0, 0, Qt::AlignTop);
    modeFrames->addWidget(frFileMode_, 0, 0, Qt::AlignTop);

    auto* destination = new QHBoxLayout;
    destination->addWidget(makeLabel(this, "lblDestinationSelect", "Destination Under Control"));
    destination->addWidget(cmboOutputSelect_, 1);

    auto* options = new QHBoxLayout;
    options->addWidget(ChkHideInhibits_);
    options->addWidget(chkStayOnTop_);
    options->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdVerifyServer_);
    buttons->addWidget(cmdBackupServer_);
    buttons->addStretch();
    buttons->addWidget(cmdOk_);
    buttons->addWidget(cmdCancel_);

    auto* left = new QVBoxLayout;
    left->addWidget(buildModeSelect());
    left->addLayout(modeFrames);
    left->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(buildHelpFrame());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(destination);
    layout->addLayout(options);
    layout->addLayout(buttons);

    buildHelp();
    nameInputsAfterLabels(this);
    orderTabsAsShown();

    connect(optTCPIP_, &QRadioButton::toggled, this, [this](bool tcpIp) {
        showMode(tcpIp);
        if (tcpIp) listRunningDestinations();
    });
    connect(cmboOutputSelect_, &QComboBox::currentIndexChanged, this, &SetupDialog::destinationChosen);
    // Only the operator's own choice changes the destination under control.
    connect(cmboOutputSelect_, &QComboBox::activated, this, [this] { destinationChosen_ = true; });
    connect(drvDrive_, &QComboBox::currentIndexChanged, this, &SetupDialog::driveChosen);
    connect(dirDirectory_, &DirectoryList::pathChanged, this, &SetupDialog::directoryChanged);
    connect(cmdVerifyServer_, &QPushButton::clicked, this, &SetupDialog::verify);
    connect(cmdBackupServer_, &QPushButton::clicked, this, &SetupDialog::editBackupServer);
    connect(cmdOk_, &QPushButton::clicked, this, &SetupDialog::ok);
    connect(cmdCancel_, &QPushButton::clicked, this, &SetupDialog::reject);
}

// Tab moves through the controls as they stand on screen: the mode, the
// frame of the mode shown (the hidden one is skipped), the destination, the
// options, then the buttons from left to right.
void SetupDialog::orderTabsAsShown() {
    QWidget* const order[] = {optTCPIP_,        optFile_,        txtIP_,          txtIpPort_,         txtPassword_,
                              txtPollRate_,     txtIPTimeOut_,   drvDrive_,       dirDirectory_,      txtRefresh_,
                              txtTimeOut_,      cmboOutputSelect_, ChkHideInhibits_, chkStayOnTop_,   cmdVerifyServer_,
                              cmdBackupServer_, cmdOk_,          cmdCancel_};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

QGroupBox* SetupDialog::buildModeSelect() {
    auto* frame = new QGroupBox(this);
    frame->setObjectName("FrmSelect");
    optTCPIP_ = new QRadioButton("TCP/IP Mode", frame);
    optTCPIP_->setObjectName("optTCPIP");
    optFile_ = new QRadioButton("File Mode", frame);
    optFile_->setObjectName("optFile");
    optFile_->setChecked(true);
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(optTCPIP_);
    layout->addWidget(optFile_);
    layout->addStretch();
    return frame;
}

QGroupBox* SetupDialog::buildIpFrame() {
    auto* frame = new QGroupBox("TCP/IP Information", this);
    frame->setObjectName("frIPMode");
    txtIP_ = makeTextBox(frame, "txtIP", "TCP/IP Address Of TRQ Server Computer");
    KeyFilter::install(txtIP_, ".", 15);
    fitTextBox(txtIP_, QStringLiteral("255.255.255.255"));
    txtIpPort_ = makeNumberBox(frame, "txtIpPort", "IP Port used to by TRQ Server Module");
    txtPassword_ = makeTextBox(frame, "txtPassword", "Password to log into TRQ Server Module");
    MakePasswordBox(txtPassword_);
    fitTextBox(txtPassword_, QString(12, QChar(0x25CF)));
    txtPollRate_ = makeNumberBox(frame, "txtPollRate", PollRateToolTip);
    txtIPTimeOut_ = makeNumberBox(frame, "txtIPTimeOut", IpTimeOutToolTip);

    auto* grid = new QGridLayout(frame);
    int row = 0;
    auto addRow = [&](QLabel* label, QLineEdit* box) {
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row++, 1);
    };
    addRow(makeLabel(frame, "lblIP", "TRQ Server IP Address "), txtIP_);
    addRow(makeLabel(frame, "lblIpPort", "Trq Server IP Port"), txtIpPort_);
    addRow(makeLabel(frame, "lblPassword", "TRQ Server Password"), txtPassword_);
    addRow(makeLabel(frame, "lblPollRate", "Poll Rate"), txtPollRate_);
    addRow(makeLabel(frame, "lblIPTimeOut", "Time Out"), txtIPTimeOut_);
    return frame;
}

QGroupBox* SetupDialog::buildFileFrame() {
    auto* frame = new QGroupBox("File Information", this);
    frame->setObjectName("frFileMode");
    txtRefresh_ = makeNumberBox(frame, "txtRefresh", RefreshRateToolTip);
    txtTimeOut_ = makeNumberBox(frame, "txtTimeOut", FileTimeOutToolTip);

    auto* grid = new QGridLayout(frame);
    grid->addWidget(buildDirectorySelect(), 0, 0, 1, 2);
    grid->addWidget(makeLabel(frame, "lblRefresh", "Refresh Rate"), 1, 0);
    grid->addWidget(txtRefresh_, 1, 1);
    grid->addWidget(makeLabel(frame, "lblTimeOut", "Time Out"), 2, 0);
    grid->addWidget(txtTimeOut_, 2, 1);
    return frame;
}

QWidget* SetupDialog::buildDirectorySelect() {
    auto* frame = new QFrame;
    frame->setObjectName("frDirSelect");
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    frDirSelect_ = frame;

    drvDrive_ = new QComboBox(frame);
    drvDrive_->setObjectName("drvDrive");
    for (const QFileInfo& drive : QDir::drives())
        drvDrive_->addItem(QDir::toNativeSeparators(drive.absoluteFilePath()), drive.absoluteFilePath());
    dirDirectory_ = new DirectoryList(frame);
    dirDirectory_->setObjectName("dirDirectory");
    dirDirectory_->setMinimumHeight(160);

    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(makeLabel(frame, "lbDriveName", "Server Drive:"));
    layout->addWidget(drvDrive_);
    layout->addWidget(makeLabel(frame, "lblDirName", "Server Directory:"));
    layout->addWidget(dirDirectory_, 1);
    return frame;
}

QGroupBox* SetupDialog::buildHelpFrame() {
    auto* frame = new QGroupBox("Setup Help", this);
    frame->setObjectName("frmSetupHelp");
    lblHelp_ = new QLabel(toQt(SetupHelpInitialText), frame);
    lblHelp_->setObjectName("lblHelp");
    lblHelp_->setTextFormat(Qt::PlainText);
    lblHelp_->setWordWrap(true);
    lblHelp_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblHelp_->setMinimumWidth(220);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(lblHelp_);
    frame->setMaximumWidth(260);
    return frame;
}

// Every control of the dialog, with its help text where it has one.
void SetupDialog::buildHelp() {
    using T = SetupHelpTopic;
    const std::pair<const char*, std::optional<T>> controls[] = {
        {"FrmSelect", {}},           {"optTCPIP", T::TcpIpMode},         {"optFile", T::FileMode},
        {"frIPMode", {}},            {"txtPassword", T::Password},       {"lblPassword", T::Password},
        {"txtIpPort", T::IpPort},    {"lblIpPort", T::IpPort},           {"txtIP", T::IpAddress},
        {"lblIP", T::IpAddress},     {"txtPollRate", T::RefreshRate},    {"lblPollRate", T::RefreshRate},
        {"txtIPTimeOut", T::TimeOut}, {"lblIPTimeOut", T::TimeOut},      {"frFileMode", {}},
        {"txtRefresh", T::RefreshRate}, {"lblRefresh", T::RefreshRate},  {"txtTimeOut", T::TimeOut},
        {"lblTimeOut", T::TimeOut},  {"frDirSelect", T::DirectorySelect}, {"drvDrive", {}},
        {"dirDirectory", {}},        {"lbDriveName", {}},                {"lblDirName", {}},
        {"ChkHideInhibits", T::HideInhibits}, {"cmboOutputSelect", {}},  {"lblDestinationSelect", {}},
        {"chkStayOnTop", T::StayOnTop}, {"cmdVerifyServer", {}},         {"cmdBackupServer", {}},  {"cmdCancel", T::Cancel},
        {"cmdOk", T::Ok},            {"frmSetupHelp", {}},               {"lblHelp", {}},
    };
    help_ = new HoverHelp(lblHelp_, [this] { return optTCPIP_->isChecked(); }, this);
    for (const auto& [name, topic] : controls)
        if (auto* control = findChild<QWidget*>(QLatin1String(name))) help_->addControl(control, topic);
    help_->start();
}

void SetupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activate();
}

// --- activation ---

void SetupDialog::activate() {
    PanelState& s = panel_.state;
    s.SetupOpen = True;
    if (tag_ != "Initial") return;  // back from another window: keep what the operator typed

    s.SetupOutput = s.DestIndex;
    pendingTcpBackup_.reset();
    pendingFileBackup_.reset();
    showSavedDirectory();
    listCurrentDestinations();
    loadControls();
    const bool tcpIp = isTrue(s.TcpIpMode);
    (tcpIp ? optTCPIP_ : optFile_)->setChecked(true);
    showMode(tcpIp);
    // The focus starts in the frame of the mode shown, on its first field:
    // an arrow key pressed at once changes neither the destination under
    // control nor the mode.
    (tcpIp ? static_cast<QWidget*>(txtIP_) : dirDirectory_)->setFocus(Qt::OtherFocusReason);
    tag_.clear();
}

// The directory list goes to ServerPath; a directory that cannot be shown
// falls back once to the program's directory. Only the list falls back: the
// configured directory stays, so the panel finds its share again when it
// returns, and only OK stores another one.
void SetupDialog::showSavedDirectory() {
    const PanelState& s = panel_.state;
    const QString appDir = pathToQt(withoutTrailingSeparator(s.AppDir));
    if (s.ServerPath.empty()) {
        if (dirDirectory_->path().isEmpty() && !dirDirectory_->setPath(appDir)) dirDirectory_->setPath(QDir::currentPath());
        return;
    }
    if (dirDirectory_->setPath(pathToQt(s.ServerPath))) return;
    panel_.view.messageBox(InvalidDrive, "Drive Error", MsgIcon::None);
    if (!dirDirectory_->setPath(appDir) && dirDirectory_->path().isEmpty()) dirDirectory_->setPath(QDir::currentPath());
}

void SetupDialog::loadControls() {
    const PanelState& s = panel_.state;
    chkStayOnTop_->setChecked(s.StayOnTop == ZOrderTopMost);
    ChkHideInhibits_->setChecked(isTrue(s.HideInhibits));
    txtRefresh_->setText(QString::number(s.RefreshRate));
    txtTimeOut_->setText(QString::number(s.TimeOut));
    txtPollRate_->setText(QString::number(s.IpPollPeriod));
    txtIPTimeOut_->setText(QString::number(s.IpTimeOut));
    txtIpPort_->setText(QString::number(s.IpPort));
    txtIP_->setText(toQt(s.IpAddress));
    txtPassword_->setText(toQt(s.IpPassword));
}

// What the chosen mode shows and enables. In File Mode the destination, the
// options and OK wait for a verified server directory.
void SetupDialog::showMode(bool tcpIp) {
    frIPMode_->setVisible(tcpIp);
    frFileMode_->setVisible(!tcpIp);
    ShrinkToContent(this);  // the two frames differ much in height
    cmboOutputSelect_->setEnabled(tcpIp);
    cmdVerifyServer_->setEnabled(!tcpIp);
    ChkHideInhibits_->setEnabled(tcpIp);
    chkStayOnTop_->setEnabled(tcpIp);
    cmdOk_->setEnabled(tcpIp);
}

// --- destination list ---

void SetupDialog::setDestinations(std::vector<DestinationEntry> entries) {
    destinations_ = std::move(entries);
    {
        const QSignalBlocker quiet(cmboOutputSelect_);
        cmboOutputSelect_->clear();
        for (const DestinationEntry& e : destinations_) cmboOutputSelect_->addItem(toQt(e.text));
        cmboOutputSelect_->setCurrentIndex(EntryForSetupOutput(destinations_, panel_.state.SetupOutput));
    }
    destinationChosen(cmboOutputSelect_->currentIndex());
}

// The destinations of the tables the panel runs on, with the destination
// under control selected; nothing is chosen until the operator chooses. While
// the panel controls no destination no entry is selected: OK without a
// choice keeps it controlling none.
void SetupDialog::listCurrentDestinations() {
    PanelState& s = panel_.state;
    setDestinations(ActivationDestinations(s));
    selectDestination(s.OutputChannel);
    if (s.NoControlledDestination && !destinations_.empty() && destinations_.front().isDestination())
        cmboOutputSelect_->setCurrentIndex(-1);
    listDescribesOtherTables_ = false;
    destinationChosen_ = false;
}

// Selects the entry of that destination number, when the list has one.
void SetupDialog::selectDestination(std::int32_t number) {
    for (std::size_t k = 0; k < destinations_.size(); ++k) {
        if (!destinations_[k].isDestination() || destinations_[k].number != number) continue;
        cmboOutputSelect_->setCurrentIndex(static_cast<int>(k));
        return;
    }
}

// Back in TCP/IP Mode after Verify read a directory: OK will use the running
// tables, so the list shows them again. The destination chosen from the
// directory stays chosen when the running tables have it too.
void SetupDialog::listRunningDestinations() {
    if (!listDescribesOtherTables_) return;
    const DestinationEntry* chosen = destinationChosen_ ? chosenEntry() : nullptr;
    const std::optional<std::int32_t> chosenNumber =
        chosen && chosen->isDestination() ? std::optional<std::int32_t>(chosen->number) : std::nullopt;
    listCurrentDestinations();
    if (!chosenNumber) return;
    const auto entry = std::find_if(destinations_.begin(), destinations_.end(), [&](const DestinationEntry& e) {
        return e.isDestination() && e.number == *chosenNumber;
    });
    if (entry == destinations_.end()) return;
    cmboOutputSelect_->setCurrentIndex(static_cast<int>(entry - destinations_.begin()));
    destinationChosen_ = true;
}

void SetupDialog::destinationChosen(int entry) {
    if (entry < 0 || entry >= static_cast<int>(destinations_.size())) return;
    const DestinationEntry& e = destinations_[static_cast<std::size_t>(entry)];
    panel_.state.SetupOutput = e.isDestination() ? e.position : 0;
}

// --- drive and directory ---

void SetupDialog::driveChosen(int index) {
    if (index < 0) return;
    if (dirDirectory_->setPath(drvDrive_->itemData(index).toString())) return;
    panel_.view.messageBox(DriveErrorText, "Error", MsgIcon::Exclamation);
    showDriveOfDirectory();
}

void SetupDialog::directoryChanged() {
    showDriveOfDirectory();
    cmboOutputSelect_->setEnabled(false);
    cmdOk_->setEnabled(false);
    chkStayOnTop_->setEnabled(false);
}

void SetupDialog::showDriveOfDirectory() {
    const QString path = dirDirectory_->path();
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < drvDrive_->count(); ++i) {
        const QString drive = drvDrive_->itemData(i).toString();
        if (path.startsWith(drive, Qt::CaseInsensitive) && drive.size() > bestLength) {
            best = i;
            bestLength = drive.size();
        }
    }
    const QSignalBlocker quiet(drvDrive_);
    drvDrive_->setCurrentIndex(best);
}

std::string SetupDialog::chosenServerPath() const {
    return ServerPathOf(*dirDirectory_);
}

// --- Backup server of the mode shown ---
// The backup dialog gathers; what it gathered takes effect with setup's OK,
// so Cancel leaves the backup as it was.

void SetupDialog::editBackupServer() {
    const bool tcpIp = optTCPIP_->isChecked();
    std::optional<BackupInput>& pending = tcpIp ? pendingTcpBackup_ : pendingFileBackup_;
    const MainServerEntered main{fromQt(txtIP_->text()), fromQt(txtIpPort_->text()), chosenServerPath()};
    BackupServerDialog dialog(panel_, tcpIp, main, pending, this);
    if (dialog.exec() == QDialog::Accepted) pending = dialog.gathered();
}

// --- Verify Server Location ---

void SetupDialog::verify() {
    auto entries = VerifyServerLocation(panel_, chosenServerPath());
    if (!entries) return;
    setDestinations(std::move(*entries));
    // The list shows the directory's destinations, not the running tables',
    // and its selection is the destination OK puts under control.
    listDescribesOtherTables_ = true;
    destinationChosen_ = true;
    cmdOk_->setEnabled(true);
    cmboOutputSelect_->setEnabled(true);
    ChkHideInhibits_->setEnabled(true);
    chkStayOnTop_->setEnabled(true);
}

// --- OK ---

SetupInput SetupDialog::gathered() const {
    SetupInput in;
    in.tcpIpMode = optTCPIP_->isChecked();
    in.ipAddress = fromQt(txtIP_->text());
    in.ipPort = fromQt(txtIpPort_->text());
    in.ipPassword = fromQt(txtPassword_->text());
    in.pollPeriod = fromQt(txtPollRate_->text());
    in.refreshRate = fromQt(txtRefresh_->text());
    in.timeOut = fromQt(txtTimeOut_->text());
    in.ipTimeOut = fromQt(txtIPTimeOut_->text());
    if (!in.tcpIpMode) in.serverPath = chosenServerPath();
    if (const DestinationEntry* chosen = chosenEntry(); destinationChosen_ && chosen && chosen->isDestination())
        in.destination = chosen->number;
    in.hideInhibits = ChkHideInhibits_->isChecked();
    in.stayOnTop = chkStayOnTop_->isChecked();
    in.tcpBackup = pendingTcpBackup_;
    in.fileBackup = pendingFileBackup_;
    return in;
}

void SetupDialog::ok() {
    const SetupOutcome outcome = ApplySetup(panel_, gathered());
    if (outcome.ipAddress) txtIP_->setText(toQt(*outcome.ipAddress));
    if (!outcome.accepted) {
        showRefused(outcome.refused);
        return;
    }
    pendingTcpBackup_.reset();
    pendingFileBackup_.reset();
    accept();
    // Window flags change while hidden: changing them on a shown dialog would
    // hide it and end its modal loop early.
    platform::setZOrder(this, panel_.state.StayOnTop);
}

// The field to correct gets the focus. A refused address is replaced by the
// one stored; a destination that is no longer offered brings the list of the
// current tables back.
void SetupDialog::showRefused(SetupField field) {
    QLineEdit* box = nullptr;
    switch (field) {
    case SetupField::IpAddress:
        txtIP_->setText(toQt(panel_.state.IpAddress));
        box = txtIP_;
        break;
    case SetupField::IpPort: box = txtIpPort_; break;
    case SetupField::IpPassword: box = txtPassword_; break;
    case SetupField::PollPeriod: box = txtPollRate_; break;
    case SetupField::RefreshRate: box = txtRefresh_; break;
    case SetupField::TimeOut: box = txtTimeOut_; break;
    case SetupField::IpTimeOut: box = txtIPTimeOut_; break;
    case SetupField::Destination:
        listCurrentDestinations();
        cmboOutputSelect_->setFocus();
        return;
    case SetupField::ServerDirectory:
    case SetupField::Backup:
    case SetupField::None: return;
    }
    if (!box->isVisible()) return;  // a field of the mode not shown keeps the focus where it is
    box->setFocus();
    box->selectAll();
}

const DestinationEntry* SetupDialog::chosenEntry() const {
    const int entry = cmboOutputSelect_->currentIndex();
    if (entry < 0 || entry >= static_cast<int>(destinations_.size())) return nullptr;
    return &destinations_[static_cast<std::size_t>(entry)];
}

// --- Cancel ---
// Nothing to restore: the settings change only on OK, and the next showing
// loads the controls from the panel state again. Backups entered since the
// dialog opened are dropped with it.
void SetupDialog::reject() {
    tag_ = "False";
    pendingTcpBackup_.reset();
    pendingFileBackup_.reset();
    panel_.state.SetupOpen = False;
    QDialog::reject();
}

}  // namespace routelet
