// The server software's network data files in ServerPath (File Mode).
#pragma once

#include "ground/Panel.h"

namespace routelet {

// Source and destination names; shows no message of its own.
bool ReadAlphaFile(Panel& panel);
// All four tables, the output-channel checks and the first display.
bool ReadServerFiles(Panel& panel);
// Whether the directory (ending in a separator) holds a names file at all.
bool HasNamesFile(const std::string& directory);

// What status panel 1 reports, from StatusByte: 1 link up, 0 link down, any
// other value leaves it as it is.
void ShowSerialLinkStatus(Panel& panel);

}  // namespace routelet
