// What the operator can reach with the selector: the source numbers it stops
// on in one full turn upward from the preset.
#pragma once

#include "display/Selector.h"
#include "ground/Panel.h"
#include "support/FakeView.h"
#include "support/PresetAt.h"

#include <set>

namespace routelet::test {

inline std::set<int> OfferedSourceNumbers(Panel& panel, FakeView& view) {
    view.onSelectorChanged = [&panel] { StepSelector(panel); };
    std::set<int> offered;
    for (int click = 0; click <= view.selMax; ++click) {
        view.clickUp();
        offered.insert(panel.state.SourceListNumbers.at(static_cast<std::size_t>(PresetPosition(panel.state))));
    }
    return offered;
}

}  // namespace routelet::test
