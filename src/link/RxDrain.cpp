#include "link/RxDrain.h"

#include "link/ByteManipulation.h"
#include "link/Dispatcher.h"
#include "link/MessageBounds.h"
#include "link/MessageStream.h"

#include <limits>

namespace routelet {

std::size_t RxHoldLimit(const PanelState& s) {
    // A message decoded as it arrives needs no room of its own.
    const std::string_view pending = RxPending(s);
    if (s.RxStreamed.active || (!pending.empty() && IsStreamedCommand(static_cast<std::uint8_t>(pending[0]))))
        return RxHoldMargin;
    const std::size_t front = LongestMessage(pending);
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
