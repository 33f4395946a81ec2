// A clock that moves only when the test says so.
#pragma once

#include "ground/Clock.h"

#include <string>

namespace routelet::test {

class FakeClock : public Clock {
public:
    TimePoint current{std::chrono::hours(1)};
    std::string clockText = "12:34:56";

    TimePoint now() const override { return current; }
    std::string timeOfDay() const override { return clockText; }
    void advance(std::chrono::milliseconds by) { current += by; }
};

}  // namespace routelet::test
