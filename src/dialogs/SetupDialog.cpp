#include "dialogs/SetupDialog.h"

#include "operations/SalvoMode.h"

#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "dialogs/AccessibleNames.h"
#include "dialogs/BackupServerDialog.h"
#include "dialogs/DialogSize.h"
#include "dialogs/DialogText.h"
#include "dialogs/DirectoryList.h"
#include "dialogs/HoverHelp.h"
#include "dialogs/KeyFilter.h"
#include "dialogs/LeadingNumber.h"
#include "dialogs/PasswordBox.h"
#include "dialogs/ServerChecks.h"
#include "files/Config.h"
#include "files/NetworkFiles.h"
#include "ground/Failover.h"
#include "link/Connection.h"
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

#include <cmath>
#include <optional>
#include <utility>

namespace routelet {

namespace {

// Operator messages, exactly as shown.
const std::string InvalidDrive = "Invalid Drive";
const std::string DriveErrorText = "Drive Error!";
const std::string LocationVerified =
    "TRQ Gridhost location has been verified.\rYou may now select the Destination to be\r"
    "controlled and set the Stay on Top option";
const std::string Between1And3600 = "Please enter a value between 1 and 3600";
const std::string Between1And32500 = "Please enter a value between 1 and 32500";
const std::string ServerFilesUnreadable = "Error Reading Server Information Files";
const std::string IniNotWritten = "Error Writing Trqntpnl.ini File";
const std::string NoDestination =
    "There is no destination to control.\rPlease verify the server location or connect to a switcher that has "
    "destinations.";

const QString OddNumberTip = QStringLiteral("IP Port used to by TRQ Server Module");


// Paths are kept in the file system's own 8-bit encoding, as the file readers
// hand them to the operating system.

std::string withoutTrailingSeparator(std::string path) {
    const char separator = QDir::separator().toLatin1();
    if (path.size() > 1 && path.back() == separator) path.pop_back();
    return path;
}

bool inFileMode(const PanelState& s) { return !isTrue(s.TcpIpMode); }

// A timing box's value: its leading number rounded halves to even, when that
// lies in 1..maximum.
std::optional<std::int32_t> wholeNumberIn(const QLineEdit* box, std::int32_t maximum) {
    const double rounded = std::nearbyint(LeadingNumber(fromQt(box->text())));  // ties to even
    if (!(rounded >= 1 && rounded <= maximum)) return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

QLineEdit* makeTextBox(QWidget* parent, const char* name, const QString& tip) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    return box;
}

QLineEdit* makeNumberBox(QWidget* parent, const char* name, const QString& tip) {
    QLineEdit* box = makeTextBox(parent, name, tip);
    KeyFilter::install(box);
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

// Restores a text field when the scope ends, however it ends.
template <typename Field>
class RestoreOnExit {
public:
    explicit RestoreOnExit(Field& field) : field_(field), saved_(field) {}
    ~RestoreOnExit() { field_ = std::move(saved_); }
    RestoreOnExit(const RestoreOnExit&) = delete;
    RestoreOnExit& operator=(const RestoreOnExit&) = delete;

private:
    Field& field_;
    Field saved_;
};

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

    connect(optTCPIP_, &QRadioButton::toggled, this, [this](bool tcpIp) {
        showMode(tcpIp);
        if (tcpIp) listRunningDestinations();
    });
    connect(cmboOutputSelect_, &QComboBox::currentIndexChanged, this, &SetupDialog::destinationChosen);
    connect(drvDrive_, &QComboBox::currentIndexChanged, this, &SetupDialog::driveChosen);
    connect(dirDirectory_, &DirectoryList::pathChanged, this, &SetupDialog::directoryChanged);
    connect(cmdVerifyServer_, &QPushButton::clicked, this, &SetupDialog::verify);
    connect(cmdBackupServer_, &QPushButton::clicked, this, &SetupDialog::editBackupServer);
    connect(cmdOk_, &QPushButton::clicked, this, &SetupDialog::ok);
    connect(cmdCancel_, &QPushButton::clicked, this, &SetupDialog::reject);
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
    txtIpPort_ = makeNumberBox(frame, "txtIpPort", "IP Port used to by TRQ Server Module");
    txtPassword_ = makeTextBox(frame, "txtPassword", "Password to log into TRQ Server Module");
    MakePasswordBox(txtPassword_);
    txtPollRate_ = makeNumberBox(frame, "txtPollRate", OddNumberTip);
    txtIPTimeOut_ = makeNumberBox(frame, "txtIPTimeOut", OddNumberTip);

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
    txtRefresh_ = makeNumberBox(frame, "txtRefresh", OddNumberTip);
    txtTimeOut_ = makeNumberBox(frame, "txtTimeOut", OddNumberTip);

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
    showSavedDirectory();
    setDestinations(ActivationDestinations(s));
    listDescribesOtherTables_ = false;
    loadControls();
    const bool tcpIp = isTrue(s.TcpIpMode);
    (tcpIp ? optTCPIP_ : optFile_)->setChecked(true);
    showMode(tcpIp);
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

// Back in TCP/IP Mode after Verify read a directory on a panel running over
// TCP/IP: OK will use the running tables, so the list shows them again. The
// destination chosen from the directory stays chosen when the running tables
// have it too.
void SetupDialog::listRunningDestinations() {
    if (!listDescribesOtherTables_) return;
    PanelState& s = panel_.state;
    const DestinationEntry* chosen = chosenEntry();
    const std::int32_t chosenNumber = chosen ? chosen->number : -1;
    s.SetupOutput = s.DestIndex;
    setDestinations(ActivationDestinations(s));
    listDescribesOtherTables_ = false;
    for (std::size_t k = 0; k < destinations_.size(); ++k) {
        if (!destinations_[k].isDestination() || destinations_[k].number != chosenNumber) continue;
        cmboOutputSelect_->setCurrentIndex(static_cast<int>(k));
        break;
    }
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

void SetupDialog::editBackupServer() {
    BackupServerDialog dialog(panel_, optTCPIP_->isChecked(), this);
    dialog.exec();
}

// --- Verify Server Location ---

void SetupDialog::verify() {
    PanelState& s = panel_.state;
    const std::string candidate = chosenServerPath();
    const bool namesCurrent = candidate == s.ServerPath && inFileMode(s) && isTrue(s.SwitcherLinkOk);
    // A panel running over TCP/IP keeps the server module's tables: the
    // directory's names serve only to list its destinations here, until OK
    // switches to File Mode and reads the files for real. (Taking them into
    // the running panel would put the file's numbers behind the module's
    // names, and a Take could route the wrong source.)
    const bool keepTcpIpTables = !inFileMode(s);
    std::optional<PanelState> running;
    if (keepTcpIpTables && !namesCurrent) running = s;
    auto restoreRunningTables = [&] {
        if (!running) return;
        s = std::move(*running);
        DrawMainWindow(panel_);
    };
    if (!namesCurrent) {
        bool read = false;
        {
            const RestoreOnExit keep(s.ServerPath);  // the panel keeps running on its own directory
            const RestoreOnExit keepActive(s.ActiveServer);
            s.ServerPath = candidate;
            s.ActiveServer = ServerRole::Main;
            read = ReadAlphaFile(panel_);
        }
        if (!read) {
            restoreRunningTables();
            s.AlphaFileTime.clear();  // the next refresh cycle reads the names again
            panel_.view.messageBox(AlphaFileNotFound, "Error Reading File", MsgIcon::Critical);
            return;
        }
    }
    setDestinations(VerifiedDestinations(s));
    listDescribesOtherTables_ = running.has_value();
    restoreRunningTables();
    panel_.view.messageBox(LocationVerified, "Server Location Verified", MsgIcon::Exclamation);
    cmdOk_->setEnabled(true);
    cmboOutputSelect_->setEnabled(true);
    ChkHideInhibits_->setEnabled(true);
    chkStayOnTop_->setEnabled(true);
}

// --- OK ---
// Each step stores what it accepted at once; a step that shows a message ends
// OK with the dialog open and the earlier steps' settings in effect.

void SetupDialog::ok() {
    // Checked first, so a refused password leaves every setting as it was.
    if (!AcceptStorablePassword(panel_.view, fromQt(txtPassword_->text()), PasswordKind::Ip)) {
        txtPassword_->setFocus();
        txtPassword_->selectAll();
        return;
    }
    if (optTCPIP_->isChecked()) {
        if (!acceptIpSettings()) return;
    } else {
        leaveIpMode();
    }
    if (!acceptTimings()) return;
    panel_.state.IpPassword = fromQt(txtPassword_->text());
    if (inFileMode(panel_.state) && !AcceptStorablePath(chosenServerPath(), panel_.view)) return;
    if (inFileMode(panel_.state) && !readChosenServerFiles()) return;
    if (!acceptDestination()) return;
    showControlledDestination();
    acceptOptions();
    if (!WriteIniFile(panel_.state)) {
        panel_.view.messageBox(IniNotWritten, "Error Writing File", MsgIcon::Critical);
        return;
    }
    programMainTimer();
    panel_.state.SetupOpen = False;
    accept();
    // Window flags change while hidden: changing them on a shown dialog would
    // hide it and end its modal loop early.
    platform::setZOrder(this, panel_.state.StayOnTop);
    panel_.view.setZOrder(panel_.state.StayOnTop);
}

// Address, port and mode; the link is made again only when one of them changed.
bool SetupDialog::acceptIpSettings() {
    PanelState& s = panel_.state;
    PanelView& v = panel_.view;

    const auto checkedAddress = CheckedIpAddress(txtIP_, s.IpAddress, v);
    if (!checkedAddress) return false;
    const std::string& address = *checkedAddress;
    const auto port = CheckedIpPort(txtIpPort_, v);
    if (!port) return false;

    bool linkChanged = false;
    const std::int32_t wholePort = *port;
    if (wholePort != s.IpPort) {
        s.IpPort = wholePort;
        DisconnectFromServer(panel_);
        linkChanged = true;
    }
    if (address != s.IpAddress) {
        s.IpAddress = address;
        DisconnectFromServer(panel_);
        linkChanged = true;
    }
    if (inFileMode(s)) {
        s.TcpIpMode = True;
        DisconnectFromServer(panel_);
        linkChanged = true;
        s.LinkShown = LinkReport::NotConnected;
        DrawMainWindow(panel_);
    }
    if (linkChanged) ConnectToMainServer(panel_);
    return true;
}

void SetupDialog::leaveIpMode() {
    PanelState& s = panel_.state;
    if (inFileMode(s)) return;
    s.TcpIpMode = False;
    if (!isFalse(s.SalvoMode)) ToggleSalvoMode(panel_);  // salvos exist only over TCP/IP
    StopConnecting(panel_);
    DrawMainWindow(panel_);
}

// All four timings, the hidden frame's too. Poll periods and time-outs beyond
// a 16-bit count are held in wide fields and work as set.
bool SetupDialog::acceptTimings() {
    PanelState& s = panel_.state;
    PanelView& v = panel_.view;
    const auto refused = [&](const std::string& text) {
        v.messageBox(text, "Input Error", MsgIcon::None);
        return false;
    };

    const auto pollPeriod = wholeNumberIn(txtPollRate_, 3600);
    if (!pollPeriod) return refused(Between1And3600);
    s.IpPollPeriod = *pollPeriod;

    const auto refreshRate = wholeNumberIn(txtRefresh_, 32500);
    if (!refreshRate) return refused(Between1And32500);
    s.RefreshRate = *refreshRate;
    s.TimeOutCycles = computeTimeOutCycles(s.RefreshRate, s.TimeOut);

    const auto timeOut = wholeNumberIn(txtTimeOut_, 3600);
    if (!timeOut) return refused(Between1And3600);
    s.TimeOut = *timeOut;
    s.TimeOutCycles = computeTimeOutCycles(s.RefreshRate, s.TimeOut);

    const auto ipTimeOut = wholeNumberIn(txtIPTimeOut_, 3600);
    if (!ipTimeOut) return refused(Between1And3600);
    s.IpTimeOut = *ipTimeOut;
    return true;
}

// The reader checks the controlled destination against the new tables; it is
// given the destination the operator chose, not the one being replaced, so a
// replaced destination that the new server does not use raises no channel error.
bool SetupDialog::readChosenServerFiles() {
    PanelState& s = panel_.state;
    PanelView& v = panel_.view;
    s.ServerPath = chosenServerPath();
    ApplyFailover(s, FailoverEvent::ConnectRequested, SwitchReason::ConnectRequested);  // the main directory first
    s.FilesFailedOver = false;
    const std::int32_t replacedOutput = s.OutputChannel;
    if (const DestinationEntry* chosen = chosenEntry(); chosen && chosen->isDestination())
        s.OutputChannel = chosen->number;
    if (!ReadServerFiles(panel_)) {
        s.OutputChannel = replacedOutput;
        s.ServerPath.clear();
        s.LinkShown = LinkReport::NotConnected;
        s.DestinationShown = DestinationReport::NotConnected;
        s.ServerLossShown = false;
        DrawMainWindow(panel_);
        v.messageBox(ServerFilesUnreadable, "Error Reading File", MsgIcon::Critical);
        return false;
    }
    s.TimeOutCycles = computeTimeOutCycles(s.RefreshRate, s.TimeOut);
    return true;
}

// The chosen entry names the destination to control. "Not Connected" names
// none: the configured destination stays until the switcher's tables are known.
bool SetupDialog::acceptDestination() {
    PanelState& s = panel_.state;
    const DestinationEntry* chosen = chosenEntry();
    if (!chosen) {
        panel_.view.messageBox(NoDestination, "Destination Error", MsgIcon::Exclamation);
        return false;
    }
    if (!chosen->isDestination()) return true;
    s.DestIndex = chosen->position;
    s.OutputChannel = chosen->number;
    return true;
}

const DestinationEntry* SetupDialog::chosenEntry() const {
    const int entry = cmboOutputSelect_->currentIndex();
    if (entry < 0 || entry >= static_cast<int>(destinations_.size())) return nullptr;
    return &destinations_[static_cast<std::size_t>(entry)];
}

void SetupDialog::showControlledDestination() {
    PanelState& s = panel_.state;
    if (!inFileMode(s) && !isTrue(s.SwitcherLinkOk)) return;
    s.DestinationShown = DestinationReport::Named;
    DisplayCurrentInput(panel_, true);
}

void SetupDialog::acceptOptions() {
    PanelState& s = panel_.state;
    s.StayOnTop = chkStayOnTop_->isChecked() ? ZOrderTopMost : ZOrderNotTopMost;
    s.HideInhibits = toVb(ChkHideInhibits_->isChecked());
}

void SetupDialog::programMainTimer() {
    const PanelState& s = panel_.state;
    PanelView& v = panel_.view;
    if (inFileMode(s))
        v.setTimerInterval(MainTimer::FileCheck, s.RefreshRate);
    else
        v.setTimerInterval(MainTimer::FileCheck, std::int64_t{s.IpPollPeriod} * 1000);
    DrawMainWindow(panel_);
}

// --- Cancel ---
// Nothing to restore: the settings change only on OK, and the next showing
// loads the controls from the panel state again.
void SetupDialog::reject() {
    tag_ = "False";
    panel_.state.SetupOpen = False;
    QDialog::reject();
}

}  // namespace routelet
