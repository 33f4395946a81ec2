// Modal message boxes. Tests replace the box with an answering function, so
// no test ever blocks on a pop-up.
#pragma once

#include "ground/PanelView.h"

#include <functional>
#include <string>

class QWidget;

namespace routelet::platform {

using MessageBoxHandler =
    std::function<MsgResult(const std::string& text, const std::string& title, MsgIcon icon, MsgButtons buttons)>;

// Shows a modal box; text and title are single-byte (Latin-1) texts and a
// carriage return in the text starts a new line.
MsgResult showMessageBox(QWidget* parent, const std::string& text, const std::string& title, MsgIcon icon,
                         MsgButtons buttons);

// Installs a replacement for the real box (pass nullptr to restore it).
void setMessageBoxHandler(MessageBoxHandler handler);

}  // namespace routelet::platform
