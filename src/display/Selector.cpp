#include "display/Selector.h"

#include "display/MainWindowDrawing.h"

#include <algorithm>

namespace routelet {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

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

// From the clicked position, the first offered one in the direction of
// travel; -1 when no entry is offered at all (one full turn).
int offeredFrom(const PanelState& s, int prev, int clicked) {
    const int count = SourceEntryCount(s);
    const int last = count - 1;
    int position = clicked;
    for (int checked = 0; checked < count; ++checked) {
        if (IsOffered(s, position)) return position;
        const int direction = travelDirection(prev, position, last);
        prev = position;
        position = nextPosition(position, direction, last);
    }
    return -1;
}

void stepSources(Panel& panel, int clicked) {
    PanelState& s = panel.state;
    const int before = PresetSourcePosition(s);
    // A preset that names nothing has no place to travel from: upward.
    const int prev = before >= 0 ? before : clicked - 1;
    const int position = offeredFrom(s, prev, clicked);
    if (position >= 0) SetPresetToSourcePosition(s, position);
}

void stepSalvos(PanelState& s, int clicked) {
    if (clicked >= SalvoEntryCount(s)) return;
    SetPresetToSalvoPosition(s, clicked);
}

}  // namespace

int SourceEntryCount(const PanelState& s) {
    const auto lists = std::min(s.SourceList.size(), s.SourceListNumbers.size());
    return static_cast<int>(std::clamp<long long>(s.NumSources, 0, static_cast<long long>(lists)));
}

bool IsOffered(const PanelState& s, int position) {
    if (position < 0 || position >= SourceEntryCount(s)) return false;
    const std::string& name = s.SourceList[at(position)];
    if (!name.empty() && name.front() == '{') return false;

    const int number = s.SourceListNumbers[at(position)];
    if (isTrue(s.HideInhibits) && s.InhibitMap.at(s.OutputChannel, number) == 1) return false;

    // DisplayListFlags holds one character per source number, "1" = offered.
    if (!inRange(number, s.DisplayListFlags.size())) return false;
    return s.DisplayListFlags[at(number)] == '1';
}

std::vector<int> OfferedSourcePositions(const PanelState& s) {
    std::vector<int> offered;
    const int count = SourceEntryCount(s);
    for (int p = 0; p < count; ++p)
        if (IsOffered(s, p)) offered.push_back(p);
    return offered;
}

bool IsOffEntry(const PanelState& s, int position) {
    return s.SwitcherType == SwitcherType1301 && position >= 0 && position == SourceEntryCount(s) - 1 &&
           s.SourceList[at(position)] == OffSourceName;
}

bool SourceListEndsWithOff(const PanelState& s) { return IsOffEntry(s, SourceEntryCount(s) - 1); }

int ListPositionOfSource(const PanelState& s, int source) {
    if (source < 0) return -1;
    const int count = SourceEntryCount(s);
    auto isEntry = [&](int p) { return p >= 0 && p < count && s.SourceListNumbers[at(p)] == source && !IsOffEntry(s, p); };
    // The number-to-position map, when it still agrees with the list;
    // otherwise the list itself, first match.
    const int mapped = valueAt<std::int16_t>(s.SourcePosition, source, -1);
    if (isEntry(mapped)) return mapped;
    for (int p = 0; p < count; ++p)
        if (isEntry(p)) return p;
    return -1;
}

bool IsOffNumber(const PanelState& s, int source) {
    return (source == s.NumSources - 1 || source == OffSourceWireNumber) && SourceListEndsWithOff(s);
}

int ListPositionOfRoutedSource(const PanelState& s, int source) {
    if (IsOffNumber(s, source)) return SourceEntryCount(s) - 1;
    return ListPositionOfSource(s, source);
}

int RoutedSourceNumber(const PanelState& s) {
    if (s.NoControlledDestination || !inRange(s.OutputChannel, s.Crosspoints.size())) return NoEntry;
    return s.Crosspoints[at(s.OutputChannel)].Sources[0];
}

bool RoutedSourceReported(const PanelState& s) {
    return !s.NoControlledDestination && inRange(s.OutputChannel, s.Crosspoints.size()) &&
           s.Crosspoints[at(s.OutputChannel)].Reported;
}

int RouteNumber(const PanelState& s, int destination) {
    if (!inRange(destination, s.Crosspoints.size())) return NoEntry;
    const OutputRec& r = s.Crosspoints[at(destination)];
    if (!r.Reported) return NoEntry;
    // "Nothing routed" is only an entry where the list ends with "- OFF -".
    if (r.Route == RouteKind::Nothing) return SourceListEndsWithOff(s) ? s.NumSources - 1 : NothingRouted;
    return r.Sources[0];
}

int RoutedEntryPosition(const PanelState& s) {
    if (!RoutedSourceReported(s)) return -1;
    const int routed = RouteNumber(s, s.OutputChannel);
    if (routed == NoEntry || routed == NothingRouted) return -1;
    return ListPositionOfRoutedSource(s, routed);
}

int PresetSourcePosition(const PanelState& s) {
    if (s.NoSystem) return -1;
    if (s.Preset.off) {
        const int last = SourceEntryCount(s) - 1;
        return SourceListEndsWithOff(s) ? last : -1;
    }
    // Of two entries with the preset's number, the one chosen.
    const int chosen = s.Preset.sourceEntry;
    if (s.Preset.source >= 0 && chosen >= 0 && chosen < SourceEntryCount(s) &&
        s.SourceListNumbers[at(chosen)] == s.Preset.source && !IsOffEntry(s, chosen))
        return chosen;
    return ListPositionOfSource(s, s.Preset.source);
}

