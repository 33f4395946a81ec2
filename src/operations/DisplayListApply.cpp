#include "operations/DisplayListApply.h"

#include "operations/DisplayListRows.h"

namespace routelet {

void ApplyDisplayList(Panel& panel, const std::vector<std::string>& keys) {
    panel.state.DisplayListFlags = FlagsFromKeys(keys, panel.state.NumSources);
}

}  // namespace routelet
