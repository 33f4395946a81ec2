// The switcher description file: one setting per line, "#" starts a comment
// line. Counts and type come first in effect wherever they stand; the other
// lines apply in file order on top of the demo switcher of that size.
//
//   type 1201|1301            switcher type
//   sources N                 number of sources, 1..4096
//   destinations N            number of destinations, 1..4096
//   source N NAME             name of source N (1..8 printable ASCII characters)
//   destination N NAME        name of destination N
//   route SRC DST             what destination DST shows at start ("off" on a 1301)
//   inhibit DST SRC on|off    inhibit or allow source SRC for destination DST
//   link up|down              state of the serial link at start
//   salvos none               no salvos at all
//   salvo KEY NAME            a new salvo (the first one replaces the demo salvos);
//                             KEY 0 means it runs without a key
//   take SRC DST              a crosspoint of the salvo above
#pragma once

#include "SwitcherModel.h"

#include <QString>

#include <optional>

namespace sim {

struct SwitcherSize {
    std::optional<int> sources;
    std::optional<int> destinations;
    std::optional<int> type;
};

QString descriptionHelp();

// Builds the switcher from a description text (may be empty); explicit sizes
// given in overrides win over the text's. On a fault returns nothing and
// sets error to "line N: what is wrong".
std::optional<SwitcherModel> buildSwitcher(const QString& description, const SwitcherSize& overrides,
                                           QString& error);

} // namespace sim
