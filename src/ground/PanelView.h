// What the panel's logic needs of its main window. The Qt main window
// implements it; tests use a recording fake. Keeping the logic behind this
// narrow interface lets every routine of the panel run without a display.
#pragma once

#include "ground/PanelState.h"

#include <cstdint>
#include <string>

namespace routelet {

enum class MsgIcon { None, Critical, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel };
enum class MsgResult { Ok, Cancel };

enum class MainTimer { FileCheck, Decode, SalvoMsg };
enum class MainMenu { Connect, SalvoMode };


class PanelView {
public:
    virtual ~PanelView() = default;

    // txtInputWindow (current source) and txtPresetWindow (preset); colours are
    // indexes into the 16-colour palette.
    virtual std::string inputText() const = 0;
    virtual void setInputText(const std::string& text) = 0;
    virtual void setInputColor(int paletteIndex) = 0;
    virtual std::string presetText() const = 0;
    virtual void setPresetText(const std::string& text) = 0;
    virtual void setPresetColor(int paletteIndex) = 0;
    // While dimmed, txtInputWindow shows its text in dark grey (palette 8)
    // and describes itself to assistive tools with `description`; undimmed,
    // it shows the colour last given by setInputColor again.
    virtual void setInputDimmed(bool dimmed, const std::string& description) = 0;

    // cmdInSel. Setting the value to a different one raises the selector's
    // change event synchronously, as an operator's click does.
    virtual int selectorValue() const = 0;
    virtual void setSelectorValue(int value) = 0;
    virtual int selectorMax() const = 0;
    virtual void setSelectorMax(int maximum) = 0;

    // StatusBar1, panels 1..3. Panel 3 holds the server's directory path or
    // address; a path is shown with the file system's decoding.
    virtual std::string statusText(int panel) const = 0;
    virtual void setStatusText(int panel, const std::string& text) = 0;

    // The take label under the Source window: its text (texts::takeStatus),
    // red for NotConfirmed; turning to NotConfirmed raises an alert for
    // assistive tools.
    virtual void setTakeStatus(TakeStatus status) = 0;

    virtual std::string caption() const = 0;
    virtual void setCaption(const std::string& text) = 0;

    virtual void setMenuCaption(MainMenu item, const std::string& caption) = 0;
    virtual void setMenuEnabled(MainMenu item, bool enabled) = 0;

    virtual void setTimerInterval(MainTimer timer, std::int64_t milliseconds) = 0;
    virtual void setTimerEnabled(MainTimer timer, bool enabled) = 0;
    virtual bool timerEnabled(MainTimer timer) const = 0;

    // ZOrderTopMost (-1) or ZOrderNotTopMost (-2); position and size are kept.
    virtual void setZOrder(std::int32_t insertAfter) = 0;

    virtual MsgResult messageBox(const std::string& text, const std::string& title, MsgIcon icon,
                                 MsgButtons buttons = MsgButtons::Ok) = 0;

    // Modal dialogs. The login reports through PanelState::LoginOk.
    virtual void showLogin(const std::string& tag) = 0;
    virtual void showSetup(const std::string& tag) = 0;
    virtual void showPasswordChange() = 0;
    virtual void showDisplayListEditor() = 0;
    virtual void showAbout() = 0;
    virtual void showHelp() = 0;
    // The server's password prompt (opened by the link when the server asks).
    virtual void showServerPasswordPrompt() = 0;
    virtual void closeServerPasswordPrompt() = 0;

    // Closes every window of the program, the main window last.
    virtual void closeAllWindows() = 0;
};

// Window texts shared by several parts of the panel.
namespace texts {
inline const std::string NoSystem = "NoSystem";
inline const std::string CaptionConnected = "TRQ KVR-3 Routelet - Connected";
inline const std::string CaptionNotConnected = "TRQ KVR-3 Routelet - Not Connected";
inline const std::string SerialLinkOk = "Serial Link (OK) ";
inline const std::string SerialLinkNc = "Serial Link (NC) ";
inline const std::string SwitcherLinkOk = "Switcher Link (OK) ";
inline const std::string SwitcherLinkNc = "Switcher Link (NC) ";
inline const std::string DestControlledNc = "Destination Controlled (NC) ";
inline const std::string DestControlledNone = "Destination Controlled (None) ";
inline const std::string NoServerDetected = "No Server Detected ";
inline const std::string TakePending = "Take pending";
inline const std::string TakeConfirmed = "Take confirmed";
inline const std::string TakeNotConfirmed = "Take NOT confirmed";
inline const std::string& takeStatus(TakeStatus status) {
    static const std::string none;
    switch (status) {
        case TakeStatus::Pending: return TakePending;
        case TakeStatus::Confirmed: return TakeConfirmed;
        case TakeStatus::NotConfirmed: return TakeNotConfirmed;
        case TakeStatus::None: break;
    }
    return none;
}
inline std::string destControlled(const std::string& name) { return "Destination Controlled (" + name + ") "; }
}  // namespace texts

}  // namespace routelet
