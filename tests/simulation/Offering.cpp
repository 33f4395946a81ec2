/*
 * Walks only the positions that both source tables and NumSources cover, and keeps each entry that
 * passes three separate tests, recording its list position.
 */
#include "Offering.h"

#include <algorithm>

namespace simulation {

namespace {

// An empty name never marks an unused channel.
bool marksUnusedChannel(const std::string& name) { return !name.empty() && name[0] == '{'; }

bool inhibitedHere(const routelet::PanelState& s, int number) {
    // With HideInhibits 0 every source is offered, whatever the map holds.
    if (s.HideInhibits == 0) return false;
    // Only the value 1 hides a source; any other value leaves it offered.
    return s.InhibitMap.at(s.OutputChannel, number) == 1;
}

bool shownByDisplayList(const routelet::PanelState& s, int number) {
    // Negative numbers and numbers past the flag string are not shown: with flags "101", only
    // sources 0 and 2 are.
    return number >= 0 && static_cast<std::size_t>(number) < s.DisplayListFlags.size() &&
           s.DisplayListFlags[static_cast<std::size_t>(number)] == '1';
}

}  // namespace

std::vector<OfferedEntry> ModelOfferedEntries(const routelet::PanelState& s) {
    std::vector<OfferedEntry> offered;
    const std::size_t listed = std::min(s.SourceList.size(), s.SourceListNumbers.size());
    // The smallest of both list lengths and NumSources, a negative NumSources counting as 0: 10
    // names, 8 numbers and NumSources 12 give 8.
    const std::size_t entries = std::min<std::size_t>(listed, static_cast<std::size_t>(std::max(0, s.NumSources)));
    for (std::size_t p = 0; p < entries; ++p) {
        const std::string& name = s.SourceList[p];
        const int number = s.SourceListNumbers[p];
        if (marksUnusedChannel(name) || inhibitedHere(s, number) || !shownByDisplayList(s, number)) continue;
        // The position is the list index, not the source number.
        offered.push_back({static_cast<int>(p), name});
    }
    return offered;
}

}  // namespace simulation
