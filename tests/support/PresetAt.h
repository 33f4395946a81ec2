// Reading and placing the preset by list position in tests: the selector
// value that stands for it in the mode shown (a source or salvo position, or
// a key number less two).
#pragma once

#include "display/Selector.h"
#include "ground/PanelState.h"

namespace routelet::test {

inline void PlacePresetAt(PanelState& s, int position) {
    if (isTrue(s.SalvoKeyEntry))
        s.Preset.key = position + FirstKeyNumber;
    else if (!isFalse(s.SalvoMode))
        SetPresetToSalvoPosition(s, position);
    else
        SetPresetToSourcePosition(s, position);
}

}  // namespace routelet::test
