// Giving a test panel a named controlled destination: the destination
// tables hold it under its number and status panel 2 names it, as after the
// server's tables arrived. A Take goes only to a destination so named.
#pragma once

#include "ground/PanelState.h"

#include <cstdint>
#include <string>

namespace routelet::test {

inline void NameControlledDestination(PanelState& s, const std::string& name = "MON 1") {
    s.DestList = {name};
    s.DestListNumbers = {static_cast<std::int16_t>(s.OutputChannel)};
    s.DestinationShown = DestinationReport::Named;
}

}  // namespace routelet::test
