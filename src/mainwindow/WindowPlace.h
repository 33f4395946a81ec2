// Where the main window was left, kept in routelet.ini per configuration
// directory. A place saved by an earlier version in routelet-window.ini is
// taken over once: read while routelet.ini has none, never written again.
#pragma once

#include <string>

class QWidget;

namespace routelet {

// Puts the window where it was left; without a saved place, in the middle
// of the primary screen at its own size.
void restoreWindowPlace(QWidget* window, const std::string& appDir);
void saveWindowPlace(const QWidget* window, const std::string& appDir);

}  // namespace routelet
