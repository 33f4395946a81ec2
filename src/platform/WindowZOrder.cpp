#include "platform/WindowZOrder.h"

#include <QWidget>

namespace routelet::platform {

void setZOrder(QWidget* window, std::int32_t insertAfter) {
    if (!window) return;
    const bool topMost = insertAfter == -1;
    if (isTopMost(window) == topMost) return;
    // Changing a window flag re-creates the native window and hides it; put
    // it back where it was.
    const bool wasVisible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    if (wasVisible) {
        window->setGeometry(geometry);
        window->show();
    }
}

bool isTopMost(const QWidget* window) {
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

}  // namespace routelet::platform
