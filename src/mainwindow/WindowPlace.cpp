/*
 * Restores and saves the main window's geometry in the configuration directory, and does nothing
 * without a window or a directory.
 */
#include "mainwindow/WindowPlace.h"

#include "files/ProgramSettings.h"
#include "platform/WindowPlacement.h"

namespace routelet {

void restoreWindowPlace(QWidget* window, const std::string& appDir) {
    if (!window || appDir.empty()) return;
    auto geometry = ReadWindowGeometry(appDir);
    if (!geometry) geometry = platform::readLegacyWindowGeometry(appDir);
    // A saved place that cannot be restored falls back to centring, just as having no place at all
    // does.
    if (geometry && platform::restoreWindowGeometry(window, *geometry)) return;
    platform::centreOnPrimaryScreen(window);
}

void saveWindowPlace(const QWidget* window, const std::string& appDir) {
    if (!window || appDir.empty()) return;
    WriteWindowGeometry(appDir, platform::windowGeometry(window));
}

}  // namespace routelet
