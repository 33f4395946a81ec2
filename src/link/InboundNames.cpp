// Name tables (FC): source, destination and salvo names with their numbers.
//
//   FC, type (10 sources, 20 destinations, 50 salvos), L (characters per
//   name), N (entries, 2 bytes), F (first entry read, 2 bytes),
//   N × [L name bytes, number (2 bytes)], checksum, 255
#include "link/Inbound.h"

#include "display/ChannelError.h"
#include "display/FirstSalvo.h"
#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "link/MessageReader.h"
#include "link/NameSort.h"
#include "link/Outbound.h"

#include <algorithm>

namespace routelet {

namespace {

constexpr std::uint8_t SourceTable = 10;
constexpr std::uint8_t DestinationTable = 20;
constexpr std::uint8_t SalvoTable = 50;
const std::string NoSalvoName;

struct NameTable {
    std::vector<std::string> names;
    std::vector<std::int16_t> numbers;
    std::vector<std::int16_t> positions;  // number -> list position
};

void clearPending(PanelState& s, std::int32_t bit) { s.PendingRequests &= ~bit; }

// A crosspoint map may come before the names (the server sends its tables in
// any order) and is then read against the old counts. "Nothing routed" is
// stored as the last source number, which a new source count moves.
void renumberNothingRouted(PanelState& s) {
    for (OutputRec& rec : s.Crosspoints)
        if (rec.Route == RouteKind::Nothing) rec.Sources[0] = static_cast<std::int16_t>(s.NumSources - 1);
}

// The display list keeps one flag per source: new sources are offered, and
// the list is cut when the switcher now has fewer sources than before. On a
// switcher with the "- OFF -" source that source has a flag of its own, so
// it can be offered and the operator's choice for it survives a new table.
void fitDisplayList(PanelState& s, std::int32_t count) {
    const std::int32_t target = count + (s.SwitcherType == SwitcherType1301 ? 1 : 0);
    const auto n = static_cast<std::size_t>(target);
    if (n > s.DisplayListFlags.size())
        s.DisplayListFlags.resize(n, '1');
    else if (target < s.NumSources)
        s.DisplayListFlags.resize(n);
}

void applySources(Panel& panel, NameTable& t, std::int32_t count) {
    PanelState& s = panel.state;
    s.SourceList = std::move(t.names);
    s.SourceListNumbers = std::move(t.numbers);
    s.SourcePositionTcp = std::move(t.positions);
    fitDisplayList(s, count);
    if (count != s.NumSources && !(s.PendingRequests & PendingInhibitMap)) SendInfoRequest(panel, PendingInhibitMap);
    const std::int32_t sourcesBefore = s.NumSources;
    s.NumSources = count;
    // The received names' map, and the "- OFF -" entry at its own number.
    s.SourcePosition = s.SourcePositionTcp;
    if (s.SwitcherType == SwitcherType1301) {
        s.SourceList.push_back(OffSourceName);
        s.SourceListNumbers.push_back(static_cast<std::int16_t>(count));
        s.SourcePosition.push_back(static_cast<std::int16_t>(count));
        s.NumSources = count + 1;
    }
    if (s.NumSources != sourcesBefore) renumberNothingRouted(s);
    // The inhibit map is cleared only when its shape changes; with an
    // unchanged source count it stays valid and no new one is asked for.
    if (s.InhibitMap.rows() != s.NumDestinations || s.InhibitMap.cols() != s.NumSources)
        s.InhibitMap.resize(s.NumDestinations, s.NumSources);
    clearPending(s, PendingSourceNames);
    // The first names after the link came (back): the preset goes onto the
    // routed source. Later tables keep it on its source while it is offered.
    const bool firstNames = s.NoSystem || (s.Preset.source == NoEntry && !s.Preset.off);
    s.NoSystem = false;
    if (firstNames)
        DisplayCurrentInput(panel, true);
    else
        KeepPresetInTables(s);
}

void applyDestinations(Panel& panel, NameTable& t, std::int32_t count) {
    PanelState& s = panel.state;
    s.DestList = std::move(t.names);
    s.DestListNumbers = std::move(t.numbers);
    s.DestPosition = std::move(t.positions);
    if (count != s.NumDestinations) {
        s.InhibitMap.resize(count, s.NumSources);
        // A map that came first for more destinations than the panel knew of
        // was dropped: it is asked for again.
        std::int32_t ask = count > s.NumDestinations ? PendingXptMap : 0;
        if (!(s.PendingRequests & PendingInhibitMap)) ask |= PendingInhibitMap;
        if (ask != 0) SendInfoRequest(panel, ask);
    }
    s.NumDestinations = count;
    s.Crosspoints.resize(static_cast<std::size_t>(count));
    clearPending(s, PendingDestNames);
    s.DestinationShown = DestinationReport::Named;
    // A controlled destination the new table withdraws is not controlled any
    // more: after this connection's set-up the next tick reports it; before
    // it, the set-up does.
    if (isTrue(s.LinkInitialised))
        CheckControlledDestinationStillInUse(s);
    else if (!DestinationInUse(s, s.OutputChannel))
        ControlNoDestination(s);
    // An output channel outside the new table ends here.
    s.DestIndex = entry(s.DestPosition, s.OutputChannel);
}

void applySalvos(Panel& panel, NameTable& t, std::int32_t count) {
    PanelState& s = panel.state;
    s.NumSalvos = count;
    if (count > 0) {
        s.SalvoNames = std::move(t.names);
        s.SalvoListNumbers = std::move(t.numbers);
        s.SalvoPosition = std::move(t.positions);
    } else {
        s.SalvoNames.assign(1, NoSalvoName);
    }
    clearPending(s, PendingSalvos);
    DisplayFirstSalvo(panel);
}

void applyNameTable(Panel& panel, const std::string& message) {
    const MessageReader m(message);
    if (!m.checksumOk()) return;
    const std::uint8_t type = m.byte(1);
    const std::size_t nameLength = m.byte(2);
    const std::int32_t count = m.number(3);
    const std::int32_t first = m.number(5);
    const std::size_t entrySize = nameLength + 2;
    if (m.size() != 9 + static_cast<std::size_t>(count) * entrySize) return;

    // Entries before the first one read carry no name and no number: the
    // list holds only the entries the message named, so none of them is
    // offered or sent as a number it never gave. A number no entry names has
    // no list position (-1).
    NameTable t;
    const std::int32_t named = std::max<std::int32_t>(count - first, 0);
    t.names.reserve(static_cast<std::size_t>(named));
    t.numbers.reserve(static_cast<std::size_t>(named));
    t.positions.assign(static_cast<std::size_t>(count), -1);
    for (std::int32_t k = first; k < count; ++k) {
        const std::size_t at = 7 + static_cast<std::size_t>(k) * entrySize;
        t.names.push_back(message.substr(at, nameLength));
        t.numbers.push_back(static_cast<std::int16_t>(m.number(at + nameLength)));
    }

    // Names by received entry, as the display list editor reads them.
    std::vector<std::string> receivedOrder;
    if (type == SourceTable) {
        receivedOrder.assign(static_cast<std::size_t>(count - named), std::string());
        receivedOrder.insert(receivedOrder.end(), t.names.begin(), t.names.end());
    }

    SortNamesWithNumbers(t.names, t.numbers);
    // Every number must name a list entry: 0 to N - 1. Nothing is stored
    // before that is known.
    for (std::size_t k = 0; k < t.numbers.size(); ++k) entry(t.positions, t.numbers[k]) = static_cast<std::int16_t>(k);

    if (type == SourceTable) {
        PanelState& s = panel.state;
        s.SourceAlphas = std::move(receivedOrder);
        s.SourceAlphas.push_back(OffSourceAlpha);
    }

    switch (type) {
    case SourceTable: applySources(panel, t, count); break;
    case DestinationTable: applyDestinations(panel, t, count); break;
    case SalvoTable: applySalvos(panel, t, count); break;
    default: break;
    }
}

}  // namespace

void ProcessAlphaTable(Panel& panel, const std::string& message) {
    runQuietly([&] { applyNameTable(panel, message); });
    DrawMainWindow(panel);
}

}  // namespace routelet
