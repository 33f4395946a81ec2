// A panel wired to a recording main window and a recording socket, for tests
// of what the link routines store, answer and send.
#pragma once

#include "ground/Panel.h"
#include "link/ByteManipulation.h"
#include "support/Bytes.h"
#include "support/FakeSocket.h"
#include "support/FakeView.h"

#include <string>

namespace routelet::test {

struct FakeLink {
    PanelState state;
    FakeView view;
    FakeSocket socket;
    Panel panel{state, view, &socket};

    FakeLink() { InitPanelState(state); }

    // Every byte the socket took, as hex.
    std::string sent() const { return toHex(socket.sent); }
    // The received bytes not yet taken, as hex.
    std::string pending() const { return toHex(std::string(RxPending(state))); }
};

}  // namespace routelet::test
