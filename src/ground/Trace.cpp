/*
 * Writes time-stamped trace lines to standard error or an appended file, behind one mutex that
 * guards the sink, the file stream and the rate limiter. An ordinary line takes two steps:
 * reserveLine claims its place in the one-second window under the lock, and writeAdmitted stamps
 * the text and writes it under the lock again, so the text is made outside the lock. event uses
 * admitAlways and so bypasses the cap, though its line still fills the window. A registered
 * held-line writer runs before every line and before close. Opening always closes the previous
 * sink first, so a pending left-out note goes to the old target.
 */
#include "ground/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <system_error>
#include <utility>

namespace routelet::trace {

namespace {

// A function-local static is built on first call, so the mutex exists whenever a trace call first
// needs it.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

// Guarded by sinkMutex().
std::ofstream& traceFile() {
    static std::ofstream file;
    return file;
}
std::ostream* sink = nullptr;
LineRateLimit rate(MaxLinesPerSecond);  // guarded by sinkMutex()

std::atomic<HeldLineWriter> heldLineWriter{nullptr};
thread_local bool writingHeldLine = false;

// The caller holds sinkMutex.
void writeLocked(const std::string& stamped) {
    if (sink == nullptr) return;
    sink->write(stamped.data(), static_cast<std::streamsize>(stamped.size()));
    sink->flush();
    sink->clear();  // a full disk loses this line, not the ones after it
}

std::string stamp(std::chrono::system_clock::time_point when, std::string_view text) {
    return TimeStamp(when) + ' ' + std::string(text) + '\n';
}

// While the trace is on, a pending left-out count is flushed as a note with admitAlways, so
// closing never drops it. The limiter is then rebuilt, so a new trace starts with an empty window.
void closeLocked() {
    if (detail::on.load(std::memory_order_relaxed)) {
        const Admission last = rate.admitAlways(LineRateLimit::Clock::now());
        if (last.leftOut > 0) writeLocked(stamp(std::chrono::system_clock::now(), LeftOutLine(last.leftOut)));
    }
    rate = LineRateLimit(MaxLinesPerSecond);
    detail::on.store(false, std::memory_order_relaxed);
    sink = nullptr;
    if (traceFile().is_open()) traceFile().close();
    traceFile().clear();
}

// Bytes below 0x20 and 0x7F become '?', so "a\nb" is written as "a?b". Bytes of 0x80 and above
// pass unchanged.
std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = '?';
    return out;
}

}  // namespace

std::string TimeStamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(when);
    // For 14:07:09.042, seconds is 14:07:09 and millis is 42, which %03d prints as "042".
    const auto millis = duration_cast<milliseconds>(when - seconds).count();
    const std::time_t t = system_clock::to_time_t(seconds);
    char date[32] = {};
    {
        // The local time of a second is worked out once: the C library looks
        // at the time-zone file on every conversion. std::localtime also
        // hands out one shared result.
        static std::mutex m;
        static std::time_t cachedSecond = -1;
        static char cachedDate[32] = {};
        std::lock_guard lock(m);
        if (t != cachedSecond) {
            std::tm local{};
            // If localtime fails, the zeroed tm is formatted instead.
            if (const std::tm* p = std::localtime(&t)) local = *p;
            std::strftime(cachedDate, sizeof cachedDate, "%Y-%m-%dT%H:%M:%S", &local);
            cachedSecond = t;
        }
        std::memcpy(date, cachedDate, sizeof date);
    }
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%s.%03d", date, static_cast<int>(millis));
    return stamp;
}

LineRateLimit::LineRateLimit(int perSecond) : written_(static_cast<std::size_t>(std::max(perSecond, 1))) {}

void LineRateLimit::record(Clock::time_point now) {
    written_[next_] = now;
    // Once the ring is full, next_ wraps around and overwrites the oldest time.
    next_ = (next_ + 1) % written_.size();
    if (filled_ < written_.size()) ++filled_;
}

