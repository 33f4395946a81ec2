// The switcher's maps: crosspoints (F6), inhibits (F8) and salvo events (EB).
#include "link/Inbound.h"

#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "display/TakeConfirmation.h"
#include "link/MessageReader.h"
#include "link/MessageStream.h"

#include <algorithm>

namespace routelet {

namespace {

constexpr std::uint8_t TaggedEntries = 0x40;
constexpr std::uint8_t ThreeNumberMode = 10;
constexpr std::uint8_t LinkedEntryTag = 10;
constexpr std::int32_t MaxEntriesPerDestination = 64;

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
    rec.Reported = true;
    rec.Route = entries == 0 ? RouteKind::Nothing : RouteKind::Source;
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

// Walks the blocks without storing anything: true when every block keeps to
// the limits and the blocks end exactly at the checksum.
bool blocksFillMessage(const MessageReader& m, const MapLayout& layout, std::int32_t count) {
    const std::size_t entrySize = (layout.tagged ? 1 : 0) + 4 + (layout.threeNumbers ? 2 : 0);
    const std::size_t dataEnd = m.size() - 2;
    std::size_t pos = 6;
    for (std::int32_t d = 0; d < count; ++d) {
        if (pos + 3 > dataEnd) return false;
        const std::int32_t entries = m.number(pos);
        if (entries > MaxEntriesPerDestination) return false;
        pos += 3;
        int linked = 0;
        for (std::int32_t e = 0; e < entries; ++e) {
            if (pos + entrySize > dataEnd) return false;
            if (layout.tagged && m.byte(pos) == LinkedEntryTag && ++linked > OutputRec::MaxLinked) return false;
            pos += entrySize;
        }
    }
    return pos == dataEnd;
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
    // Nothing is stored from a map that is not whole and within its limits.
    if (!blocksFillMessage(m, layout, count)) return;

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

// ---- inhibit map and salvo events ----
// Decoded as they arrive (link/MessageStream); a whole message is one piece.

void applyWholeStreamed(Panel& panel, const std::string& message) {
    if (message.size() < 2 || FirstCommandByte(message, 1, message.size()) != message.size() - 1) return;
    RxStream stream;
    StartStream(stream, static_cast<std::uint8_t>(message[0]));
    FeedStream(panel, stream, std::string_view(message).substr(1));
}

}  // namespace

void ProcessCrosspointMap(Panel& panel, const std::string& message) {
    runQuietly([&] { applyCrosspointMap(panel, message); });
    DrawMainWindow(panel);
}

void ProcessInhibitMap(Panel& panel, const std::string& message) {
    runQuietly([&] { applyWholeStreamed(panel, message); });
}

void ReceiveSalvoEvents(Panel& panel, const std::string& message) {
    runQuietly([&] { applyWholeStreamed(panel, message); });
}

}  // namespace routelet
