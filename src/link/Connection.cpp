// Placeholder until the TCP/IP link is built: connecting always fails.
#include "link/Connection.h"

namespace routelet {

void ConnectToServer(Panel& panel) {
    panel.view.messageBox("Unable to connect to remote host", "TRQ KVR-3 Routelet", MsgIcon::None);
}
void DisconnectFromServer(Panel&) {}
void SetSwitcherLink(Panel&, bool) {}
void OnSocketConnected(Panel&) {}
void OnSocketDataArrival(Panel&) {}
void OnSocketClosed(Panel&) {}
void DecodeTick(Panel& panel) { panel.view.setTimerEnabled(MainTimer::Decode, false); }
void TcpPollTick(Panel&) {}

}  // namespace routelet
