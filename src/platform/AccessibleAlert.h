// Alerts for assistive tools: a screen reader announces the widget's text at
// once, whatever has the focus.
#pragma once

#include <functional>

class QWidget;

namespace routelet::platform {

void raiseAccessibleAlert(QWidget* source);

// Also tells `listener` of every alert raised (nullptr to stop). Assistive
// tools are not running where tests run, so this is how a test hears them.
void setAccessibleAlertListener(std::function<void(QWidget*)> listener);

}  // namespace routelet::platform
