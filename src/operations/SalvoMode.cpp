#include "operations/SalvoMode.h"

#include "display/FirstSalvo.h"
#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "link/Outbound.h"

#include <optional>

namespace routelet {

namespace {

// The key a salvo must be given (0: none), or nothing when the salvo is not
// in the current salvo table or the keys of this connection's server have
// not arrived; such a salvo is never executed.
std::optional<int> keyOfSalvo(const PanelState& s, int salvo) {
    if (!s.SalvoKeysCurrent || SalvoListPosition(s, salvo) < 0) return std::nullopt;
    if (salvo < 0 || salvo >= static_cast<long long>(s.SalvoKeys.size())) return std::nullopt;
    return s.SalvoKeys[static_cast<std::size_t>(salvo)];
}

void showResult(Panel& panel, SalvoResult result) {
    panel.state.SalvoShown = result;
    panel.view.setTimerEnabled(MainTimer::SalvoMsg, true);
}

void beginKeyEntry(PanelState& s, int salvo) {
    s.SalvoKeyEntry = True;
    s.SalvoSent = static_cast<std::int16_t>(salvo);
    s.Preset.key = FirstKeyNumber;
}

}  // namespace

void ToggleSalvoMode(Panel& panel) {
    PanelState& s = panel.state;
    if (!isFalse(s.SalvoMode)) {
        s.SalvoMode = False;
        s.SalvoKeyEntry = False;
        s.SalvoShown = SalvoResult::None;
        s.KeyedSalvoShown = NoEntry;
        // A result display cut short here must not bring salvo mode back
        // when its timer runs out.
        panel.view.setTimerEnabled(MainTimer::SalvoMsg, false);
        DisplayCurrentInput(panel, true);
    } else {
        s.SalvoMode = True;
        DisplayFirstSalvo(panel);
    }
}

void SalvoTake(Panel& panel) {
    PanelState& s = panel.state;
    if (s.NumSalvos <= 0) {
        ToggleSalvoMode(panel);
        return;
    }
    // While a result shows, a Take waits for the display to end.
    if (s.SalvoShown != SalvoResult::None) return;

    const int salvo = s.Preset.salvo;
    const std::optional<int> key = keyOfSalvo(s, salvo);
    if (!key) {
        s.SalvoSent = NoSalvoSent;
        showResult(panel, SalvoResult::Failed);
    } else if (*key == 0) {
        s.SalvoSent = static_cast<std::int16_t>(salvo);
        SendSalvoExecute(panel, s.SalvoSent);
        showResult(panel, SalvoResult::Executed);
    } else {
        beginKeyEntry(s, salvo);
    }
    DrawMainWindow(panel);
}

void KeyTake(Panel& panel) {
    PanelState& s = panel.state;
    // The key compared is one below the number shown: "Key 002" is compared
    // as key 1.
    const int key = s.Preset.key - 1;
    s.KeyedSalvoShown = s.SalvoSent;
    if (keyOfSalvo(s, s.SalvoSent) == key) {
        SendSalvoExecute(panel, s.SalvoSent);
        showResult(panel, SalvoResult::Executed);
    } else {
        showResult(panel, SalvoResult::Failed);
    }
    s.SalvoKeyEntry = False;
    s.SalvoSent = NoSalvoSent;
    DrawMainWindow(panel);
}

void SalvoMsgTick(Panel& panel) {
    panel.view.setTimerEnabled(MainTimer::SalvoMsg, false);
    panel.state.SalvoShown = SalvoResult::None;
    panel.state.KeyedSalvoShown = NoEntry;
    if (!isFalse(panel.state.SalvoMode))
        ToggleSalvoMode(panel);
    else
        DrawMainWindow(panel);
}

}  // namespace routelet
