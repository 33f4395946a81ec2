// Draining RxBuffer: every complete message in the buffer is dispatched, in
// order, until the buffer holds none or the time budget is spent, so that a
// burst of messages shows at once and the window stays responsive.
#pragma once

#include "ground/Panel.h"

#include <chrono>

namespace routelet {

// Budget of one drain: well inside the 10 ms period of tmrDecode.
inline constexpr std::chrono::microseconds DefaultDrainBudget{4000};

// Dispatches messages off RxBuffer until ProcessCommand takes nothing or the
// budget is spent; at least one call is made whatever the budget. Returns the
// number of calls that took bytes.
int DrainRxBuffer(Panel& panel, std::chrono::microseconds budget = DefaultDrainBudget);

}  // namespace routelet
