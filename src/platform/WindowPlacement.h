// Where the main window was left, kept per configuration directory in a file
// of its own beside trqntpnl.ini (which keeps exactly its own keys).
#pragma once

#include <string>

class QWidget;

namespace routelet::platform {

inline constexpr const char* WindowPlacementFile = "routelet-window.ini";

// Puts the window back where it was saved; a place on a screen that is gone is
// moved onto a visible screen. Nothing happens when nothing was saved.
void restoreWindowPlacement(QWidget* window, const std::string& appDir);
void saveWindowPlacement(const QWidget* window, const std::string& appDir);

}  // namespace routelet::platform
