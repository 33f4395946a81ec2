#include "display/FirstSalvo.h"

#include <algorithm>
#include <string>

namespace routelet {

namespace {
const std::string InputTextSalvoMode = "Salvo Mode";
}

void DisplayFirstSalvo(Panel& panel) {
    PanelState& s = panel.state;
    if (isFalse(s.SalvoMode)) return;
    // Showing the salvo list anew (a new salvo table, a new connection) ends
    // any key entry: its salvo is no longer named on screen, so no Take may
    // execute it.
    s.SalvoKeyEntry = False;
    s.SalvoSent = NoSalvoSent;
    s.SelectorBusy = True;
    // With no salvos the selector still keeps its one position 0.
    panel.view.setSelectorMax(std::max(s.NumSalvos - 1, 0));
    panel.view.setInputColor(s.CurrentColor);
    panel.view.setInputText(InputTextSalvoMode);
    panel.view.setPresetColor(s.PresetColor);
    panel.view.setPresetText(valueAt(s.SalvoNames, 0));
    s.PresetIndex = 0;
    panel.view.setSelectorValue(0);
    s.SelectorBusy = False;
}

}  // namespace routelet
