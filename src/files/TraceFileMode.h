// What the trace records of File Mode: network data files re-read, refresh
// cycles missed and why, the server lost and back, and crosspoint command
// files written or not. Each hook costs one test while the trace is off and
// never throws.
#pragma once

#include "ground/PanelState.h"
#include "ground/Trace.h"
#include "files/NdfTables.h"

#include <cstdint>
#include <string>

namespace routelet {

enum class NdfTable { Names, Crosspoints, Inhibits, Status };

namespace tracedetail {
void fileLoad(const PanelState& s, NdfTable table, ndf::Load result, bool variableFormat) noexcept;
void cycleProblem(const char* what) noexcept;
void missedCycle(const PanelState& s) noexcept;
void fileEvent(const char* what) noexcept;
void serverFilesFailed(const char* message) noexcept;
void commandFile(const std::string& name, const std::string& bytes, int source, int destination, bool written) noexcept;
}  // namespace tracedetail

// Passes the result of loading one table through. A table read is traced at
// once; a file missing or unreadable becomes the reason given by the next
// TraceMissedCycle.
inline ndf::Load TraceLoad(const PanelState& s, NdfTable table, ndf::Load result) noexcept {
    if (trace::enabled()) tracedetail::fileLoad(s, table, result, false);
    return result;
}
inline ndf::CrosspointLoad TraceLoad(const PanelState& s, ndf::CrosspointLoad result) noexcept {
    if (trace::enabled()) tracedetail::fileLoad(s, NdfTable::Crosspoints, result.result, result.variableFormat);
    return result;
}
// Any other reason a cycle is missed, for the next TraceMissedCycle.
inline void TraceCycleProblem(const char* what) noexcept {
    if (trace::enabled()) tracedetail::cycleProblem(what);
}
// Before the miss is counted: "missed cycle n of T allowed: <reason>".
inline void TraceMissedCycle(const PanelState& s) noexcept {
    if (trace::enabled()) tracedetail::missedCycle(s);
}
inline void TraceServerLost() noexcept {
    if (trace::enabled()) tracedetail::fileEvent("server lost");
}
inline void TraceServerBack(bool wasLost) noexcept {
    if (trace::enabled() && wasLost) tracedetail::fileEvent("server back");
}
// The full read of the server files stopped with this message to the operator.
inline void TraceServerFilesFailed(const char* message) noexcept {
    if (trace::enabled()) tracedetail::serverFilesFailed(message);
}
// name is empty when the numbers did not fit any command file.
inline void TraceCommandFile(const std::string& name, const std::string& bytes, int source, int destination,
                             bool written) noexcept {
    if (trace::enabled()) tracedetail::commandFile(name, bytes, source, destination, written);
}

}  // namespace routelet
