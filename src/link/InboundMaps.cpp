// The switcher's maps: crosspoints (F6), inhibits (F8) and salvo events (EB).
#include "link/Inbound.h"

#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "display/TakeConfirmation.h"
#include "link/MessageReader.h"

#include <algorithm>

namespace routelet {

namespace {

constexpr std::uint8_t TaggedEntries = 0x40;
constexpr std::uint8_t ThreeNumberMode = 10;
constexpr std::uint8_t LinkedEntryTag = 10;
constexpr std::int32_t MaxEntriesPerDestination = 64;
constexpr std::size_t SalvoEventRecordSize = 13;

void clearPending(PanelState& s, std::int32_t bit) { s.PendingRequests &= ~bit; }

// ---- crosspoint map ----
//   F6, mode, C (2), D0 (2), C × [E (2), status, E × entry], checksum, 255
//   entry: [tag when mode bit 6 is set] first (2) second (2) [third (2) in mode 10]

struct MapLayout {
    bool tagged;
    bool threeNumbers;
};

// Reads one destination block into rec; returns the offset after it, or -1
// when the block ends the handling (too many entries or linked entries).
long long readDestinationBlock(const MessageReader& m, std::size_t at, const MapLayout& layout, std::int32_t numSources,
                               OutputRec& rec) {
    const std::int32_t entries = m.number(at);
    if (entries > MaxEntriesPerDestination) return -1;
    rec.SourceCount = static_cast<std::uint8_t>(entries);
    if (entries == 0) rec.Sources[0] = static_cast<std::int16_t>(numSources - 1);
    rec.EntryStatus = m.byte(at + 2);
    std::size_t pos = at + 3;
    int linked = 0;
    for (int e = 0; e < entries; ++e) {
        bool isLinked = false;
        if (layout.tagged) {
            isLinked = m.byte(pos++) == LinkedEntryTag;
            if (isLinked && ++linked > OutputRec::MaxLinked) return -1;
        }
        const auto first = static_cast<std::int16_t>(m.number(pos));
        const auto second = static_cast<std::int16_t>(m.number(pos + 2));
        pos += 4;
        std::int16_t third = 0;
        if (layout.threeNumbers) {
            third = static_cast<std::int16_t>(m.number(pos));
            pos += 2;
        }
        const int slot = isLinked ? linked - 1 : e - linked;
        std::int16_t* dests = isLinked ? rec.LinkedDests : rec.Sources;
        std::int16_t* levels = isLinked ? rec.LinkedLevels : rec.Levels;
        std::int16_t* extras = isLinked ? rec.LinkedExtras : rec.Extras;
        dests[slot] = first;
        levels[slot] = second;
        if (layout.threeNumbers) extras[slot] = third;
    }
    rec.LinkedCount = static_cast<std::uint8_t>(linked);
    return static_cast<long long>(pos);
}

void applyCrosspointMap(Panel& panel, const std::string& message) {
    const MessageReader m(message);
    if (!m.checksumOk()) return;
    PanelState& s = panel.state;
    const std::uint8_t modeByte = m.byte(1);
    const bool tagged = (modeByte & TaggedEntries) != 0;
    const MapLayout layout{tagged, (tagged ? (modeByte & 15) : modeByte) == ThreeNumberMode};
    const std::int32_t count = m.number(2);
    const std::int32_t firstDest = m.number(4);
    if (firstDest > s.NumDestinations) return;

    // Records are written as they are read; a message whose length turns out
    // wrong leaves them written but is not taken as a complete map.
    std::size_t pos = 6;
    for (std::int32_t d = firstDest; d < firstDest + count; ++d) {
        const long long next = readDestinationBlock(m, pos, layout, s.NumSources, entry(s.Crosspoints, d));
        if (next < 0) return;
        pos = static_cast<std::size_t>(next);
    }
    if (pos + 2 != m.size()) return;
    clearPending(s, PendingXptMap);
    if (s.OutputChannel >= firstDest && s.OutputChannel < firstDest + count) ReportControlledRoute(panel);
}

// ---- inhibit map ----
//   F8, unused, C (2), D0 (2), C × [R (2), R × run], checksum, 255
//   run: low byte (bit 6 = inhibited, bits 0-5 = length low), high byte

class SelectorBusyScope {
public:
    explicit SelectorBusyScope(PanelState& s) : s_(s) { s_.SelectorBusy = True; }
    ~SelectorBusyScope() { s_.SelectorBusy = False; }
    SelectorBusyScope(const SelectorBusyScope&) = delete;
    SelectorBusyScope& operator=(const SelectorBusyScope&) = delete;

private:
    PanelState& s_;
};

// Walks the blocks without storing anything; true when they fill the message
// exactly up to its checksum.
bool inhibitBlocksFillMessage(const MessageReader& m, std::int32_t count) {
    std::size_t pos = 6;
    for (std::int32_t d = 0; d < count; ++d) {
        const std::int32_t runs = m.number(pos);
        pos += 2 + 2 * static_cast<std::size_t>(runs);
        if (pos > m.size()) return false;
    }
    return pos + 2 == m.size();
}

// Writes one block's runs into the row of destination d, up to the last
// source; sources beyond the block's runs keep their entries. `inhibited` is
// scratch space, kept across blocks.
std::size_t applyInhibitBlock(const MessageReader& m, std::size_t pos, PanelState& s, std::int32_t d,
                              std::vector<InhibitRun>& inhibited) {
    if (d < 0 || d >= s.InhibitMap.rows()) throw LinkFault("destination beyond the inhibit map");
    const std::int32_t runs = m.number(pos);
    pos += 2;
    const long long columns = std::min<long long>(s.NumSources, s.InhibitMap.cols());
    inhibited.clear();
    long long source = 0;
    for (std::int32_t r = 0; r < runs; ++r, pos += 2) {
        std::uint8_t low = m.byte(pos);
        const bool isInhibited = SplitFlagBit(low) == 1;
        const long long end = std::min(source + CombineBytes(low, m.byte(pos + 1)), columns);
        if (isInhibited && source < end) inhibited.push_back({static_cast<int>(source), static_cast<int>(end)});
        source = std::max(source, end);
    }
    s.InhibitMap.writeRow(d, static_cast<int>(std::min(source, columns)), inhibited);
    return pos;
}

void applyInhibitMap(Panel& panel, const std::string& message) {
    PanelState& s = panel.state;
    SelectorBusyScope busy(s);
    const MessageReader m(message);
    if (!m.checksumOk()) return;
    const std::int32_t count = m.number(2);
    const std::int32_t firstDest = m.number(4);
    if (!inhibitBlocksFillMessage(m, count)) return;
    std::size_t pos = 6;
    std::vector<InhibitRun> inhibited;
    for (std::int32_t d = firstDest; d < firstDest + count; ++d) pos = applyInhibitBlock(m, pos, s, d, inhibited);
    clearPending(s, PendingInhibitMap);
    KeepPresetInTables(s);
}

// ---- salvo events ----
//   EB, unused, S (2), unused (2), S × [key (2), M (2), M × 13-byte record],
//   checksum, 255

// The offset of each salvo's key, or an empty list when the salvos run past
// the end of the message.
std::vector<std::size_t> salvoKeyOffsets(const MessageReader& m, std::int32_t salvos) {
    std::vector<std::size_t> offsets;
    std::size_t pos = 6;
    for (std::int32_t k = 0; k < salvos; ++k) {
        if (pos + 4 > m.size()) return {};
        offsets.push_back(pos);
        pos += 4 + static_cast<std::size_t>(m.number(pos + 2)) * SalvoEventRecordSize;
    }
    return offsets;
}

void applySalvoEvents(Panel& panel, const std::string& message) {
    const MessageReader m(message);
    if (!m.checksumOk()) return;
    PanelState& s = panel.state;
    const std::int32_t salvos = m.number(2);
    // The count is checked against the bytes present before anything changes.
    const std::vector<std::size_t> keys = salvoKeyOffsets(m, salvos);
    if (keys.size() != static_cast<std::size_t>(salvos)) return;
    s.NumSalvos = salvos;
    if (salvos != 0)
        s.SalvoKeys.assign(static_cast<std::size_t>(salvos), 0);
    else
        s.SalvoNames.assign(1, "No Salvos");
    for (std::size_t k = 0; k < keys.size(); ++k) s.SalvoKeys[k] = static_cast<std::int16_t>(m.number(keys[k]));
    s.SalvoKeysCurrent = true;
    clearPending(s, PendingSalvos);
}

}  // namespace

void ProcessCrosspointMap(Panel& panel, const std::string& message) {
    runQuietly([&] { applyCrosspointMap(panel, message); });
    DrawMainWindow(panel);
}

void ProcessInhibitMap(Panel& panel, const std::string& message) {
    runQuietly([&] { applyInhibitMap(panel, message); });
    DrawMainWindow(panel);
}

void ReceiveSalvoEvents(Panel& panel, const std::string& message) {
    runQuietly([&] { applySalvoEvents(panel, message); });
    DrawMainWindow(panel);
}

}  // namespace routelet
