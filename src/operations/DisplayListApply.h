// The display list editor's OK: the rows of its current list become the
// display list flags. The editor only gathers the rows' keys.
#pragma once

#include "ground/Panel.h"

#include <string>
#include <vector>

namespace routelet {

// DisplayListFlags := NumSources characters "0" with "1" at each source a key
// names ("Ch.0001" is source 0). Keys naming no source of the current
// tables, or none at all, are left out; the order of the keys does not matter.
// The flags are saved to DisplayList.dat at once (SaveDisplayList).
void ApplyDisplayList(Panel& panel, const std::vector<std::string>& keys);

}  // namespace routelet
