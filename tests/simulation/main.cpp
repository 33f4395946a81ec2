// routelet-simulation: runs the panel's own code against the simulated world
// for the seeds, modes and backup settings asked for, and reports each
// failing run with what is needed to replay it.
//
//   routelet-simulation --seed S | --seeds N [--first S]  [--events M]
//                       [--mode tcp|file|both] [--backup yes|no|both] [--all-events]
//
// --all-events lists every event of a failing run.
#include "Run.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// With no options the program runs seed 1 for 2000 events in both link modes and both backup
// settings, which makes four runs.
struct Options {
    std::uint64_t first = 1;
    std::uint64_t seeds = 1;
    std::int64_t events = 2000;
    std::vector<simulation::LinkMode> modes{simulation::LinkMode::Tcp, simulation::LinkMode::File};
    std::vector<bool> backups{false, true};
    bool allEvents = false;
};

// The value must be digits to its end. An empty string and a leading '-' are refused, because
// strtoull would otherwise accept a negative number and wrap it to a large unsigned value.
bool parseNumber(const char* text, std::uint64_t& out) {
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    return end && *end == '\0' && *text != '\0' && *text != '-';
}

// Every option except --all-events takes the next argument as its value. A missing value, a bad
// number or an unknown option fails the whole parse.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--all-events") {
            o.allEvents = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        std::uint64_t number = 0;
        // Later options override earlier ones: "--seed 5 --seeds 3" runs seeds 5, 6 and 7, and
        // "--seeds 3 --first 10" runs seeds 10 to 12.
        if (arg == "--seed" && parseNumber(value, number)) {
            o.first = number;
            o.seeds = 1;
        } else if (arg == "--seeds" && parseNumber(value, number)) {
            o.seeds = number;
        } else if (arg == "--first" && parseNumber(value, number)) {
            o.first = number;
        } else if (arg == "--events" && parseNumber(value, number) && number > 0) {
            o.events = static_cast<std::int64_t>(number);
        } else if (arg == "--mode") {
            const std::string v = value;
            if (v == "tcp") o.modes = {simulation::LinkMode::Tcp};
            else if (v == "file") o.modes = {simulation::LinkMode::File};
            else if (v != "both") return false;
        } else if (arg == "--backup") {
            const std::string v = value;
            if (v == "yes") o.backups = {true};
            else if (v == "no") o.backups = {false};
            else if (v != "both") return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: routelet-simulation [--seed S | --seeds N [--first S]] [--events M]\n"
                     "                           [--mode tcp|file|both] [--backup yes|no|both] [--all-events]\n");
        // Exit code 2 means bad usage; 1 means at least one run failed, and 0 means all passed.
        return 2;
    }
    long long passed = 0, failed = 0;
    // Runs every seed against every mode and every backup setting. With the defaults, "--seeds 2"
    // makes eight runs.
    for (std::uint64_t seed = options.first; seed < options.first + options.seeds; ++seed) {
        for (simulation::LinkMode mode : options.modes) {
            for (bool backup : options.backups) {
                const simulation::RunResult result = simulation::RunOnce({seed, options.events, mode, backup, options.allEvents});
                if (result.passed) {
                    ++passed;
                    continue;
                }
                ++failed;
                // Only failing runs print their report. Output is flushed after each one, so a
                // report shows up even if a later run takes long.
                std::fputs(result.report.c_str(), stdout);
                std::fflush(stdout);
            }
        }
    }
    // The counts are of runs, not seeds: one seed counts up to four times.
    std::printf("%lld passed, %lld failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
