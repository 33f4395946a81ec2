/*
 * Builds and runs the panel's main window. Construction lays out the preset and source windows,
 * the selector, the Take button, the menus, the three status panels and the timers. Each click,
 * menu item, timer tick and socket callback goes to a free function that receives panel_. Those
 * functions drive the window back through its accessors: texts, colours, the selector's value and
 * maximum, menu captions, timer periods and the modal dialogs. load places the window and starts
 * the program. unload saves and shuts down exactly once, whether reached from Exit, from closing
 * or from closeAllWindows.
 */
#include "mainwindow/MainWindow.h"
#include "mainwindow/WindowPlace.h"

#include "operations/SalvoMode.h"
#include "display/Selector.h"
#include "display/TakeConfirmation.h"
#include "operations/Startup.h"
#include "mainwindow/StatusPanel.h"
#include "mainwindow/TakeButton.h"
#include "operations/Take.h"
#include "mainwindow/UpDownSelector.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/DialogText.h"
#include "dialogs/DisplayListDialog.h"
#include "dialogs/FindSourceDialog.h"
#include "dialogs/LoginDialog.h"
#include "dialogs/PasswordDialog.h"
#include "dialogs/SetupDialog.h"
#include "link/Connection.h"
#include "platform/AccessibleAlert.h"
#include "platform/HelpViewer.h"
#include "platform/Logo.h"
#include "platform/MessageBox.h"
#include "ground/TcpSocket.h"
#include "platform/WindowZOrder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <climits>

namespace routelet {

namespace {


// The source windows show text but never take focus or edits. Their width fits ten 'W's in the
// bold 16-point fixed font, so a ten-character name fits. They draw on a black base, and the text
// colour is set separately through setTextColor.
QLineEdit* makeSourceWindow(QWidget* parent, const char* name, const char* tip) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignCenter);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setBold(true);
    font.setPointSize(16);
    box->setFont(font);
    box->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QString(10, QLatin1Char('W'))));
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, Qt::black);
    box->setPalette(pal);
    return box;
}

// Only the Text role changes, so the black base set by makeSourceWindow stays.
void setTextColor(QLineEdit* box, int paletteIndex) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, paletteColor(paletteIndex));
    box->setPalette(pal);
}

const QString ServerPanelTip = QStringLiteral("Location of TRQ Gridhost");

// With a backup set, the server panel's tip also names the whole location
// and which of the two servers is in use, however narrow the panel.
QString serverPanelTip(const QString& text) {
    // For example, "host (backup)" gives the base tip plus a second line, "host (backup): the
    // backup server is in use". Text with neither suffix gets the base tip alone.
    if (text.endsWith(QLatin1String(" (backup)")))
        return ServerPanelTip + QLatin1String("\n") + text + QLatin1String(": the backup server is in use");
    if (text.endsWith(QLatin1String(" (main)")))
        return ServerPanelTip + QLatin1String("\n") + text + QLatin1String(": the main server is in use (a backup is set)");
    return ServerPanelTip;
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

// A 16-entry palette indexed by the program's colour numbers. Any index outside 0 to 15, such as
// -1 or 20, falls back to entry 15 rather than reading past the table.
QColor paletteColor(int index) {
    static const QRgb colours[16] = {
        qRgb(0, 0, 0),     qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
        qRgb(128, 0, 0),   qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(0, 0, 255), qRgb(0, 255, 0),   qRgb(0, 255, 255),
        qRgb(255, 0, 0),   qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255)};
    return QColor(colours[index >= 0 && index < 16 ? index : 15]);
}

// The build steps run in order. buildFinding installs its filter on txtPresetWindow_ and connects
// cmdInSel_, so it must follow buildWindow. The socket callbacks are wired only after every widget
// they may touch exists.
MainWindow::MainWindow(PanelState& state, platform::TcpSocket* socket, QWidget* parent)
    : QMainWindow(parent), panel_{state, *this, socket} {
    setObjectName("frmKVR3main");
    setWindowTitle(toQt(texts::CaptionNotConnected));
    setWindowIcon(QIcon(platform::routeletLogo(64)));
    buildWindow();
    buildMenus();
    buildStatusBar();
    buildTimers();
    buildFinding();
    wireSocket();

    // The long-lived dialogs, loaded hidden in this order.
    passwordDialog_ = new PasswordDialog(panel_, this);
    loginDialog_ = new LoginDialog(panel_, this);
    setupDialog_ = new SetupDialog(panel_, this);
    aboutDialog_ = new AboutDialog(panel_, this);
}

