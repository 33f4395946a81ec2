// trqntpnl.ini and DisplayList.dat in AppDir.
#pragma once

#include "core/Panel.h"

namespace routelet {

// Reads the configuration and then the display list into the panel state and
// applies the timer period, status panel 3 and the z-order to the window.
// False for a missing file and for one that failed to read.
bool ReadIniFile(Panel& panel);
// Saves the display list, then writes the whole configuration.
bool WriteIniFile(const PanelState& s);
void SaveDisplayList(const PanelState& s);

}  // namespace routelet
