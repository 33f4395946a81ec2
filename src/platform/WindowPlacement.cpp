#include "platform/WindowPlacement.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace routelet::platform {

namespace {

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

std::string windowGeometry(const QWidget* window) {
    if (!window) return {};
    const QByteArray bytes = window->saveGeometry();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool restoreWindowGeometry(QWidget* window, const std::string& geometry) {
    if (!window || geometry.empty()) return false;
    if (!window->restoreGeometry(QByteArray::fromStdString(geometry))) return false;
    // restoreGeometry keeps a window on the screen it was saved on; when no
    // screen shows enough of it to grab, bring it to the primary screen.
    const QRect frame = window->frameGeometry();
    QScreen* screen = screenShowing(frame);
    if (screen && screen->availableGeometry().intersected(frame).height() >= 24) return true;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return true;
    const QRect avail = primary->availableGeometry();
    window->move(avail.center() - QPoint(frame.width() / 2, frame.height() / 2));
    return true;
}

void centreOnPrimaryScreen(QWidget* window) {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!window || !primary) return;
    window->adjustSize();
    const QRect avail = primary->availableGeometry();
    window->move(avail.center() - QPoint(window->width() / 2, window->height() / 2));
}

std::optional<std::string> readLegacyWindowGeometry(const std::string& appDir) {
    if (appDir.empty()) return std::nullopt;
    const std::string path = appDir + LegacyWindowPlacementFile;
    if (!QFile::exists(QFile::decodeName(QByteArray::fromStdString(path)))) return std::nullopt;
    // That file has QSettings' INI form, read without taking a lock file.
    const QSettings settings(QFile::decodeName(QByteArray::fromStdString(path)), QSettings::IniFormat);
    const QByteArray geometry = settings.value("MainWindow/geometry").toByteArray();
    if (geometry.isEmpty()) return std::nullopt;
    return std::string(geometry.constData(), static_cast<std::size_t>(geometry.size()));
}

}  // namespace routelet::platform
