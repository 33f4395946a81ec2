// The context every routine of the panel works in: the shared state, the main
// window's narrow interface and, in TCP/IP Mode, the socket to the server.
#pragma once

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
};

}  // namespace routelet
