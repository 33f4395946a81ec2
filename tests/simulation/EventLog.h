// The run's events in words, the last ones kept for a failure report.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace simulation {

class EventLog {
public:
    static constexpr std::size_t Kept = 50;

    void startEvent(std::int64_t number, std::int64_t timeMs) {
        number_ = number;
        timeMs_ = timeMs;
    }
    void add(const std::string& words) {
        lines_.push_back("#" + std::to_string(number_) + " t=" + std::to_string(timeMs_) + "ms " + words);
        if (lines_.size() > Kept) lines_.pop_front();
    }
    const std::deque<std::string>& lines() const { return lines_; }
    std::int64_t number() const { return number_; }

private:
    std::deque<std::string> lines_;
    std::int64_t number_ = 0;
    std::int64_t timeMs_ = 0;
};

}  // namespace simulation
