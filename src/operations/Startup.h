// Bringing the panel up, the main window's menu commands, and shutting down.
#pragma once

#include "ground/Panel.h"

#include <string>

namespace routelet {

// The main window's load handler: initialises the state, reads the
// configuration and starts the configured link mode, asking for the login or
// the first configuration when needed. appDir must end in a separator.
void StartUp(Panel& panel, const std::string& appDir);

// Tick of tmrFileCheck: the File-Mode refresh cycle or the TCP/IP poll.
void FileCheckTick(Panel& panel);

// Menu commands. Those that open a modal dialog take the main window out of
// the top-most z-order for the dialog's time.
void MenuSetup(Panel& panel);
void MenuPassword(Panel& panel);
void MenuDisplayList(Panel& panel);
void MenuConnect(Panel& panel);
void MenuContents(Panel& panel);
void MenuAbout(Panel& panel);

// Saves the configuration and display list, stops the main timer and closes
// every window. The caller makes sure it runs once.
void Unload_Program(Panel& panel);

namespace texts {
inline const std::string ConfigErrorText =
    "System Not Yet Configured.\rPlease specify a User name and Password then specify the\r"
    "TRQ gridhost location and destination to be controlled";
}

}  // namespace routelet
