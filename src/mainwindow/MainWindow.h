// frmKVR3main: the panel's only permanent window. It shows the two source
// windows, the selector, Take, the status bar and the menus, owns the three
// timers, and forwards every event to the panel's logic. It is the PanelView
// that logic talks to.
#pragma once

#include "ground/Panel.h"
#include "ground/PanelView.h"
#include "operations/TypeToFind.h"
#include "dialogs/ServerPasswordDialog.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QAction;

namespace routelet {

class UpDownSelector;
class LoginDialog;
class PasswordDialog;
class SetupDialog;
class AboutDialog;
class FindSourceDialog;

class MainWindow : public QMainWindow, public PanelView {
    Q_OBJECT
public:
    MainWindow(PanelState& state, platform::TcpSocket* socket, QWidget* parent = nullptr);
    ~MainWindow() override;

    Panel& panel() { return panel_; }

    // The load handler: runs the start-up sequence. Call before show().
    void load(const std::string& appDir);
    // Unload_Program, run at most once however the window is closed.
    void unload();

    // PanelView
    std::string inputText() const override;
    void setInputText(const std::string& text) override;
    void setInputColor(int paletteIndex) override;
    std::string presetText() const override;
    void setPresetText(const std::string& text) override;
    void setPresetColor(int paletteIndex) override;
    void setInputDimmed(bool dimmed, const std::string& description) override;
    int selectorValue() const override;
    void setSelectorValue(int value) override;
    int selectorMax() const override;
    void setSelectorMax(int maximum) override;
    std::string statusText(int panel) const override;
    void setStatusText(int panel, const std::string& text) override;
    void setTakeStatus(TakeStatus status) override;
    std::string caption() const override;
    void setCaption(const std::string& text) override;
    void setMenuCaption(MainMenu item, const std::string& caption) override;
    void setMenuEnabled(MainMenu item, bool enabled) override;
    void setTimerInterval(MainTimer timer, std::int64_t milliseconds) override;
    void setTimerEnabled(MainTimer timer, bool enabled) override;
    bool timerEnabled(MainTimer timer) const override;
    void setZOrder(std::int32_t insertAfter) override;
    MsgResult messageBox(const std::string& text, const std::string& title, MsgIcon icon,
                         MsgButtons buttons) override;
    void showLogin(const std::string& tag) override;
    void showSetup(const std::string& tag) override;
    void showPasswordChange() override;
    void showDisplayListEditor() override;
    void showAbout() override;
    void showHelp() override;
    void showServerPasswordPrompt() override;
    void closeServerPasswordPrompt() override;
    void closeAllWindows() override;

    // The source finder, opened by Ctrl+F and a double-click on the preset
    // window; nothing opens in salvo key entry or without switcher data.
    void showFinder();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    void buildStatusBar();
    void buildTimers();
    void buildFinding();
    void wireSocket();
    QTimer* timer(MainTimer t) const;
    QAction* menuAction(MainMenu m) const;

    Panel panel_;
    bool unloaded_ = false;

    QLineEdit* txtPresetWindow_ = nullptr;
    QLineEdit* txtInputWindow_ = nullptr;
    UpDownSelector* cmdInSel_ = nullptr;
    QPushButton* cmdTake_ = nullptr;
    QLabel* statusPanels_[3] = {};
    QLabel* lblTakeStatus_ = nullptr;
    int inputColor_ = PaletteRed;  // the colour the panel's logic gives the Source window
    bool inputDimmed_ = false;
    QAction* mnuConnect_ = nullptr;
    QAction* mnuSalvoMode_ = nullptr;
    QTimer* tmrFileCheck_ = nullptr;
    QTimer* tmrDecode_ = nullptr;
    QTimer* tmrSalvoMsg_ = nullptr;
    QTimer* tmrTakeWatch_ = nullptr;

    PasswordDialog* passwordDialog_ = nullptr;
    LoginDialog* loginDialog_ = nullptr;
    SetupDialog* setupDialog_ = nullptr;
    AboutDialog* aboutDialog_ = nullptr;
    ServerPasswordPrompt serverPasswordPrompt_{this};
    QPointer<FindSourceDialog> finder_;
    TypeToFind typeToFind_;
    QElapsedTimer typingClock_;
};

// The 16-colour console palette the panel's colour indexes refer to.
QColor paletteColor(int index);

}  // namespace routelet
