/*
 * Supplies the one process-wide real clock: steady time for waits, and the wall-clock time of day.
 */
#include "ground/Clock.h"

#include "ground/Trace.h"

namespace routelet {

namespace {

class MachineClock : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    std::string timeOfDay() const override {
        // The trace's stamp reads "YYYY-MM-DDTHH:MM:SS.mmm".
        return trace::TimeStamp(std::chrono::system_clock::now()).substr(11, 8);
    }
};

}  // namespace

const Clock& SystemClock() {
    static const MachineClock clock;
    return clock;
}

}  // namespace routelet
