// Placeholder until the TCP/IP link is built: received bytes are dropped.
#include "link/Dispatcher.h"

namespace routelet {

bool ProcessCommand(Panel& panel) {
    bool took = !panel.state.RxBuffer.empty();
    panel.state.RxBuffer.clear();
    return took;
}

}  // namespace routelet
