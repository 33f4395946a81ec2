// The diagnostic trace: time-stamped lines in a file or on standard error,
// switched on from the command line. It records what the panel says to the
// server and hears back, and the File-Mode cycle's events, for whoever has to
// find out why a panel did not do what was expected.
//
// Off until open() succeeds. While off, every trace point costs the one test
// of enabled() and writes nothing. Writing never throws into the caller, and
// each line is flushed at once so that a crash keeps what came before it.
// A flood of events cannot flood the disk or stall the window: at most
// MaxLinesPerSecond lines are written in any one second, and the first line
// after lines were left out says how many.
// Callers pass no secrets: the login message is masked before its text gets
// here (link/TraceSummary).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace routelet::trace {

constexpr int MaxLinesPerSecond = 1000;

// Lets at most `perSecond` lines through in each window of one second; a
// window opens with the first line after the previous one closed.
class LineRateLimit {
public:
    using Clock = std::chrono::steady_clock;

    explicit LineRateLimit(int perSecond) : perSecond_(perSecond) {}

    // True when a line at `now` may be written. False counts it as left out.
    bool admit(Clock::time_point now);
    // The number of lines left out since the last call, which resets it.
    std::uint64_t takeLeftOut();

private:
    int perSecond_;
    Clock::time_point windowStart_{};
    int inWindow_ = 0;
    bool windowOpen_ = false;
    std::uint64_t leftOut_ = 0;
};

// The line that reports lines left out.
std::string LeftOutLine(std::uint64_t count);

namespace detail {
inline std::atomic<bool> on{false};
}

inline bool enabled() noexcept { return detail::on.load(std::memory_order_relaxed); }

// Writes the time stamp, a blank, the text and a line end. Control characters
// in the text become "?", so every event stays one line. Nothing while off.
void line(std::string_view text) noexcept;

// A producer that gathers several events into one line (a run of discarded
// bytes) registers how to write that line out. The trace calls it before it
// writes any other line and before it closes, so lines stay in order and
// nothing gathered is lost.
using HeldLineWriter = void (*)() noexcept;
void setHeldLineWriter(HeldLineWriter writer) noexcept;
// Writes the held line now, if there is one.
void writeHeldLine() noexcept;

// Starts the trace. "-" is standard error; anything else a file, appended to
// and created when missing. False, with the reason in error, when the file
// cannot be opened; the trace then stays off.
bool open(const std::string& target, std::string& error);
// Stops the trace and closes its file.
void close() noexcept;

// ISO-8601 local time with milliseconds, such as 2024-03-05T14:07:09.042.
std::string TimeStamp(std::chrono::system_clock::time_point when);

}  // namespace routelet::trace
