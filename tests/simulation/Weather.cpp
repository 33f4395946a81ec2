/*
 * Draws the event weights, fault chances and panel settings that one seed runs under, and turns
 * them into one line for the report. Each field takes its own draw from the seed's Random in a
 * fixed order, so the same seed always gives the same weather.
 */
#include "Weather.h"

#include <cstdio>

namespace simulation {

Weather Weather::Draw(Random& random) {
    Weather w;
    w.waiting = static_cast<int>(random.between(20, 60));
    w.operatorActs = static_cast<int>(random.between(5, 40));
    w.switcherChanges = static_cast<int>(random.between(2, 30));
    w.faults = static_cast<int>(random.between(0, 20));
    w.longestWaitMs = random.between(50, 2500);
    w.longestLatencyMs = random.between(1, 300);
    // Each chance is unit() scaled to its cap; for example, a unit of 0.5 gives split 0.40, and
    // the same unit gives duplicate 0.05.
    w.split = random.unit() * 0.8;
    w.duplicate = random.unit() * 0.1;
    w.missingAnswer = random.unit() * 0.15;
    w.partialTables = random.unit() * 0.3;
    w.shuffledTables = random.unit() * 0.5;
    w.garbage = random.unit() * 0.1;
    w.ipPollPeriodS = static_cast<int>(random.between(1, 2));
    w.ipTimeOutPolls = static_cast<int>(random.between(2, 6));
    w.refreshRateMs = static_cast<int>(random.between(50, 400));
    w.timeOutS = static_cast<int>(random.between(1, 4));
    return w;
}

std::string Weather::describe() const {
    // snprintf truncates anything longer than the buffer rather than writing past it.
    char text[320];
    std::snprintf(text, sizeof text,
                  "weights wait %d operator %d switcher %d faults %d; waits up to %lld ms, latency up to %lld ms; "
                  "split %.2f duplicate %.2f missing %.2f partial %.2f shuffled %.2f garbage %.2f; poll %d s, "
                  "time-out %d polls; refresh %d ms, time-out %d s",
                  waiting, operatorActs, switcherChanges, faults, static_cast<long long>(longestWaitMs),
                  static_cast<long long>(longestLatencyMs), split, duplicate, missingAnswer, partialTables,
                  shuffledTables, garbage, ipPollPeriodS, ipTimeOutPolls, refreshRateMs, timeOutS);
    return text;
}

}  // namespace simulation
