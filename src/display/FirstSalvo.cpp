#include "display/FirstSalvo.h"

#include "display/MainWindowDrawing.h"

namespace routelet {

void EndSalvoChoice(PanelState& s) {
    s.SalvoKeyEntry = False;
    s.SalvoSent = NoSalvoSent;
    s.Preset.salvo = NoEntry;
    s.Preset.key = FirstKeyNumber;
}

void DisplayFirstSalvo(Panel& panel) {
    PanelState& s = panel.state;
    if (isFalse(s.SalvoMode)) return;
    // Showing the salvo list anew (a new salvo table, a new connection) ends
    // any key entry: its salvo is no longer named on screen, so no Take may
    // execute it.
    EndSalvoChoice(s);
    if (s.NumSalvos > 0) s.Preset.salvo = valueAt<std::int16_t>(s.SalvoListNumbers, 0, NoEntry);
    DrawMainWindow(panel);
}

}  // namespace routelet
