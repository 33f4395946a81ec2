// One run of the simulation: the panel's own code from ground/ to
// operations/ against the simulated world of one seed, with the invariants
// checked after every event and a calm phase at the end that checks the panel
// finds its way back to the truth.
#pragma once

#include <cstdint>
#include <string>

namespace simulation {

enum class LinkMode { Tcp, File };

struct RunSpec {
    std::uint64_t seed = 1;
    std::int64_t events = 2000;
    LinkMode mode = LinkMode::Tcp;
    bool backup = false;
    // A failure report lists every event of the run, not only the last ones.
    bool allEvents = false;
};

struct RunResult {
    bool passed = true;
    std::int64_t events = 0;  // events run, the calm phase's included
    std::string report;       // for a failure: what, where, the last events, the replay command
};

RunResult RunOnce(const RunSpec& runSpec);

// The command line that replays exactly this run.
std::string ReplayCommand(const RunSpec& runSpec);

}  // namespace simulation
