// The switcher as the truth of the simulated world: the simulator's model,
// names that each belong to one channel for the whole run (so a name shown by
// the panel tells which channel it stands for), and the changes that other
// operators make. Every change is passed on to the servers that watch it.
#pragma once

#include "Random.h"

#include "SwitcherModel.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace simulation {

enum class Change { Route, Names, Inhibit, Link, Counts };

// How large the switcher of a run is: most runs have a small one; some have
// hundreds of channels, so that numbers above 127 use the upper 7-bit group
// of every field, and a few (over TCP/IP) thousands.
struct SwitcherSize {
    int fewestSources = 2, mostSources = 40;
    int fewestDestinations = 1, mostDestinations = 12;
    bool small() const { return mostSources == 40; }
    static SwitcherSize Draw(Random& random, bool thousandsAllowed);
};

class Switcher {
public:
    Switcher(Random& random, SwitcherSize size, int sources, int destinations, int type, int protectedSalvos);

    const sim::SwitcherModel& model() const { return *model_; }
    // Called after each change with its kind and the destination it touched
    // (-1 for changes of the whole table).
    std::vector<std::function<void(Change, int)>> listeners;

    // Route, salvo execute and what a panel's command asks for. False when the
    // switcher refused.
    bool route(int source, int destination);
    bool executeSalvo(int salvo);

    // Other operators' and the switcher's own changes; each returns words for
    // the event log.
    std::string randomRoute(int controlled);
    std::string randomSalvo();
    std::string randomRename(int controlled);
    std::string randomInhibit();
    std::string toggleLink();
    std::string setLink(bool up);
    std::string randomResize(int controlled);
    // The controlled destination goes out of use ("{{{{{{{{"), or comes back
    // into use under a new name.
    std::string withdrawOrRestore(int controlled);
    // Whether the switcher has no destination in use under this number.
    bool withdrawn(int destination) const;

    // The channel a name shown by the panel stands for, ignoring the blanks
    // that pad it; nothing for a name no channel ever had.
    std::optional<int> sourceNamed(const std::string& shown) const;
    std::optional<int> destinationNamed(const std::string& shown) const;
    std::optional<int> salvoNamed(const std::string& shown) const;
    // The name of the source routed to a destination as the panel shows it.
    std::string routedSourceName(int destination) const;
    std::string destinationName(int destination) const;

    static std::string trimmed(const std::string& name);

private:
    std::string freshName(const char* prefix);
    void notify(Change change, int destination);
    void copyInto(sim::SwitcherModel& target) const;

    Random& random_;
    SwitcherSize size_;
    std::unique_ptr<sim::SwitcherModel> model_;
    int nameCounter_ = 0;
    std::map<std::string, int> sources_, destinations_, salvos_;
};

}  // namespace simulation
