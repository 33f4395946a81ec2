#include "core/SalvoMode.h"

#include "core/Selector.h"
#include "link/Outbound.h"

#include <algorithm>
#include <optional>
#include <string>

namespace routelet {

namespace {

const std::string CaptionSalvoMode = "Salvo &Mode";
const std::string CaptionCrosspointMode = "Crosspoint &Mode";
const std::string InputTextSalvoMode = "Salvo Mode";
const std::string ResultExecuted = "Executed";
const std::string ResultFailed = "Failed";
const std::string FirstKeyText = "Key 002";
constexpr int HighestKeySelectorValue = 254;

// The key a salvo must be given (0: none), or nothing when the salvo tables
// do not know the salvo; such a salvo is never executed.
std::optional<int> keyOfSalvo(const PanelState& s, int salvo) {
    if (salvo < 0 || salvo >= static_cast<long long>(s.SalvoKeys.size())) return std::nullopt;
    return s.SalvoKeys[static_cast<std::size_t>(salvo)];
}

void showResult(Panel& panel, const std::string& result) {
    panel.view.setPresetText(result);
    panel.view.setTimerEnabled(MainTimer::SalvoMsg, true);
}

bool resultShowing(const Panel& panel) { return panel.view.timerEnabled(MainTimer::SalvoMsg); }

void beginKeyEntry(Panel& panel) {
    PanelState& s = panel.state;
    s.SalvoKeyEntry = True;
    panel.view.setInputText(valueAt(s.SalvoNames, s.PresetIndex));
    panel.view.setPresetText(FirstKeyText);
    panel.view.setSelectorMax(HighestKeySelectorValue);
    panel.view.setSelectorValue(0);  // its change handler shows the first key again
}

}  // namespace

void ToggleSalvoMode(Panel& panel) {
    PanelState& s = panel.state;
    if (!isFalse(s.SalvoMode)) {
        s.SalvoMode = False;
        s.SalvoKeyEntry = False;
        // A result display cut short here must not bring salvo mode back
        // when its timer runs out.
        panel.view.setTimerEnabled(MainTimer::SalvoMsg, false);
        panel.view.setMenuCaption(MainMenu::SalvoMode, CaptionSalvoMode);
        DisplayCurrentInput(panel, true);
    } else {
        s.SalvoMode = True;
        panel.view.setMenuCaption(MainMenu::SalvoMode, CaptionCrosspointMode);
        DisplayFirstSalvo(panel);
    }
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

void SalvoTake(Panel& panel) {
    PanelState& s = panel.state;
    if (s.NumSalvos <= 0) {
        ToggleSalvoMode(panel);
        return;
    }
    // While a result shows, the preset may still hold a key number rather
    // than a salvo position; a Take then waits for the display to end.
    if (resultShowing(panel)) return;

    s.SalvoSent = valueAt<std::int16_t>(s.SalvoListNumbers, s.PresetIndex, NoSalvoSent);
    const std::optional<int> key = keyOfSalvo(s, s.SalvoSent);
    if (!key) {
        s.SalvoSent = NoSalvoSent;
        showResult(panel, ResultFailed);
    } else if (*key == 0) {
        SendSalvoExecute(panel, s.SalvoSent);
        showResult(panel, ResultExecuted);
    } else {
        beginKeyEntry(panel);
    }
}

void KeyTake(Panel& panel) {
    PanelState& s = panel.state;
    // The key compared is one below the number shown: selector value 0 shows
    // "Key 002" and is compared as key 1.
    const int key = panel.view.selectorValue() + 1;
    if (keyOfSalvo(s, s.SalvoSent) == key) {
        SendSalvoExecute(panel, s.SalvoSent);
        panel.view.setPresetText(ResultExecuted);
    } else {
        panel.view.setPresetText(ResultFailed);
    }
    s.SalvoKeyEntry = False;
    s.SalvoSent = NoSalvoSent;
    panel.view.setTimerEnabled(MainTimer::SalvoMsg, true);
}

void SalvoMsgTick(Panel& panel) {
    panel.view.setTimerEnabled(MainTimer::SalvoMsg, false);
    if (!isFalse(panel.state.SalvoMode)) ToggleSalvoMode(panel);
}

}  // namespace routelet
