/*
 * Builds the File-Mode trace lines behind the inline hooks in the header. Each function here runs
 * only while the trace is on and swallows every exception, so building a line can never disturb
 * the refresh cycle. One static string carries a miss reason from where a table load or other
 * problem is noticed to missedCycle, which takes it. Successful table loads are written at once
 * with a summary drawn from the state; unchanged and in-progress loads write nothing.
 */
#include "files/TraceFileMode.h"

namespace routelet {

namespace {

// The reason for the next missed cycle, noted when a file fails. A cycle
// that misses notes its reason just before it returns, so the note is always
// the current cycle's.
std::string& missReason() {
    static std::string reason;
    return reason;
}

// variableFormat changes only the crosspoint map's file name. The trailing return covers an enum
// value outside the four cases.
const char* tableText(NdfTable table, bool variableFormat) {
    switch (table) {
    case NdfTable::Names: return "names (lalpha.ndf or Alpha.ndf)";
    case NdfTable::Crosspoints: return variableFormat ? "crosspoint map (lxptmap.ndf)" : "crosspoint map (Xptmap.ndf)";
    case NdfTable::Inhibits: return "inhibit map (linhbt.ndf or Inhbt.ndf)";
    case NdfTable::Status: return "status (Status.ndf)";
    }
    return "";
}

std::string absentText(NdfTable table) {
    switch (table) {
    case NdfTable::Names: return "names: neither lalpha.ndf nor Alpha.ndf found";
    case NdfTable::Crosspoints: return "crosspoint map: neither lxptmap.ndf nor Xptmap.ndf found";
    case NdfTable::Inhibits: return "inhibit map: neither linhbt.ndf nor Inhbt.ndf found";
    case NdfTable::Status: return "status: Status.ndf not found";
    }
    return "";
}

// The figures are read from the state at the time of the call, so the line shows whatever the load
// has already put there. Status values other than 1 and 0 are shown without words.
std::string readText(const PanelState& s, NdfTable table) {
    switch (table) {
    case NdfTable::Names:
        return ": " + std::to_string(s.NumSources) + " sources, " + std::to_string(s.NumDestinations) +
               " destinations, switcher type " + std::to_string(s.SwitcherType);
    case NdfTable::Crosspoints: return ": counter " + std::to_string(s.XptMapCounter);
    case NdfTable::Inhibits: return "";
    case NdfTable::Status:
        return ": " + std::to_string(s.StatusByte) +
               (s.StatusByte == 1 ? " (switcher link up)" : s.StatusByte == 0 ? " (switcher link down)" : "");
    }
    return "";
}

// Uppercase pairs separated by spaces: bytes 0x01 and 0xA0 give "01 A0".
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty()) out.push_back(' ');
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

void fileLine(const std::string& text) { trace::line("file " + text); }

}  // namespace

namespace tracedetail {

// Absent and Failed write no line; each overwrites the pending reason, so only the last problem
// noted before a miss is reported.
void fileLoad(const PanelState& s, NdfTable table, ndf::Load result, bool variableFormat) noexcept {
    try {
        switch (result) {
        case ndf::Load::Read: fileLine(std::string(tableText(table, variableFormat)) + " re-read" + readText(s, table)); break;
        case ndf::Load::Unchanged:
        case ndf::Load::InProgress: break;
        case ndf::Load::Absent: missReason() = absentText(table); break;
        case ndf::Load::Failed:
            missReason() = std::string(tableText(table, variableFormat)) + ": could not be read completely";
            break;
        case ndf::Load::CountBelowOne: fileLine("names: a count below 1; the cycle ends here"); break;
        }
    } catch (...) {
    }
}

void cycleProblem(const char* what) noexcept {
    try {
        missReason() = what;
    } catch (...) {
    }
}

void missedCycle(const PanelState& s) noexcept {
    try {
        std::string reason;
        // Swapping takes the reason and leaves the static empty, so a later miss with nothing
        // noted reads "reason unknown" rather than an old reason.
        reason.swap(missReason());
        // The count is not yet raised when this runs, so MissedCycles 2 with TimeOutCycles 5 reads
        // "missed cycle 3 of 5 allowed".
        fileLine("missed cycle " + std::to_string(s.MissedCycles + 1) + " of " + std::to_string(s.TimeOutCycles) +
                 " allowed: " + (reason.empty() ? std::string("reason unknown") : reason));
    } catch (...) {
    }
}

void fileEvent(const char* what) noexcept {
    try {
        trace::event(std::string("file ") + what);
    } catch (...) {
    }
}

void serverFilesFailed(const char* message) noexcept {
    try {
        fileLine(std::string("reading the server files failed: ") + message);
    } catch (...) {
    }
}

void commandFile(const std::string& name, const std::string& bytes, int source, int destination, bool written) noexcept {
    try {
        // An empty name means the numbers fitted no command file; otherwise written decides
        // between the success line and the failure line.
        if (name.empty())
            fileLine("command write failed: source " + std::to_string(source) + " or destination " +
                     std::to_string(destination) + " does not fit the command file");
        else if (written)
            fileLine("command file " + name + " written: " + hex(bytes));
        else
            fileLine("command write failed: " + name + " (" + hex(bytes) + ")");
    } catch (...) {
    }
}

}  // namespace tracedetail

}  // namespace routelet
