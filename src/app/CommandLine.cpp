/*
 * Turns the argument list into a CommandLine and picks the configuration directory.
 * ParseCommandLine walks the arguments in order and returns at the first help, version or error.
 * takeValue and isOption let each value option be written either as "--opt value" or as
 * "--opt=value". ResolveAppDir does its file system work through error_code overloads and reports
 * failure as an empty string.
 */
#include "app/CommandLine.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace routelet {

namespace {

// In the separate form, i is advanced past the value it takes, even when that value starts with
// '-'. For example, "--trace --automation" makes the trace file "--automation". An empty value is
// rejected in both forms, for example "--trace=".
bool takeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& option, std::string& out,
               CommandLine& result) {
    const std::string& arg = args[i];
    // rfind with position 0 is a prefix test.
    if (arg.rfind(option + "=", 0) == 0) {
        out = arg.substr(option.size() + 1);
    } else if (i + 1 < args.size()) {
        out = args[++i];
    } else {
        result.action = CommandLine::Action::Error;
        result.error = "option " + option + " needs a value";
        return false;
    }
    if (out.empty()) {
        result.action = CommandLine::Action::Error;
        result.error = "option " + option + " needs a value";
        return false;
    }
    return true;
}

// Matches "--trace" and "--trace=x", but not "--tracefile".
bool isOption(const std::string& arg, const std::string& option) {
    return arg == option || arg.rfind(option + "=", 0) == 0;
}

// The path is converted to native separators, and one is appended unless it already ends in '/' or
// the native one. For example, "/tmp/cfg" becomes "/tmp/cfg/".
std::string withSeparator(fs::path dir) {
    std::string s = dir.make_preferred().string();
    if (s.empty() || (s.back() != '/' && s.back() != static_cast<char>(fs::path::preferred_separator)))
        s += static_cast<char>(fs::path::preferred_separator);
    return s;
}

}  // namespace

// Arguments are taken in order, so "--bogus --help" is an error while "--help --bogus" shows help.
// A repeated --config-dir or --trace keeps the last value.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.action = CommandLine::Action::Help;
            return result;
        }
        if (arg == "--version" || arg == "-v") {
            result.action = CommandLine::Action::Version;
            return result;
        }
        if (arg == "--automation") {
            result.automation = true;
        } else if (isOption(arg, "--config-dir")) {
            if (!takeValue(args, i, "--config-dir", result.configDir, result)) return result;
        } else if (isOption(arg, "--trace")) {
            if (!takeValue(args, i, "--trace", result.traceTarget, result)) return result;
        } else {
            result.action = CommandLine::Action::Error;
            // Arguments starting with '-' are reported as options, for example "-x"; anything
            // else, such as "foo", is reported as an argument.
            result.error = (arg.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + arg;
            return result;
        }
    }
    return result;
}

std::string CommandLineHelp() {
    return "Usage: routelet [options]\n"
           "Control panel for one destination of a video routing switcher.\n"
           "\n"
           "Options:\n"
           "  --config-dir DIR  keep trqntpnl.ini and DisplayList.dat in DIR (created when\n"
           "                    missing); run one panel per directory to control several\n"
           "                    destinations from one desktop\n"
           "  --trace FILE      append a time-stamped line to FILE for every message to and\n"
           "                    from the server, File-Mode event and connection event\n"
           "                    (\"-\": standard error); passwords never appear in it\n"
           "  --automation      take commands on standard input and answer message boxes\n"
           "                    with OK (for automated end-to-end tests)\n"
           "  --help            show this help and exit\n"
           "  --version         show the version and exit\n"
           "\n"
           "Without --config-dir the configuration lives in the program's directory when\n"
           "trqntpnl.ini is already there, otherwise in the per-user configuration\n"
           "directory (on Linux ~/.config/routelet/routelet).\n";
}

std::string VersionText() { return std::string("routelet ") + ROUTELET_VERSION + "\n"; }

std::string ResolveAppDir(const std::string& configDir, const std::string& programDir,
                          const std::string& userConfigDir) {
    // Filesystem failures are reported through ec and never throw; the caller sees an empty result
    // instead.
    std::error_code ec;
    if (!configDir.empty()) {
        // A relative directory is resolved against the current working directory.
        fs::path dir = fs::absolute(fs::path(configDir), ec);
        if (ec) return {};
        // The error from create_directories is not checked. The is_directory test that follows
        // decides, so an existing directory passes.
        fs::create_directories(dir, ec);
        return fs::is_directory(dir, ec) ? withSeparator(dir) : std::string();
    }
    // A copy of the program that keeps its configuration beside it (a
    // portable install) goes on doing so; any other never writes into the
    // directory it was installed in, writable or not.
    const fs::path program(programDir);
    // The program's directory counts only when trqntpnl.ini is a regular file there.
    if (!programDir.empty() && fs::is_regular_file(program / "trqntpnl.ini", ec)) return withSeparator(program);
    if (userConfigDir.empty()) return {};
    const fs::path user(userConfigDir);
    fs::create_directories(user, ec);
    return fs::is_directory(user, ec) ? withSeparator(user) : std::string();
}

}  // namespace routelet
