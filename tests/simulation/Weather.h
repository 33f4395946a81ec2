// The mix of event and fault rates a seed runs under: a calm server, a
// flapping one, a busy switcher, a hasty operator. Each seed draws its own.
#pragma once

#include "Random.h"

#include <string>

namespace simulation {

struct Weather {
    // Relative weights of the kinds of event.
    int waiting = 40;
    int operatorActs = 20;
    int switcherChanges = 15;
    int faults = 10;

    std::int64_t longestWaitMs = 800;
    std::int64_t longestLatencyMs = 50;
    // Chances per message a server sends.
    double split = 0.3;
    double duplicate = 0.02;
    double missingAnswer = 0.02;
    double partialTables = 0.05;
    double shuffledTables = 0.1;
    double garbage = 0.02;

    // Panel settings the seed runs with.
    int ipPollPeriodS = 1;
    int ipTimeOutPolls = 3;
    int refreshRateMs = 100;
    int timeOutS = 2;

    static Weather Draw(Random& random);
    std::string describe() const;
};

}  // namespace simulation
