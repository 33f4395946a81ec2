#include "ground/PanelState.h"

#include <cmath>
#include <cstdio>

namespace routelet {

std::int64_t roundHalfEven(double value) {
    return static_cast<std::int64_t>(std::nearbyint(value));  // default rounding mode: to nearest, ties to even
}

std::int64_t computeTimeOutCycles(std::int32_t refreshRate, std::int32_t timeOut) {
    if (refreshRate == 0) return 0;
    return roundHalfEven(1000.0 / refreshRate * timeOut);
}

void InitPanelState(PanelState& s) {
    // The record's member initialisers hold every start-up value of the
    // settings and link state; only the tables need their start-up size.
    s = PanelState{};
    const auto sources = static_cast<std::size_t>(s.NumSources);
    const auto destinations = static_cast<std::size_t>(s.NumDestinations);
    s.SourceList.assign(sources, std::string());
    s.DestList.assign(destinations, std::string());
    s.SalvoNames.assign(256, std::string());
    s.Crosspoints.assign(destinations, OutputRec{});
    s.InhibitMap.resize(s.NumDestinations, s.NumSources);
    s.SourcePosition.assign(sources, 0);
    s.SourceListNumbers.assign(sources, 0);
    s.DestListNumbers.assign(destinations, 0);
    s.SourceAlphas.resize(sources);
    for (std::size_t n = 0; n < sources; ++n) {
        char name[32];  // room for any size_t, so the compiler can prove no truncation
        std::snprintf(name, sizeof name, "Inpt%04zu", n + 1);
        s.SourceAlphas[n] = name;
    }
}

}  // namespace routelet
