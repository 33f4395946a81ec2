// The context every routine of the panel works in: the shared state, the main
// window's narrow interface and, in TCP/IP Mode, the socket to the server.
#pragma once

#include "ground/Clock.h"
#include "ground/PanelState.h"
#include "ground/PanelView.h"

namespace routelet {

namespace platform {
class TcpSocket;
}

struct Panel {
    PanelState& state;
    PanelView& view;
    platform::TcpSocket* socket = nullptr;
    // The machine's clock unless a test gives its own.
    const Clock* clock = nullptr;

    const Clock& time() const { return clock ? *clock : SystemClock(); }
};

}  // namespace routelet
