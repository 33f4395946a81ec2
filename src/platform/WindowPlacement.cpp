#include "platform/WindowPlacement.h"

#include "platform/FileAccess.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace routelet::platform {

namespace {

std::string placementPath(const std::string& appDir) { return appDir + WindowPlacementFile; }

// The file keeps QSettings' INI form, so that it reads back through QSettings
// (which takes no lock file to read): every byte of the geometry is written as
// a \xHH escape inside @ByteArray(...), which needs no other quoting.
std::string placementText(const QByteArray& geometry) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "[MainWindow]\ngeometry=@ByteArray(";
    for (const char c : geometry) {
        const auto b = static_cast<unsigned char>(c);
        text += "\\x";
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    text += ")\n";
    return text;
}

// The screen that shows most of the rectangle, or none.
QScreen* screenShowing(const QRect& frame) {
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->availableGeometry().intersected(frame);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

}  // namespace

void restoreWindowPlacement(QWidget* window, const std::string& appDir) {
    if (!window || appDir.empty()) return;
    const QSettings settings(QFile::decodeName(QByteArray::fromStdString(placementPath(appDir))), QSettings::IniFormat);
    const QByteArray geometry = settings.value("MainWindow/geometry").toByteArray();
    if (geometry.isEmpty() || !window->restoreGeometry(geometry)) return;
    // restoreGeometry keeps a window on the screen it was saved on; when no
    // screen shows enough of it to grab, bring it to the primary screen.
    const QRect frame = window->frameGeometry();
    QScreen* screen = screenShowing(frame);
    if (screen && screen->availableGeometry().intersected(frame).height() >= 24) return;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return;
    const QRect avail = primary->availableGeometry();
    window->move(avail.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

void saveWindowPlacement(const QWidget* window, const std::string& appDir) {
    if (!window || appDir.empty()) return;
    // Written like the configuration, whole and at once: no lock files, and a
    // kill while saving leaves the previous place.
    ReplaceFile(placementPath(appDir), placementText(window->saveGeometry()));
}

}  // namespace routelet::platform
