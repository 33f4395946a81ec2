#include "ground/Trace.h"

#include <algorithm>
#include <cerrno>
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

void writeLocked(const std::string& stamped) {
    if (sink == nullptr) return;
    sink->write(stamped.data(), static_cast<std::streamsize>(stamped.size()));
    sink->flush();
    sink->clear();  // a full disk loses this line, not the ones after it
}

std::string stamp(std::string_view text) {
    return TimeStamp(std::chrono::system_clock::now()) + ' ' + std::string(text) + '\n';
}

void reportLeftOutLocked() {
    if (const std::uint64_t leftOut = rate.takeLeftOut(); leftOut > 0) writeLocked(stamp(LeftOutLine(leftOut)));
}

void closeLocked() {
    if (detail::on.load(std::memory_order_relaxed)) reportLeftOutLocked();
    rate = LineRateLimit(MaxLinesPerSecond);
    detail::on.store(false, std::memory_order_relaxed);
    sink = nullptr;
    if (traceFile().is_open()) traceFile().close();
    traceFile().clear();
}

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
    const auto millis = duration_cast<milliseconds>(when - seconds).count();
    const std::time_t t = system_clock::to_time_t(seconds);
    std::tm local{};
    {
        // std::localtime hands out one shared result.
        static std::mutex m;
        std::lock_guard lock(m);
        if (const std::tm* p = std::localtime(&t)) local = *p;
    }
    char date[32] = {};
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%s.%03d", date, static_cast<int>(millis));
    return stamp;
}

LineRateLimit::LineRateLimit(int perSecond) : written_(static_cast<std::size_t>(std::max(perSecond, 1))) {}

void LineRateLimit::record(Clock::time_point now) {
    written_[next_] = now;
    next_ = (next_ + 1) % written_.size();
    if (filled_ < written_.size()) ++filled_;
}

bool LineRateLimit::admit(Clock::time_point now) {
    // The oldest of the last perSecond lines: once the ring is full, a line
    // within a second of it would make perSecond + 1 in one second.
    if (filled_ == written_.size() && now - written_[next_] < std::chrono::seconds(1)) {
        ++leftOut_;
        return false;
    }
    record(now);
    return true;
}

void LineRateLimit::admitAlways(Clock::time_point now) { record(now); }

std::uint64_t LineRateLimit::takeLeftOut() { return std::exchange(leftOut_, 0); }

std::string LeftOutLine(std::uint64_t count) {
    return "trace: " + std::to_string(count) + (count == 1 ? " line" : " lines") + " left out (more than " +
           std::to_string(MaxLinesPerSecond) + " lines a second)";
}

void setHeldLineWriter(HeldLineWriter writer) noexcept { heldLineWriter.store(writer); }

void writeHeldLine() noexcept {
    const HeldLineWriter writer = heldLineWriter.load();
    if (writer == nullptr || writingHeldLine || !enabled()) return;
    writingHeldLine = true;
    writer();
    writingHeldLine = false;
}

namespace {

enum class Cap { Applies, Exempt };

void writeLine(std::string_view text, Cap cap) noexcept {
    if (!enabled()) return;
    writeHeldLine();
    try {
        const std::string stamped = stamp(oneLine(text));
        std::lock_guard lock(sinkMutex());
        const auto now = LineRateLimit::Clock::now();
        if (cap == Cap::Exempt)
            rate.admitAlways(now);
        else if (!rate.admit(now))
            return;
        reportLeftOutLocked();
        writeLocked(stamped);
    } catch (...) {
        // The trace must never disturb the panel.
    }
}

}  // namespace

void line(std::string_view text) noexcept { writeLine(text, Cap::Applies); }

void event(std::string_view text) noexcept { writeLine(text, Cap::Exempt); }

bool open(const std::string& target, std::string& error) {
    std::lock_guard lock(sinkMutex());
    closeLocked();
    if (target == "-") {
        sink = &std::cerr;
    } else {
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
    detail::on.store(true, std::memory_order_relaxed);
    return true;
}

void close() noexcept {
    writeHeldLine();
    try {
        std::lock_guard lock(sinkMutex());
        closeLocked();
    } catch (...) {
    }
}

}  // namespace routelet::trace
