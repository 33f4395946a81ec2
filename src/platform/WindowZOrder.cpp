#include "platform/WindowZOrder.h"

#include <QWidget>
#include <QWindow>

namespace routelet::platform {

void setZOrder(QWidget* window, std::int32_t insertAfter) {
    if (!window) return;
    const bool topMost = insertAfter == -1;
    if (isTopMost(window) == topMost) return;
    QWindow* native = window->windowHandle();
    if (!native) {
        // Not on screen yet: the flag takes effect when the window is created.
        window->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
        return;
    }
    // QWidget::setWindowFlags would re-create the native window, which hides
    // it and can take the modal dialogs that belong to it off the screen. The
    // window system is told directly instead, and the widget's own record of
    // its flags is brought in line without re-creating anything.
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topMost);
    window->overrideWindowFlags(flags);
    native->setFlags(flags);
}

bool isTopMost(const QWidget* window) {
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

}  // namespace routelet::platform
