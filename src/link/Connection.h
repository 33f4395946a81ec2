// The TCP/IP connection to the server module: its life cycle, the receive
// path into RxBuffer, the switcher-link state and the poll tick.
#pragma once

#include "ground/Panel.h"

namespace routelet {

// Connects to the server in use (the main one, or the backup after a failure).
void ConnectToServer(Panel& panel);
// The operator's, start-up's and setup's connect: the main server first.
void ConnectToMainServer(Panel& panel);
void DisconnectFromServer(Panel& panel);
// The operator's disconnect: no further attempt on either server.
void StopConnecting(Panel& panel);
void SetSwitcherLink(Panel& panel, bool ok);

// socket events
void OnSocketConnected(Panel& panel);
void OnSocketDataArrival(Panel& panel);
void OnSocketClosed(Panel& panel);

// tick of tmrDecode
void DecodeTick(Panel& panel);
// TCP/IP tick of tmrFileCheck: once-per-connection set-up, table retry, poll
void TcpPollTick(Panel& panel);

}  // namespace routelet