// The socket callbacks capture this. They are cleared so that an event arriving after the window
// is gone does not reach a destroyed object.
MainWindow::~MainWindow() {
    if (panel_.socket) {
        panel_.socket->onConnected = nullptr;
        panel_.socket->onDataArrival = nullptr;
        panel_.socket->onClosed = nullptr;
    }
}

// Column 0 holds the logo over two rows. Columns 1 and 2 hold the Preset and Source labels and
// windows on rows 0 and 1. The selector and Take button each span both rows in columns 3 and 4.
// Row 2 carries the Take caption and the take status label.
void MainWindow::buildWindow() {
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);

    auto* image = new QLabel(central);
    image->setObjectName("Image1");
    image->setPixmap(platform::routeletLogo(48));

    txtPresetWindow_ = makeSourceWindow(central, "txtPresetWindow", "Displays Preset Source");
    txtInputWindow_ = makeSourceWindow(central, "txtInputWindow", "Displays Current Source");

    cmdInSel_ = new UpDownSelector(central);
    cmdInSel_->setObjectName("cmdInSel");
    cmdInSel_->setToolTip("Select source");
    cmdInSel_->setAccessibleName("Select source");
    cmdInSel_->setFixedWidth(34);

    cmdTake_ = new TakeButton(cmdInSel_, central);
    cmdTake_->setObjectName("cmdTake");
    cmdTake_->setToolTip("Takes the currently selected source");
    cmdTake_->setIcon(QIcon(platform::takeButtonPicture(40)));
    cmdTake_->setIconSize(QSize(40, 40));
    cmdTake_->setAccessibleName("Take");
    cmdTake_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    // The labels name the two windows for assistive tools.
    QLabel* lblPreset = makeLabel(central, "lblPreset", "Preset");
    lblPreset->setBuddy(txtPresetWindow_);
    QLabel* lblSource = makeLabel(central, "lblSource", "Source");
    lblSource->setBuddy(txtInputWindow_);

    grid->addWidget(image, 0, 0, 2, 1, Qt::AlignCenter);
    grid->addWidget(lblPreset, 0, 1);
    grid->addWidget(txtPresetWindow_, 0, 2);
    grid->addWidget(lblSource, 1, 1);
    grid->addWidget(txtInputWindow_, 1, 2);
    grid->addWidget(cmdInSel_, 0, 3, 2, 1);
    grid->addWidget(cmdTake_, 0, 4, 2, 1);
    grid->addWidget(makeLabel(central, "lblTake", "Take"), 2, 4, Qt::AlignHCenter);
    // The take label, under the Source window on the row of the Take caption:
    // there it needs no room of its own, and the status bar's three panels
    // keep their width while it shows.
    lblTakeStatus_ = makeLabel(central, "lblTakeStatus", "");
    lblTakeStatus_->setToolTip("Whether the switcher carried out the last Take");
    lblTakeStatus_->hide();
    grid->addWidget(lblTakeStatus_, 2, 2, Qt::AlignCenter);
    setCentralWidget(central);

    // Both handlers work on panel_ rather than on the widgets; the operations code reads the
    // widget state back through the accessors below.
    connect(cmdInSel_, &UpDownSelector::valueChanged, this, [this] { StepSelector(panel_); });
    connect(cmdTake_, &QPushButton::clicked, this, [this] { Take(panel_); });
    // The source windows have NoFocus, so the selector is where typing lands when the window
    // opens.
    cmdInSel_->setFocus();
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("mnuFile");
    // Connecting with this as the context object makes Qt drop the connection when the window is
    // destroyed. The returned action is kept only for Connect and Salvo Mode, the two items
    // menuAction can reach.
    auto add = [this](QMenu* menu, const char* name, const char* text, auto handler) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto separator = [](QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(name); };

    add(file, "mnuSetup", "&Setup", [this] { MenuSetup(panel_); });
    add(file, "mnuPassword", "&Password", [this] { MenuPassword(panel_); });
    add(file, "mnuDisplayList", "Edit Display &List", [this] { MenuDisplayList(panel_); });
    separator(file, "mnuSep2");
    mnuConnect_ = add(file, "mnuConnect", "&Connect", [this] { MenuConnect(panel_); });
    separator(file, "mnuSep3");
    mnuSalvoMode_ = add(file, "mnuSalvoMode", "Salvo &Mode", [this] { ToggleSalvoMode(panel_); });
    separator(file, "mnuSeperator1");
    // Exit goes through unload, not close. closeEvent also calls unload, and the unloaded_ flag
    // keeps the shutdown to one run.
    add(file, "mnuExit", "E&xit", [this] { unload(); });

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("mnuHelp");
    add(help, "mnuContents", "&Contents", [this] { MenuContents(panel_); });
    separator(help, "mnuSeperator2");
    add(help, "mnuAbout", "&About", [this] { MenuAbout(panel_); });
}

