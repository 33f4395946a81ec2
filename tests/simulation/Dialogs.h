// The operator's modal dialogs: setup (OK with and without changes, and
// Cancel, a backup server entered on the way, the other link mode chosen
// with a timing it refuses and Cancel after the refusal) and the display-list editor
// (OK and Cancel). The dialogs only gather input; the panel's own apply steps
// in operations/ do the rest, as for the windows. While a dialog is up the
// world goes on (timers, the network, the switcher), as in the nested event
// loop of a modal window. Each closing checks the settings: Cancel changes
// none, OK changes only what the operator changed, and nothing that cannot be
// stored is accepted.
#pragma once

#include "EventLog.h"
#include "Random.h"
#include "SimView.h"

#include "ground/Panel.h"

#include <functional>
#include <optional>
#include <string>

namespace simulation {

class Dialogs {
public:
    struct World {
        std::function<void(std::int64_t)> passTime;  // the world goes on for this long
        std::function<void(const std::string&, const std::string&)> fail;
        std::function<void()> destinationChosen;  // OK put a chosen destination under control
        std::string mainIpAddress, backupIpAddress;
        std::string mainDirectory, backupDirectory;
    };

    Dialogs(routelet::Panel& panel, SimView& view, Random& random, EventLog& log, World world);

    // What the view does when the panel opens each dialog.
    void setup();
    void displayListEditor();
    // The next setup is the operator choosing this destination and pressing
    // OK, changing nothing else.
    void chooseOnNextSetup(int destination) { chooseNext_ = destination; }

private:
    struct Settings;
    Settings current() const;
    void checkCancel(const Settings& before);
    void checkTimerFollowsTheMode();

    routelet::Panel& panel_;
    SimView& view_;
    Random& random_;
    EventLog& log_;
    World world_;
    bool open_ = false;
    std::optional<int> chooseNext_;
};

}  // namespace simulation
