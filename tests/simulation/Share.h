// The simulated File-Mode server: a main and a backup directory (real
// temporary directories) holding the network data files made from the
// switcher model, and the server's pick-up of the panel's command files.
// Faults are injected here: files rewritten in place and read half-written, a
// crosspoint-map counter that stays while the map changes, files missing,
// empty or replaced by a directory, the status byte flapping, a directory
// lost and back, and spells in which the map is rewritten in place in two
// pieces within one second of file time (whole seconds are all
// this share's file times keep), so neither the time nor the length tells the
// pieces apart.
#pragma once

#include "EventLog.h"
#include "Random.h"
#include "Scheduler.h"
#include "SimClock.h"
#include "Switcher.h"
#include "Weather.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace simulation {

struct Command {
    int source = 0;
    int destination = 0;
};

class Share {
public:
    static constexpr int Main = 0;
    static constexpr int Backup = 1;

    Share(Random& random, SimClock& clock, Scheduler& scheduler, EventLog& log, Switcher& switcher,
          const std::filesystem::path& root);

    // The directory as the panel is given it: ending in a separator.
    std::string path(int which) const;
    void start();

    std::string randomFault();
    void calm();
    bool faultsOn = true;
    // The chance that the server reads a command file and does nothing with
    // it (a server that ignores takes); 0 for most runs.
    double ignoredCommands = 0;

    // Whether the directory holds the model's state in full, and since when.
    bool faithful(int which) const { return dirs_[static_cast<std::size_t>(which)].faults == 0; }
    std::int64_t faithfulSinceMs(int which) const { return dirs_[static_cast<std::size_t>(which)].faithfulSinceMs; }
    int whichIs(const std::string& path) const;
    bool isAway(int which) const { return dirs_[static_cast<std::size_t>(which)].lost; }

    // Command files a panel has left and the server has not taken yet, read
    // without taking them; what each now holds ("" for none).
    std::string commandFileBytes(int which, bool wide) const;
    std::function<void(int which, const std::string& file)> onCommandTaken;

private:
    enum File { Names, Map, Inhibits, Status, FileCount };
    struct Dir {
        std::filesystem::path path;
        int faults = 0;  // faults still in place
        std::int64_t faithfulSinceMs = 0;
        bool lost = false;
        std::uint8_t counter = 1;
        std::uint8_t highestCounter = 1;
        std::array<std::int64_t, FileCount> stamps{};
        std::int64_t tornWritesUntilMs = 0;
    };

    void switcherChanged(Change change);
    void write(int which, File file, bool freshCounter = true);
    void writeBytes(int which, File file, const std::string& bytes);
    void writeTorn(int which, File file);
    bool writeInPlace(int which, File file, const std::string& bytes);
    std::string content(int which, File file);
    std::filesystem::path fileOf(int which, File file) const;
    void repairLater(int which, std::int64_t afterMs, std::function<void()> repair);
    void faultEnded(int which);
    void takeCommands();

    Random& random_;
    SimClock& clock_;
    Scheduler& scheduler_;
    EventLog& log_;
    Switcher& switcher_;
    std::array<Dir, 2> dirs_;
    std::uint64_t repairs_ = 0;
};

}  // namespace simulation
