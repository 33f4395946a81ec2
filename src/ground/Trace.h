// The diagnostic trace: time-stamped lines in a file or on standard error,
// switched on from the command line. It records what the panel says to the
// server and hears back, and the File-Mode cycle's events, for whoever has to
// find out why a panel did not do what was expected.
//
// Off until open() succeeds. While off, every trace point costs the one test
// of enabled() and writes nothing. Writing never throws into the caller, and
// each line is flushed at once so that a crash keeps what came before it.
// Callers pass no secrets: the login message is masked before its text gets
// here (link/TraceSummary).
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

namespace routelet::trace {

namespace detail {
inline std::atomic<bool> on{false};
}

inline bool enabled() noexcept { return detail::on.load(std::memory_order_relaxed); }

// Writes the time stamp, a blank, the text and a line end. Control characters
// in the text become "?", so every event stays one line. Nothing while off.
void line(std::string_view text) noexcept;

// Starts the trace. "-" is standard error; anything else a file, appended to
// and created when missing. False, with the reason in error, when the file
// cannot be opened; the trace then stays off.
bool open(const std::string& target, std::string& error);
// Stops the trace and closes its file.
void close() noexcept;

// ISO-8601 local time with milliseconds, such as 2024-03-05T14:07:09.042.
std::string TimeStamp(std::chrono::system_clock::time_point when);

}  // namespace routelet::trace
