// Draining RxBuffer: every complete message in the buffer is dispatched, in
// order, until the buffer holds none or the time budget is spent, so that a
// burst of messages shows at once and the window stays responsive.
#pragma once

#include "ground/Panel.h"

#include <chrono>
#include <cstddef>

namespace routelet {

// Budget of one drain: well inside the 10 ms period of tmrDecode.
inline constexpr std::chrono::microseconds DefaultDrainBudget{4000};

// Room kept beyond the message at the front of RxBuffer for what follows it.
inline constexpr std::size_t RxHoldMargin = 1024 * 1024;

// How many undecoded bytes RxBuffer may hold: the longest the message at its
// front can be, by that message's layout, plus the margin; only the margin
// when that message is one decoded as it arrives (link/MessageStream.h). The receive path
// reads no more from the socket while this many are held; the rest waits in
// the network, which then slows the sender down.
std::size_t RxHoldLimit(const PanelState& s);

// Dispatches messages off RxBuffer until ProcessCommand takes nothing or the
// budget is spent; at least one call is made whatever the budget. Returns the
// number of calls that took bytes.
int DrainRxBuffer(Panel& panel, std::chrono::microseconds budget = DefaultDrainBudget);

}  // namespace routelet
