// The main window's geometry as bytes, and its restoring onto a visible screen.
// Where the bytes are kept is the caller's affair; the one file read here is
// the window-place file of earlier versions, so that its place is taken over.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace routelet::platform {

inline constexpr const char* LegacyWindowPlacementFile = "routelet-window.ini";

std::string windowGeometry(const QWidget* window);
// Puts the window where the geometry says; a place on a screen that is gone
// is moved onto a visible screen. False when the bytes are not a geometry.
bool restoreWindowGeometry(QWidget* window, const std::string& geometry);
// Gives the window its own size and puts it in the middle of the primary
// screen's free area.
void centreOnPrimaryScreen(QWidget* window);
// The geometry kept in appDir's routelet-window.ini, if there is one.
std::optional<std::string> readLegacyWindowGeometry(const std::string& appDir);

}  // namespace routelet::platform