// Callers number the panels 1 to 3, held here as statusPanels_[0] to [2]. Panel 3's tip is rebuilt
// from its text whenever that text is set.
void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(false);
    const char* initial[3] = {"Serial Link (NC) ", "Destination Controlled (NC) ", "Server Not Defined "};
    const QString tips[3] = {"Serial communication status with switcher", "Destination controlled by this panel",
                             serverPanelTip(initial[2])};
    for (int i = 0; i < 3; ++i) {
        statusPanels_[i] = new StatusPanel(initial[i], bar);
        statusPanels_[i]->setObjectName(QString("StatusBar1Panel%1").arg(i + 1));
        statusPanels_[i]->setToolTip(tips[i]);
        statusPanels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The link and destination panels keep their width; the server
        // location takes what is left and elides.
        statusPanels_[i]->setSizePolicy(i == 2 ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Only the server panel gets stretch 1, so it takes all the spare width.
        bar->addWidget(statusPanels_[i], i == 2 ? 1 : 0);
    }
}

// Decode runs every 10 ms and FileCheck every 100 ms from the start. SalvoMsg stays stopped until
// setTimerEnabled starts it.
void MainWindow::buildTimers() {
    auto make = [this](const char* name, int interval, bool on) {
        auto* t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(interval);
        if (on) t->start();
        return t;
    };
    tmrFileCheck_ = make("tmrFileCheck", 100, true);
    tmrDecode_ = make("tmrDecode", 10, true);
    tmrSalvoMsg_ = make("tmrSalvoMsg", 1000, false);
    connect(tmrFileCheck_, &QTimer::timeout, this, [this] { FileCheckTick(panel_); });
    connect(tmrDecode_, &QTimer::timeout, this, [this] { DecodeTick(panel_); });
    connect(tmrSalvoMsg_, &QTimer::timeout, this, [this] { SalvoMsgTick(panel_); });
    // Take deadlines are short; this timer keeps them to a tenth of a second
    // whatever the main timer's period.
    tmrTakeWatch_ = make("tmrTakeWatch", 100, true);
    connect(tmrTakeWatch_, &QTimer::timeout, this, [this] { TakeWatchTick(panel_); });
}

