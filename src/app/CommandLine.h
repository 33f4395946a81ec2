// The panel's command line.
#pragma once

#include <string>
#include <vector>

namespace routelet {

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::string configDir;  // empty: choose the default
    bool automation = false;  // commands on standard input, for automated tests
    std::string traceTarget;  // --trace: a file, "-" for standard error; empty: no trace
    std::string error;      // for Action::Error
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);  // args without the program name
std::string CommandLineHelp();
std::string VersionText();

// Where trqntpnl.ini and DisplayList.dat live, ending in a separator:
// configDir when given (created when missing); else the program's directory
// when trqntpnl.ini is already there; else the per-user configuration
// directory (created when missing). Empty when no directory can be had.
std::string ResolveAppDir(const std::string& configDir, const std::string& programDir,
                          const std::string& userConfigDir);

}  // namespace routelet