// Room for `lines` more at `now`: the lines of the last second, and these,
// are no more than perSecond. The ring holds the times in order, the oldest
// at next_ once it is full.
bool LineRateLimit::hasRoom(Clock::time_point now, std::size_t lines) const {
    const std::size_t size = written_.size();
    if (lines > size) return false;
    const std::size_t free = size - filled_;
    if (lines <= free) return true;
    // The (lines - free)-th oldest line must be a second old.
    const std::size_t oldest = filled_ < size ? 0 : next_;
    const Clock::time_point t = written_[(oldest + lines - free - 1) % size];
    return now - t >= std::chrono::seconds(1);
}

Admission LineRateLimit::admit(Clock::time_point now) {
    // When a note is owed it needs its own place in the window, so two places are asked for.
    const std::size_t needed = leftOut_ > 0 ? 2 : 1;
    if (!hasRoom(now, needed)) {
        ++leftOut_;
        return {};
    }
    return admitAlways(now);
}

Admission LineRateLimit::admitAlways(Clock::time_point now) {
    // The owed count is taken and reset in one step. The note is then recorded just before the
    // line, at the same time.
    Admission admitted{true, std::exchange(leftOut_, 0)};
    if (admitted.leftOut > 0) record(now);
    record(now);
    return admitted;
}

std::string LeftOutLine(std::uint64_t count) {
    return "trace: " + std::to_string(count) + (count == 1 ? " line" : " lines") + " left out (more than " +
           std::to_string(MaxLinesPerSecond) + " lines a second)";
}

void setHeldLineWriter(HeldLineWriter writer) noexcept { heldLineWriter.store(writer); }

void writeHeldLine() noexcept {
    const HeldLineWriter writer = heldLineWriter.load();
    // writingHeldLine is per thread. It stops the writer from running again when its own output
    // comes back through line() or event() on this thread.
    if (writer == nullptr || writingHeldLine || !enabled()) return;
    writingHeldLine = true;
    writer();
    writingHeldLine = false;
}

namespace detail {

void writeHeldLineFirst() noexcept { writeHeldLine(); }

Admission reserveLine() noexcept {
    try {
        std::lock_guard lock(sinkMutex());
        // The sink may already be gone if close ran between the enabled() test and taking this
        // lock.
        if (sink == nullptr) return {};
        return rate.admit(LineRateLimit::Clock::now());
    } catch (...) {
        return {};
    }
}

void writeAdmitted(const Admission& admitted, std::string_view text) noexcept {
    try {
        const auto now = std::chrono::system_clock::now();
        // The note and the line share one time stamp and one write, so they are never split.
        std::string lines = admitted.leftOut > 0 ? stamp(now, LeftOutLine(admitted.leftOut)) : std::string();
        lines += stamp(now, oneLine(text));
        std::lock_guard lock(sinkMutex());
        writeLocked(lines);
    } catch (...) {
    }
}

}  // namespace detail

void line(std::string_view text) noexcept {
    lineOf([text] { return text; });
}

void event(std::string_view text) noexcept {
    if (!enabled()) return;
    writeHeldLine();
    Admission admitted;
    try {
        std::lock_guard lock(sinkMutex());
        admitted = rate.admitAlways(LineRateLimit::Clock::now());
    } catch (...) {
        return;
    }
    detail::writeAdmitted(admitted, text);
}

bool open(const std::string& target, std::string& error) {
    std::lock_guard lock(sinkMutex());
    closeLocked();
    if (target == "-") {
        sink = &std::cerr;
    } else {
        // errno is cleared first, so a stale value is never reported. If it is still 0 after the
        // failure, the message has no cause part.
        errno = 0;
        traceFile().open(std::filesystem::path(target), std::ios::out | std::ios::app);
        if (!traceFile().is_open()) {
            const int cause = errno;
            error = "cannot open trace file " + target +
                    (cause != 0 ? ": " + std::generic_category().message(cause) : std::string());
            traceFile().clear();
            return false;
        }
        sink = &traceFile();
    }
    // The trace is switched on only after the sink is ready.
    detail::on.store(true, std::memory_order_relaxed);
    return true;
}

void close() noexcept {
    // This runs before the lock is taken, since a writer that writes through the trace locks
    // sinkMutex itself, and that mutex is not recursive.
    writeHeldLine();
    try {
        std::lock_guard lock(sinkMutex());
        closeLocked();
    } catch (...) {
    }
}

}  // namespace routelet::trace
