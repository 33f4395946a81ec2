// The simulated clock: time moves only when the world advances it.
#pragma once

#include "ground/Clock.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace simulation {

// The time point is ms_ milliseconds past one hour after the clock's epoch, so at ms 0 now()
// already reads one hour in.
class SimClock : public routelet::Clock {
public:
    TimePoint now() const override { return TimePoint{std::chrono::hours(1) + std::chrono::milliseconds(ms_)}; }
    // Formats ms_ alone as HH:MM:SS, wrapping every 24 hours and ignoring the hour that now()
    // adds; for example, ms 3725000 gives 3725 s and "01:02:05".
    std::string timeOfDay() const override {
        const std::int64_t seconds = ms_ / 1000;
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
        return text;
    }
    std::int64_t ms() const { return ms_; }
    // Time changes only through this call, and nothing here checks that the new value is later
    // than the old one.
    void set(std::int64_t ms) { ms_ = ms; }

private:
    std::int64_t ms_ = 0;
};

}  // namespace simulation