int SalvoEntryCount(const PanelState& s) {
    const auto lists = std::min(s.SalvoNames.size(), s.SalvoListNumbers.size());
    return static_cast<int>(std::clamp<long long>(s.NumSalvos, 0, static_cast<long long>(lists)));
}

int PresetSalvoPosition(const PanelState& s) {
    const int chosen = s.Preset.salvoEntry;
    if (s.Preset.salvo >= 0 && chosen >= 0 && chosen < SalvoEntryCount(s) && s.SalvoListNumbers[at(chosen)] == s.Preset.salvo)
        return chosen;
    return SalvoListPosition(s, s.Preset.salvo);
}

void SetPresetToSalvoPosition(PanelState& s, int position) {
    const bool entry = position >= 0 && position < SalvoEntryCount(s);
    s.Preset.salvo = entry ? s.SalvoListNumbers[at(position)] : NoEntry;
    s.Preset.salvoEntry = entry ? position : NoEntry;
}

int SalvoListPosition(const PanelState& s, int salvo) {
    if (salvo < 0) return -1;
    const int count = SalvoEntryCount(s);
    const int mapped = valueAt<std::int16_t>(s.SalvoPosition, salvo, -1);
    if (mapped >= 0 && mapped < count && s.SalvoListNumbers[at(mapped)] == salvo) return mapped;
    for (int p = 0; p < count; ++p)
        if (s.SalvoListNumbers[at(p)] == salvo) return p;
    return -1;
}

int PresetPosition(const PanelState& s) {
    if (isTrue(s.SalvoKeyEntry)) return s.Preset.key - FirstKeyNumber;
    if (!isFalse(s.SalvoMode)) return PresetSalvoPosition(s);
    return PresetSourcePosition(s);
}

void SetPresetToSourcePosition(PanelState& s, int position) {
    if (position < 0 || position >= SourceEntryCount(s)) return;
    s.Preset.off = IsOffEntry(s, position);
    s.Preset.source = s.Preset.off ? NoEntry : s.SourceListNumbers[at(position)];
    s.Preset.sourceEntry = position;
}

bool RoutedSourceKnown(const PanelState& s) {
    if (!RoutedSourceReported(s)) return false;
    if (isTrue(s.TcpIpMode)) return (s.PendingRequests & PendingXptMap) == 0;
    return s.CrosspointMapRead;
}

namespace {
// The routed source's list position, or -1 while the panel has not been told
// what is routed or the tables do not list it.
int knownRoutedPosition(const PanelState& s) { return RoutedSourceKnown(s) ? RoutedEntryPosition(s) : -1; }
}  // namespace

// Before the map came the panel does not know what is routed, and a routed
// source the tables do not list has no entry: then the preset is kept to
// the tables (another destination may offer other sources) instead of going
// onto a guess.
void SetPresetToRoutedSource(PanelState& s) {
    const int position = knownRoutedPosition(s);
    if (position >= 0)
        SetPresetToSourcePosition(s, position);
    else
        KeepPresetInTables(s);
}

void PadDisplayListToSources(PanelState& s) {
    const auto count = static_cast<std::size_t>(std::max(s.NumSources, 0));
    if (s.DisplayListFlags.size() < count) s.DisplayListFlags.resize(count, '1');
}

void KeepPresetInTables(PanelState& s) {
    if (s.NoSystem) return;  // the numbers wait for the tables to come back
    const int routed = knownRoutedPosition(s);
    const int preset = PresetSourcePosition(s);
    if (preset >= 0 && IsOffered(s, preset)) return;
    if (IsOffered(s, routed)) {
        SetPresetToSourcePosition(s, routed);
        return;
    }
    const std::vector<int> offered = OfferedSourcePositions(s);
    if (!offered.empty()) {
        SetPresetToSourcePosition(s, offered.front());
        return;
    }
    // Nothing is offered: the routed source, as the first display shows it.
    if (routed >= 0) {
        SetPresetToSourcePosition(s, routed);
        return;
    }
    s.Preset.source = NoEntry;
    s.Preset.off = false;
    s.Preset.sourceEntry = NoEntry;
}

void StepSelector(Panel& panel) {
    PanelState& s = panel.state;
    if (isTrue(s.SelectorBusy)) return;
    // Without tables there is nothing to select: the selector may move, the
    // preset stays as it is.
    if (s.NoSystem) return;
    const int clicked = panel.view.selectorValue();
    if (s.SalvoShown != SalvoResult::None) {
        // The result stays until its timer ends it; the selector goes back.
    } else if (isTrue(s.SalvoKeyEntry)) {
        s.Preset.key = std::clamp(clicked + FirstKeyNumber, FirstKeyNumber, LastKeyNumber);
    } else if (!isFalse(s.SalvoMode)) {
        stepSalvos(s, clicked);
    } else {
        stepSources(panel, clicked);
    }
    DrawMainWindow(panel);
}

void DisplayCurrentInput(Panel& panel, bool setPreset) {
    PanelState& s = panel.state;
    if (setPreset && isFalse(s.SalvoMode) && !s.NoSystem) {
        // A destination fed from another destination leaves the preset alone.
        const bool linkedOnly = inRange(s.OutputChannel, s.Crosspoints.size()) && [&] {
            const OutputRec& r = s.Crosspoints[at(s.OutputChannel)];
            return r.SourceCount > 0 && r.LinkedCount == r.SourceCount;
        }();
        if (!linkedOnly) SetPresetToRoutedSource(s);
    }
    DrawMainWindow(panel);
}

}  // namespace routelet
