// The server software's network data files in ServerPath (File Mode).
#pragma once

#include "core/Panel.h"

namespace routelet {

// Source and destination names; shows no message of its own.
bool ReadAlphaFile(Panel& panel);
// All four tables, the output-channel checks and the first display.
bool ReadServerFiles(Panel& panel);

}  // namespace routelet
