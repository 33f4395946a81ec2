#include "link/RxDrain.h"

#include "link/ByteManipulation.h"
#include "link/Dispatcher.h"
#include "link/MessageBounds.h"

#include <limits>

namespace routelet {

std::size_t RxHoldLimit(const PanelState& s) {
    const std::size_t front = LongestMessage(RxPending(s));
    return front > std::numeric_limits<std::size_t>::max() - RxHoldMargin ? std::numeric_limits<std::size_t>::max()
                                                                        : front + RxHoldMargin;
}

int DrainRxBuffer(Panel& panel, std::chrono::microseconds budget) {
    // The panel's clock, so that a simulated clock decides as the real one would.
    const Clock& clock = panel.time();
    const auto deadline = clock.now() + budget;
    int taken = 0;
    while (!panel.state.RxBuffer.empty() && ProcessCommand(panel)) {
        ++taken;
        // A handler may have run a modal window: the deadline is then long
        // past and the rest waits for the next tick.
        if (clock.now() >= deadline) break;
    }
    return taken;
}

}  // namespace routelet
