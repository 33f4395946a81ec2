// The setup dialog's help texts, one per group of controls.
#pragma once

#include <string>

namespace routelet {

enum class SetupHelpTopic {
    FileMode,
    TcpIpMode,
    HideInhibits,
    StayOnTop,
    Ok,
    Cancel,
    DirectorySelect,
    IpAddress,
    IpPort,
    Password,
    TimeOut,      // two variants, by the mode button selected on screen
    RefreshRate,  // two variants, by the mode button selected on screen
};

// The initial text of the help label, before the mouse has been over a control.
extern const std::string SetupHelpInitialText;

std::string SetupHelpText(SetupHelpTopic topic, bool tcpIpSelected);

// The tool-tips of the timing boxes, each in its box's own unit.
extern const char* const PollRateToolTip;
extern const char* const IpTimeOutToolTip;
extern const char* const RefreshRateToolTip;
extern const char* const FileTimeOutToolTip;

}  // namespace routelet
