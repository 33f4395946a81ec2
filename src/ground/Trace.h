// The diagnostic trace: time-stamped lines in a file or on standard error,
// switched on from the command line. It records what the panel says to the
// server and hears back, and the File-Mode cycle's events, for whoever has to
// find out why a panel did not do what was expected.
//
// Off until open() succeeds. While off, every trace point costs the one test
// of enabled() and writes nothing. Writing never throws into the caller, and
// each line is flushed at once so that a crash keeps what came before it.
// A flood of events cannot flood the disk or stall the window: at most
// MaxLinesPerSecond lines are written in any span of one second, the note of
// how many lines were left out counted among them; the note goes just before
// the next line written. A line left out costs a clock reading and nothing
// more: its text is not made (lineOf) and no time stamp is formatted. The connection's own
// events (connect, drop and its reason, time-out, server switch, a File-Mode
// server lost or back) are never left out: they are what a reader of the
// trace looks for after a flood.
// Callers pass no secrets: the login message is masked before its text gets
// here (link/TraceSummary).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace routelet::trace {

constexpr int MaxLinesPerSecond = 1000;

// What may be written for one line.
struct Admission {
    bool line = false;          // the line itself
    std::uint64_t leftOut = 0;  // when above 0: first the note that this many were left out
};

// Lets at most `perSecond` lines through in any span of one second, notes of
// lines left out included. It remembers the times of the last `perSecond`
// lines written.
class LineRateLimit {
public:
    using Clock = std::chrono::steady_clock;

    explicit LineRateLimit(int perSecond);

    // A line at `now`: admitted, with the note owed before it, when the span
    // has room for both; otherwise it counts as left out.
    Admission admit(Clock::time_point now);
    // A line at `now` that is written whatever the limit says, with the note
    // owed before it; both take their places in the span.
    Admission admitAlways(Clock::time_point now);

private:
    bool hasRoom(Clock::time_point now, std::size_t lines) const;
    void record(Clock::time_point now);

    std::vector<Clock::time_point> written_;  // ring of the last perSecond lines' times
    std::size_t next_ = 0;                     // oldest entry once the ring is full
    std::size_t filled_ = 0;
    std::uint64_t leftOut_ = 0;
};

// The line that reports lines left out.
std::string LeftOutLine(std::uint64_t count);

namespace detail {
inline std::atomic<bool> on{false};
// A place for one line in the cap, taken before its text is made.
Admission reserveLine() noexcept;
void writeAdmitted(const Admission& admitted, std::string_view text) noexcept;
void writeHeldLineFirst() noexcept;
}  // namespace detail

inline bool enabled() noexcept { return detail::on.load(std::memory_order_relaxed); }

// Writes the time stamp, a blank, the text and a line end. Control characters
// in the text become "?", so every event stays one line. Nothing while off.
void line(std::string_view text) noexcept;

// As line(), with the text made by makeText() only when the cap lets the
// line through: a line left out costs no formatting.
template <typename MakeText>
void lineOf(MakeText&& makeText) noexcept {
    if (!enabled()) return;
    detail::writeHeldLineFirst();
    const Admission admitted = detail::reserveLine();
    if (!admitted.line) return;
    try {
        detail::writeAdmitted(admitted, makeText());
    } catch (...) {
        // The trace must never disturb the panel.
    }
}
// As line(), for a connection event: written even while the cap leaves other
// lines out.
void event(std::string_view text) noexcept;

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
