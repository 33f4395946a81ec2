// The one routine that writes the main window. Everything the window shows
// is derived here from the panel state: the Preset and Source windows with
// their colours, the dimmed Source window and its description, the selector's
// range and value, the three status panels, the caption, the take label and
// the Connect and Salvo Mode menu items. Handlers change the state and call
// DrawMainWindow; nothing else writes these parts of the window, so what it
// shows cannot drift from what a Take would send.
#pragma once

#include "ground/Panel.h"

#include <string>

namespace routelet {

void DrawMainWindow(Panel& panel);

// What the Source window shows, as DrawMainWindow draws it.
struct SourceWindow {
    std::string text;
    int color = PaletteRed;
    bool dimmed = false;
    std::string description;  // for assistive tools while dimmed
    // The source number shown as the routed source, when the window shows
    // one the tables know and the switcher's state confirms it.
    int confirmedSource = NoEntry;
};
SourceWindow DeriveSourceWindow(const Panel& panel);

// Whether status panel 2 names the controlled destination (from the tables
// held, or the name last found for it while they are away).
bool ControlledDestinationNamed(const PanelState& s);

// TCP/IP: connected, or trying the main and backup servers in turn until
// the operator stops it. The Connect menu item then reads "&Disconnect" and
// stops both.
bool ConnectingOrConnected(const PanelState& s);

// The texts of the windows that are not plain table entries.
namespace texts {
inline const std::string SalvoModeShown = "Salvo Mode";
inline const std::string SalvoExecuted = "Executed";
inline const std::string SalvoFailed = "Failed";
// The Source window, dimmed, for nothing routed where no entry stands for it.
inline const std::string NothingRoutedShown = "No source";
inline const std::string ServerNotDefined = "Server Not Defined ";
inline const std::string MenuConnect = "&Connect";
inline const std::string MenuDisconnect = "&Disconnect";
inline const std::string MenuSalvoMode = "Salvo &Mode";
inline const std::string MenuCrosspointMode = "Crosspoint &Mode";
// "Key " and the key number in three digits.
std::string keyNumber(int key);
}  // namespace texts

}  // namespace routelet
