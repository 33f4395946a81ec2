// The simulation's own model of what the selector may stop on in crosspoint
// mode, written from the operator's rules and not from the panel's code: an
// entry of the source list is offered when its name does not mark a channel
// not in use (a leading "{"), when it is not inhibited for the controlled
// destination while inhibited sources are hidden, and when the display list
// shows its source number (the flag at that number is "1"). The rules apply
// to the tables the panel holds, so the model judges the panel's rules, not
// how fresh its tables are.
#pragma once

#include "ground/PanelState.h"

#include <string>
#include <vector>

namespace simulation {

struct OfferedEntry {
    int position = 0;
    std::string name;
};

// Every offered entry of the panel's source list, in list order.
std::vector<OfferedEntry> ModelOfferedEntries(const routelet::PanelState& s);

}  // namespace simulation
