// Time as the panel's logic sees it: a steady clock for measuring waits and
// the local time of day for texts shown to the operator. Tests pass a clock
// of their own so that waits run without sleeping.
#pragma once

#include <chrono>
#include <string>

namespace routelet {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Local time of day, "HH:MM:SS".
    virtual std::string timeOfDay() const = 0;
};

// The real clocks of the machine.
const Clock& SystemClock();

}  // namespace routelet
