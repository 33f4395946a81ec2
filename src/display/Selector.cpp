#include "display/Selector.h"

#include <cstdio>

namespace routelet {

namespace {

// "Key " and the key number shown for a selector value: value 0 shows key 2.
std::string keyText(int selectorValue) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", selectorValue + 2);
    return std::string("Key ") + digits;
}

void showPreset(Panel& panel, const std::string& text) {
    panel.view.setPresetColor(panel.state.PresetColor);
    panel.view.setPresetText(text);
}

// The program's own move of the selector; the change event it raises returns
// at once because SelectorBusy is set.
void moveSelectorQuietly(Panel& panel, int value) {
    panel.state.SelectorBusy = True;
    panel.view.setSelectorValue(value);
}

// Direction of the operator's click from prev to current, seeing a jump
// between the two ends as a wrap rather than a long move.
int travelDirection(int prev, int current, int last) {
    if (current == last && prev == 0) return -1;
    if (prev == last && current == 0) return +1;
    if (current < prev) return -1;
    return +1;
}

int nextPosition(int current, int direction, int last) {
    if (direction > 0 && current >= last) return 0;
    if (direction < 0 && current <= 0) return last;
    return current + direction;
}

void showSalvoAtPreset(Panel& panel) {
    PanelState& s = panel.state;
    if (s.NumSalvos == 0) return;
    if (inRange(s.PresetIndex, s.SalvoNames.size())) showPreset(panel, s.SalvoNames[static_cast<std::size_t>(s.PresetIndex)]);
    s.SelectorBusy = False;
}

// Moves the preset from the clicked position to the next offered entry in
// the direction of travel. When no entry is offered at all, the click is
// undone: preset and selector go back to where they were and the preset
// window keeps its text.
void skipToOfferedSource(Panel& panel, int prev) {
    PanelState& s = panel.state;
    const int beforeClick = prev;
    const int last = s.NumSources - 1;
    for (int checked = 0; checked < s.NumSources; ++checked) {
        if (IsOffered(s, s.PresetIndex)) {
            showPreset(panel, s.SourceList[static_cast<std::size_t>(s.PresetIndex)]);
            s.SelectorBusy = False;
            return;
        }
        const int direction = travelDirection(prev, s.PresetIndex, last);
        prev = s.PresetIndex;
        s.PresetIndex = nextPosition(s.PresetIndex, direction, last);
        moveSelectorQuietly(panel, s.PresetIndex);
    }
    moveSelectorQuietly(panel, beforeClick);
    s.PresetIndex = panel.view.selectorValue();
    s.SelectorBusy = False;
}

}  // namespace

// List position of the source routed as `source`, or -1 when the tables do
// not know it. The File-Mode readers keep SourcePosition. Over TCP/IP the
// source-name message's own map is used; the "- OFF -" entry that follows the
// received names is not in it and sits at the position of its number. The
// last source is looked up in the map whenever the map holds it, since on a
// switcher without the OFF entry it is a real source in a name-sorted list.
int ListPositionOfSource(const PanelState& s, int source) {
    if (!isTrue(s.TcpIpMode)) return valueAt<std::int16_t>(s.SourcePosition, source, -1);
    const bool lastOrBeyond = source >= s.NumSources - 1;
    if (lastOrBeyond && !inRange(source, s.SourcePositionTcp.size())) return source;
    return valueAt<std::int16_t>(s.SourcePositionTcp, source, -1);
}

namespace {

// Name of the destination feeding a destination whose entries are all
// linked ones; false when the tables do not know it.
bool linkedDestinationName(const PanelState& s, const OutputRec& r, std::string& name) {
    const int position = valueAt<std::int16_t>(s.DestPosition, r.LinkedDests[0], -1);
    if (!inRange(position, s.DestList.size())) return false;
    name = s.DestList[static_cast<std::size_t>(position)];
    return true;
}

void showRoutedSource(Panel& panel, const OutputRec& r, bool setPreset) {
    PanelState& s = panel.state;
    if (r.SourceCount > 0 && r.LinkedCount == r.SourceCount) {
        std::string name;
        if (linkedDestinationName(s, r, name)) {
            panel.view.setInputColor(s.CurrentColor);
            panel.view.setInputText(name);
        }
        return;  // the preset stays where the operator left it
    }

    const int position = ListPositionOfSource(s, r.Sources[0]);
    if (!inRange(position, s.SourceList.size())) return;
    const std::string& name = s.SourceList[static_cast<std::size_t>(position)];
    panel.view.setInputText(name);
    if (setPreset) {
        panel.view.setPresetText(name);
        s.PresetIndex = position;
        panel.view.setSelectorValue(position);
    }
}

}  // namespace

bool IsOffered(const PanelState& s, int position) {
    if (!inRange(position, s.SourceList.size()) || !inRange(position, s.SourceListNumbers.size())) return false;
    const std::string& name = s.SourceList[static_cast<std::size_t>(position)];
    if (!name.empty() && name.front() == '{') return false;

    const int number = s.SourceListNumbers[static_cast<std::size_t>(position)];
    if (isTrue(s.HideInhibits) && s.InhibitMap.at(s.OutputChannel, number) == 1) return false;

    // DisplayListFlags holds one character per source number, "1" = offered.
    if (!inRange(number, s.DisplayListFlags.size())) return false;
    return s.DisplayListFlags[static_cast<std::size_t>(number)] == '1';
}

void StepSelector(Panel& panel) {
    PanelState& s = panel.state;
    if (isTrue(s.SelectorBusy)) return;
    if (panel.view.inputText() == texts::NoSystem) return;

    const int prev = s.PresetIndex;
    s.PresetIndex = panel.view.selectorValue();

    if (isTrue(s.SalvoKeyEntry)) {
        panel.view.setPresetText(keyText(s.PresetIndex));
        return;
    }
    if (!isFalse(s.SalvoMode)) {
        showSalvoAtPreset(panel);
        return;
    }
    skipToOfferedSource(panel, prev);
}

void DisplayCurrentInput(Panel& panel, bool setPreset) {
    PanelState& s = panel.state;
    if (isTrue(s.SalvoMode)) return;
    if (panel.view.inputText() == texts::NoSystem) return;

    s.SelectorBusy = True;
    panel.view.setSelectorMax(s.NumSources - 1);
    if (inRange(s.OutputChannel, s.Crosspoints.size()))
        showRoutedSource(panel, s.Crosspoints[static_cast<std::size_t>(s.OutputChannel)], setPreset);
    s.SelectorBusy = False;
}

}  // namespace routelet
