/*
 * Holds the fixed texts the setup dialog shows in its help label and in the tool-tips of its
 * timing boxes. SetupHelpText turns a topic into its text; only TimeOut and RefreshRate look at
 * the mode flag, because the same two boxes count polls and seconds in TCP/IP mode but seconds and
 * milliseconds in file mode. SetupHelpInitialText stands apart from the topics and fills the label
 * before any control has been hovered.
 */
#include "dialogs/SetupHelpTexts.h"

namespace routelet {

// The texts are shown exactly as written here, double blanks and trailing
// blanks included.
const std::string SetupHelpInitialText =
    "Specify the drive and directory where TRQ Server software is installed, verify the server's location using "
    "the verify button and then select the destination (output) which will be controlled and set the Stay On Top "
    "option.";

// The four tool-tips pair up with the two modes: poll rate and IP time-out belong to the TCP/IP
// boxes, refresh rate and file time-out to the file boxes, so the units differ between boxes that
// share a help topic.
const char* const PollRateToolTip = "Seconds between polls of the TRQ Server Module";
const char* const IpTimeOutToolTip = "Polls left unanswered before the link to the TRQ Server Module is dropped";
const char* const RefreshRateToolTip = "Milliseconds between reads of the server's .ndf files";
const char* const FileTimeOutToolTip = "Seconds without readable .ndf files before the server counts as lost";

// Every topic except TimeOut and RefreshRate ignores tcpIpSelected. For example, TimeOut with true
// gives the text in polls, while TimeOut with false gives the text in seconds.
std::string SetupHelpText(SetupHelpTopic topic, bool tcpIpSelected) {
    switch (topic) {
        case SetupHelpTopic::FileMode:
            return "When selected, the Routelet uses network data files maintained by the TRQ Server software to "
                   "communicate with the TRQ Routing Switcher.";
        case SetupHelpTopic::TcpIpMode:
            return "When selected, the Routelet communicates with the TRQ Server Module via TCP/IP and the Server "
                   "Module connects serially to the TRQ Routing Switcher.";
        case SetupHelpTopic::HideInhibits:
            return "When selected, sources inhibited for the selected destination will not be displayed in the "
                   "selection list. ";
        case SetupHelpTopic::StayOnTop:
            return "Select this option to keep the TRQ Routelete displayed on top of other Windows applications.";
        case SetupHelpTopic::Ok:
            return "Save and use the current information.  The entered information will be written to the "
                   "trqntpnl.ini file.";
        case SetupHelpTopic::Cancel:
            return "Abort any changes made and restore previous information. ";
        case SetupHelpTopic::DirectorySelect:
            return "Select the Drive and Directory where the TRQ Server software is installed ";
        case SetupHelpTopic::IpAddress:
            return "Enter the IP Address of the computer running the TRQ Server Module.  ";
        case SetupHelpTopic::IpPort:
            return "Enter the IP Port used by the TRQ Server Module.  The default is 1250.";
        case SetupHelpTopic::Password:
            return "If desired, enter the Password required by the Server Module for login by a Routelet.  If no "
                   "Password is entered and one is required by the Server Module, the user will be prompted to "
                   "enter the required password.";
        case SetupHelpTopic::TimeOut:
            // The flag should follow the mode button currently selected on screen, not the saved
            // mode, so the text matches the box the operator is editing.
            return tcpIpSelected
                       ? "Enter the Time Out period in polls.  This is the number of polls the Routelet will leave "
                         "unanswered before disconnecting from the Server Module when it fails to respond to its polls."
                       : "Enter the Time Out period in seconds.  This is the length of time the Routelet will wait "
                         "before it considers it has been disconnected from the switcher when it is unable to find "
                         "or access the .ndf files.";
        case SetupHelpTopic::RefreshRate:
            return tcpIpSelected ? "Enter the Refresh Rate in seconds.  This is how often the Routelet will poll the "
                                   "Server Module. "
                                 : "Enter the Refresh Rate in milliseconds.  This is how often the Routelet reads the .ndf "
                                   "files created and maintained by the Server Module. ";
    }
    // Reached only for a value outside the listed topics, which yields an empty text.
    return {};
}

}  // namespace routelet
