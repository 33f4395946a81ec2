/*
 * Builds the setup dialog's destination entries from the parallel tables DestList (names) and
 * DestListNumbers (destination numbers), each entry carrying its table position and number so that
 * a selection leads straight back to a destination. HasDestinationTables gates
 * ActivationDestinations and DestinationPosition, while VerifiedDestinations builds its list
 * without that check. Both list builders walk only positions present in both tables and below
 * NumDestinations, skip destinations not in use, and may set SetupOutput as they go.
 * EntryForSetupOutput then turns SetupOutput back into the index of the entry to select.
 */
#include "operations/DestinationList.h"

#include "ground/PanelView.h"

#include <algorithm>

namespace routelet {

namespace {


// Table positions that have both a name and a number.
std::int32_t usableDestinations(const PanelState& s) {
    const auto names = static_cast<std::int64_t>(s.DestList.size());
    const auto numbers = static_cast<std::int64_t>(s.DestListNumbers.size());
    // The smallest of NumDestinations and the two table lengths, taken in 64 bits and floored at
    // 0, so a short table is never indexed past its end and a negative count gives no positions:
    // NumDestinations 10 with 8 names and 12 numbers gives 8.
    return static_cast<std::int32_t>(std::max<std::int64_t>(0, std::min({std::int64_t{s.NumDestinations}, names, numbers})));
}

// A name beginning with "{" marks a destination that is not in use, and a
// number beyond the destination count names none: neither is offered, as
// the panel never controls either.
bool notInUse(const PanelState& s, std::int32_t position) {
    const std::string& name = s.DestList[static_cast<std::size_t>(position)];
    const std::int32_t number = s.DestListNumbers[static_cast<std::size_t>(position)];
    // Negative numbers count as not in use too: with NumDestinations 4, both -1 and 4 are left
    // out.
    return (!name.empty() && name.front() == '{') || number < 0 || number > s.NumDestinations - 1;
}

DestinationEntry entryAt(const PanelState& s, std::int32_t position) {
    const std::int32_t number = s.DestListNumbers[static_cast<std::size_t>(position)];
    return {DestinationEntryText(s.DestList[static_cast<std::size_t>(position)], number), position, number};
}

}  // namespace

std::string DestinationEntryText(const std::string& name, std::int32_t number) {
    // The number is widened to 64 bits before the 1 is added, so even the largest 32-bit number
    // gets a channel without overflow.
    return name + "   (ch " + std::to_string(std::int64_t{number} + 1) + ")";
}

bool HasDestinationTables(const PanelState& s) {
    if (!isTrue(s.LinkInitialised) && !isTrue(s.SwitcherLinkOk)) return false;
    // Over TCP/IP the switcher link comes up before the names: until the
    // destination names are in, the table holds no destination of the switcher.
    if (isTrue(s.TcpIpMode) && (s.PendingRequests & PendingDestNames) != 0) return false;
    const bool standIn = !s.DestList.empty() && std::all_of(s.DestList.begin(), s.DestList.end(),
                                                            [](const std::string& name) { return name == texts::NoSystem; });
    return !standIn;
}

std::optional<std::int32_t> DestinationPosition(const PanelState& s, std::int32_t number) {
    if (!HasDestinationTables(s)) return std::nullopt;
    const std::int32_t count = usableDestinations(s);
    // Scans from the start, so a number held at several positions resolves to the lowest one;
    // positions not in use are not skipped here.
    for (std::int32_t i = 0; i < count; ++i)
        if (s.DestListNumbers[static_cast<std::size_t>(i)] == number) return i;
    return std::nullopt;
}

std::vector<DestinationEntry> ActivationDestinations(PanelState& s) {
    std::vector<DestinationEntry> entries;
    if (!HasDestinationTables(s)) {
        s.SetupOutput = 0;
        // The placeholder's position of -1 makes isDestination false, so EntryForSetupOutput
        // selects it as entry 0.
        entries.push_back({NotConnectedEntry, -1, -1});
        return entries;
    }
    const std::int32_t count = usableDestinations(s);
    entries.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        if (!notInUse(s, i)) entries.push_back(entryAt(s, i));
    return entries;
}

std::vector<DestinationEntry> VerifiedDestinations(PanelState& s) {
    std::vector<DestinationEntry> entries;
    const std::int32_t count = usableDestinations(s);
    for (std::int32_t i = 0; i < count; ++i) {
        if (notInUse(s, i)) continue;
        entries.push_back(entryAt(s, i));
        // SetupOutput takes the table position, not the index in entries; when several positions
        // hold OutputChannel, the last one wins.
        if (entries.back().number == s.OutputChannel) s.SetupOutput = i;
    }
    // Runs after the loop, so it overrides any position found there; OutputChannel is looked up
    // here as a DestList position.
    if (s.OutputChannel > s.NumDestinations - 1 || valueAt(s.DestList, s.OutputChannel) == ChannelPlaceholder)
        s.SetupOutput = 0;
    return entries;
}

int EntryForSetupOutput(const std::vector<DestinationEntry>& entries, std::int32_t setupOutput) {
    if (entries.empty()) return -1;
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (entries[k].isDestination() && entries[k].position == setupOutput) return static_cast<int>(k);
    return 0;
}

}  // namespace routelet
