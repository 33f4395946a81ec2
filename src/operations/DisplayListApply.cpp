#include "operations/DisplayListApply.h"

#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "files/Config.h"
#include "operations/DisplayListRows.h"

namespace routelet {

void ApplyDisplayList(Panel& panel, const std::vector<std::string>& keys) {
    panel.state.DisplayListFlags = FlagsFromKeys(keys, panel.state.NumSources);
    // Saved at once: DisplayList.dat is what the next start reads, and an
    // edit must not wait for the next save of the whole configuration.
    SaveDisplayList(panel.state);
    KeepPresetInTables(panel.state);
    DrawMainWindow(panel);
}

}  // namespace routelet
