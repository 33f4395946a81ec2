#include "display/FirstSalvo.h"

#include "display/MainWindowDrawing.h"
#include "display/Selector.h"

namespace routelet {

void EndSalvoChoice(PanelState& s) {
    s.SalvoKeyEntry = False;
    s.SalvoSent = NoSalvoSent;
    s.Preset.salvo = NoEntry;
    s.Preset.salvoEntry = NoEntry;
    s.Preset.key = FirstKeyNumber;
    s.KeyedSalvoShown = NoEntry;
}

void DisplayFirstSalvo(Panel& panel) {
    PanelState& s = panel.state;
    if (isFalse(s.SalvoMode)) return;
    // Showing the salvo list anew (a new salvo table, a new connection) ends
    // any key entry: its salvo is no longer named on screen, so no Take may
    // execute it.
    EndSalvoChoice(s);
    SetPresetToSalvoPosition(s, 0);
    DrawMainWindow(panel);
}

}  // namespace routelet