// Ctrl+F and a double-click on the preset window both open the finder. Text typed on the selector
// goes to typeToFind_ together with the milliseconds since typingClock_ was started here.
void MainWindow::buildFinding() {
    auto* find = new QAction(this);
    find->setObjectName("actFindSource");
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    addAction(find);  // reached by its key only: the menus keep their items
    connect(find, &QAction::triggered, this, &MainWindow::showFinder);
    txtPresetWindow_->installEventFilter(this);

    typingClock_.start();
    connect(cmdInSel_, &UpDownSelector::textTyped, this, [this](const QString& text) {
        typeToFind_.typed(panel_, text.toStdU32String(), typingClock_.elapsed());
    });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The double-click is consumed here, so the read-only box does its own double-click handling
    // no further. Every other event passes on unchanged.
    if (watched == txtPresetWindow_ && event->type() == QEvent::MouseButtonDblClick) {
        showFinder();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showFinder() {
    // A non-null finder_ means one is already open, so a second request does nothing.
    // WA_DeleteOnClose deletes the dialog when it closes, and open() shows it window-modal without
    // blocking this call.
    if (finder_ || !FindSourceDialog::available(panel_)) return;
    finder_ = new FindSourceDialog(panel_, this);
    finder_->setAttribute(Qt::WA_DeleteOnClose);
    finder_->placeNear(this);
    finder_->open();
}

void MainWindow::wireSocket() {
    if (!panel_.socket) return;
    panel_.socket->onConnected = [this] { OnSocketConnected(panel_); };
    panel_.socket->onDataArrival = [this] { OnSocketDataArrival(panel_); };
    panel_.socket->onClosed = [this] { OnSocketClosed(panel_); };
}

// The window takes its place before start-up: the dialogs start-up may open
// are centred on it, so they open where the panel will be.
void MainWindow::load(const std::string& appDir) {
    restoreWindowPlace(this, appDir);
    StartUp(panel_, appDir);
}

void MainWindow::unload() {
    // Exit, the close event and closeAllWindows can all arrive here. The flag makes the window
    // place be saved and Unload_Program run once.
    if (unloaded_) return;
    unloaded_ = true;
    saveWindowPlace(this, panel_.state.AppDir);
    Unload_Program(panel_);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    unload();
    event->accept();
}

std::string MainWindow::inputText() const { return fromQt(txtInputWindow_->text()); }
void MainWindow::setInputText(const std::string& text) { txtInputWindow_->setText(toQt(text)); }
void MainWindow::setInputColor(int paletteIndex) {
    // The colour is stored even while dimmed, so undimming restores the latest one. For example,
    // setInputColor(12) while dimmed keeps the text dark grey, and setInputDimmed(false) then
    // shows colour 12.
    inputColor_ = paletteIndex;
    if (!inputDimmed_) setTextColor(txtInputWindow_, paletteIndex);
}
void MainWindow::setInputDimmed(bool dimmed, const std::string& description) {
    inputDimmed_ = dimmed;
    setTextColor(txtInputWindow_, dimmed ? PaletteDarkGrey : inputColor_);
    txtInputWindow_->setAccessibleDescription(toQt(description));
}
std::string MainWindow::presetText() const { return fromQt(txtPresetWindow_->text()); }
void MainWindow::setPresetText(const std::string& text) { txtPresetWindow_->setText(toQt(text)); }
void MainWindow::setPresetColor(int paletteIndex) { setTextColor(txtPresetWindow_, paletteIndex); }

int MainWindow::selectorValue() const { return cmdInSel_->value(); }
void MainWindow::setSelectorValue(int value) { cmdInSel_->setValue(value); }
int MainWindow::selectorMax() const { return cmdInSel_->maximum(); }
void MainWindow::setSelectorMax(int maximum) { cmdInSel_->setMaximum(maximum); }

// Panel 3 says where the server is: a directory path (decoded as the file
// system does) or an address; the other panels hold the panel's own texts.
std::string MainWindow::statusText(int panel) const {
    // Panel 3 goes through the path conversion because it may hold a directory. Numbers outside 1
    // to 3 read as an empty string and are ignored when set.
    if (panel == 3) return pathFromQt(statusPanels_[2]->text());
    return panel >= 1 && panel <= 2 ? fromQt(statusPanels_[panel - 1]->text()) : std::string();
}
void MainWindow::setStatusText(int panel, const std::string& text) {
    if (panel == 3) {
        statusPanels_[2]->setText(pathToQt(text));
        statusPanels_[2]->setToolTip(serverPanelTip(statusPanels_[2]->text()));
    } else if (panel >= 1 && panel <= 2)
        statusPanels_[panel - 1]->setText(toQt(text));
}

void MainWindow::setTakeStatus(TakeStatus status) {
    // The label turns red only for NotConfirmed. Every other status uses the window's normal text
    // colour, and an empty status text hides the label.
    const bool alarm = status == TakeStatus::NotConfirmed;
    QPalette pal = lblTakeStatus_->palette();
    pal.setColor(QPalette::WindowText, alarm ? paletteColor(PaletteRed) : palette().color(QPalette::WindowText));
    lblTakeStatus_->setPalette(pal);
    const QString text = toQt(texts::takeStatus(status));
    const bool changed = lblTakeStatus_->text() != text;
    lblTakeStatus_->setText(text);
    lblTakeStatus_->setVisible(!text.isEmpty());
    // The alert is raised only when the alarm text is new, so setting the same unconfirmed status
    // again does not announce it a second time.
    if (alarm && changed) platform::raiseAccessibleAlert(lblTakeStatus_);
}

std::string MainWindow::caption() const { return fromQt(windowTitle()); }
void MainWindow::setCaption(const std::string& text) { setWindowTitle(toQt(text)); }

// Any value other than Connect selects the salvo mode item.
QAction* MainWindow::menuAction(MainMenu m) const { return m == MainMenu::Connect ? mnuConnect_ : mnuSalvoMode_; }
void MainWindow::setMenuCaption(MainMenu item, const std::string& caption) { menuAction(item)->setText(toQt(caption)); }
void MainWindow::setMenuEnabled(MainMenu item, bool enabled) { menuAction(item)->setEnabled(enabled); }

// SalvoMsg, and any value outside the three listed, maps to tmrSalvoMsg_.
QTimer* MainWindow::timer(MainTimer t) const {
    switch (t) {
        case MainTimer::FileCheck: return tmrFileCheck_;
        case MainTimer::Decode: return tmrDecode_;
        case MainTimer::SalvoMsg: break;
    }
    return tmrSalvoMsg_;
}

void MainWindow::setTimerInterval(MainTimer t, std::int64_t milliseconds) {
    // The period is clamped to 1 through INT_MAX, because QTimer takes an int. For example, 0
    // becomes 1 and 5,000,000,000 becomes INT_MAX.
    if (milliseconds < 1) milliseconds = 1;
    if (milliseconds > INT_MAX) milliseconds = INT_MAX;
    timer(t)->setInterval(static_cast<int>(milliseconds));
}

void MainWindow::setTimerEnabled(MainTimer t, bool enabled) {
    QTimer* tm = timer(t);
    // start() is skipped on a running timer, because QTimer::start restarts the interval and
    // repeated enabling would keep pushing the next tick back.
    if (enabled && !tm->isActive())
        tm->start();
    else if (!enabled)
        tm->stop();
}

bool MainWindow::timerEnabled(MainTimer t) const { return timer(t)->isActive(); }

void MainWindow::setZOrder(std::int32_t insertAfter) { platform::setZOrder(this, insertAfter); }

MsgResult MainWindow::messageBox(const std::string& text, const std::string& title, MsgIcon icon,
                                 MsgButtons buttons) {
    // While the window is hidden the box gets no parent, so it does not centre on or hang from an
    // invisible window.
    return platform::showMessageBox(isVisible() ? this : nullptr, text, title, icon, buttons);
}

void MainWindow::showLogin(const std::string& tag) {
    // exec runs a nested event loop, so a second login request can arrive while the first dialog
    // is still open.
    if (loginDialog_->isVisible()) {
        // Already up further down the call chain: this request cannot be
        // answered, so it must not pass on an earlier login's success.
        panel_.state.LoginOk = False;
        return;
    }
    loginDialog_->setTag(tag);
    loginDialog_->exec();
}

void MainWindow::showSetup(const std::string& tag) {
    if (setupDialog_->isVisible()) return;  // already up further down the call chain
    setupDialog_->setTag(tag);
    setupDialog_->exec();
}

void MainWindow::showPasswordChange() { passwordDialog_->exec(); }

void MainWindow::showDisplayListEditor() {
    // The editor lives on the stack and is destroyed when exec returns, so each showing starts
    // from fresh state.
    DisplayListDialog editor(panel_, this);  // created at each showing
    editor.exec();
}

void MainWindow::showAbout() { aboutDialog_->exec(); }

void MainWindow::showHelp() { platform::showHelpContents(this); }

void MainWindow::showServerPasswordPrompt() { serverPasswordPrompt_.show(panel_); }

void MainWindow::closeServerPasswordPrompt() { serverPasswordPrompt_.close(); }

void MainWindow::closeAllWindows() {
    // The other visible top-level windows close first. The main window's own close then runs
    // closeEvent and with it unload.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) w->close();
    close();
}

}  // namespace routelet
