#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace routelet::platform {

namespace {

QString placementPath(const std::string& appDir) {
    return QString::fromStdString(appDir) + QLatin1String(WindowPlacementFile);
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
    QSettings settings(placementPath(appDir), QSettings::IniFormat);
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
    QSettings settings(placementPath(appDir), QSettings::IniFormat);
    settings.setValue("MainWindow/geometry", window->saveGeometry());
    settings.setValue("MainWindow/screen", window->screen() ? window->screen()->name() : QString());
    settings.sync();
}

}  // namespace routelet::platform
