#include "operations/Startup.h"

#include "operations/RefreshCycle.h"
#include "display/MainWindowDrawing.h"
#include "display/TakeConfirmation.h"
#include "ground/Failover.h"
#include "files/Config.h"
#include "files/NetworkFiles.h"
#include "files/ProgramSettings.h"
#include "link/Connection.h"
#include "platform/FileAccess.h"

#include <filesystem>
#include <string_view>

namespace routelet {

namespace {

// A save stopped half-way (the program killed, the machine off) leaves its
// temporary file beside the configuration; nothing else would ever remove it.
void removeLeftoversOfStoppedSaves(const std::string& appDir) {
    const std::string_view savedFiles[] = {ConfigFileName, DisplayListFileName, ProgramSettingsFileName};
    platform::RemoveLeftoverTemporaryFiles(std::filesystem::path(appDir), savedFiles);
}

void showNoSystem(Panel& panel) {
    panel.state.NoSystem = true;
    DrawMainWindow(panel);
}

// Runs a modal step with the main window out of the top-most z-order, then
// puts the configured z-order back.
template <typename Step>
void withoutTopMost(Panel& panel, Step step) {
    panel.view.setZOrder(ZOrderNotTopMost);
    step();
    panel.view.setZOrder(panel.state.StayOnTop);
}

void tellUnreadProgramSettings(Panel& panel, ProgramSettingsRead read) {
    if (read == ProgramSettingsRead::Read) return;
    panel.view.messageBox(read == ProgramSettingsRead::SetAside ? ProgramSettingsSetAsideText : ProgramSettingsLeftText,
                          ProgramSettingsErrorTitle, MsgIcon::Exclamation);
}

void startFileMode(Panel& panel) {
    PanelState& s = panel.state;
    PanelView& v = panel.view;
    PreferWorkingDirectory(s);
    if (ReadServerFiles(panel)) return;
    s.ServerLost = True;
    v.messageBox("Server Files not found", "Error Reading File", MsgIcon::None, MsgButtons::OkCancel);
    showNoSystem(panel);
    if (!s.UserPassword.empty()) {
        v.showLogin("");
        if (!isTrue(s.LoginOk)) {
            v.setZOrder(s.StayOnTop);
            return;
        }
    }
    v.showSetup("Initial");
    v.setZOrder(s.StayOnTop);
}

}  // namespace

void StartUp(Panel& panel, const std::string& appDir) {
    PanelState& s = panel.state;
    PanelView& v = panel.view;

    InitPanelState(s);
    s.AppDir = appDir;
    removeLeftoversOfStoppedSaves(appDir);
    tellUnreadProgramSettings(panel, ReadBackupSettings(s));
    v.setTimerInterval(MainTimer::FileCheck, s.RefreshRate);
    DrawMainWindow(panel);

    const bool configured = ReadIniFile(panel);
    DropBackupsEqualToMain(s);
    if (s.ConfigFileUnreadable) {
        // The operator has been told; a first configuration would only
        // stand beside the file the panel could not read.
        s.TcpIpMode = False;
        showNoSystem(panel);
        return;
    }
    if (!configured) {
        // Unconfigured means File Mode: the TCP/IP menus wait for setup.
        s.TcpIpMode = False;
        DrawMainWindow(panel);
        v.messageBox(texts::ConfigErrorText, "Configuration Error", MsgIcon::Exclamation);
        showNoSystem(panel);
        v.showLogin("new");
        v.showSetup("Initial");
        return;
    }
    if (isTrue(s.TcpIpMode)) {
        ConnectToMainServer(panel);
        DrawMainWindow(panel);
        return;
    }
    startFileMode(panel);
}

void FileCheckTick(Panel& panel) {
    if (isTrue(panel.state.TcpIpMode))
        TcpPollTick(panel);
    else
        FileModeTick(panel);
    DrawMainWindow(panel);
}

namespace {

// While trqntpnl.ini could not be read, its user and password are unknown:
// nothing that needs them, or would write the file, opens.
bool configurationUnreadable(Panel& panel) {
    if (!panel.state.ConfigFileUnreadable) return false;
    panel.view.messageBox(ConfigUtf16Text, ConfigUnreadableTitle, MsgIcon::Critical);
    return true;
}

}  // namespace

void MenuSetup(Panel& panel) {
    if (configurationUnreadable(panel)) return;
    withoutTopMost(panel, [&] {
        panel.view.showLogin("");
        if (isTrue(panel.state.LoginOk)) panel.view.showSetup("Initial");
    });
}

void MenuPassword(Panel& panel) {
    if (configurationUnreadable(panel)) return;
    withoutTopMost(panel, [&] { panel.view.showPasswordChange(); });
}

void MenuDisplayList(Panel& panel) {
    if (configurationUnreadable(panel)) return;
    withoutTopMost(panel, [&] {
        panel.view.showLogin("");
        if (isTrue(panel.state.LoginOk)) panel.view.showDisplayListEditor();
    });
}

void MenuConnect(Panel& panel) {
    if (ConnectingOrConnected(panel.state))
        StopConnecting(panel);
    else
        ConnectToMainServer(panel);
    DrawMainWindow(panel);
}

void MenuContents(Panel& panel) { panel.view.showHelp(); }

void MenuAbout(Panel& panel) {
    withoutTopMost(panel, [&] { panel.view.showAbout(); });
}

void Unload_Program(Panel& panel) {
    WriteIniFile(panel.state);
    panel.view.setTimerEnabled(MainTimer::FileCheck, false);
    panel.view.closeAllWindows();
}

}  // namespace routelet
