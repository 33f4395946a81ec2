/*
 * Raises an alert event for assistive tools on the widget, then passes the widget to the listener
 * when one is set.
 */
#include "platform/AccessibleAlert.h"

#include <QAccessible>
#include <QWidget>

namespace routelet::platform {

namespace {
std::function<void(QWidget*)>& listener() {
    // Starts empty, so alerts reach no listener until one is set.
    static std::function<void(QWidget*)> current;
    return current;
}
}  // namespace

void raiseAccessibleAlert(QWidget* source) {
    QAccessibleEvent event(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
    if (listener()) listener()(source);
}

void setAccessibleAlertListener(std::function<void(QWidget*)> l) { listener() = std::move(l); }

}  // namespace routelet::platform
