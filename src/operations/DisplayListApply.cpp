#include "operations/DisplayListApply.h"

#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "operations/DisplayListRows.h"

namespace routelet {

void ApplyDisplayList(Panel& panel, const std::vector<std::string>& keys) {
    panel.state.DisplayListFlags = FlagsFromKeys(keys, panel.state.NumSources);
    KeepPresetInTables(panel.state);
    DrawMainWindow(panel);
}

}  // namespace routelet
