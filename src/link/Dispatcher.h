// Cuts messages off RxBuffer and hands each to its handler.
#pragma once

#include "ground/Panel.h"

namespace routelet {

// Takes at most one message off RxBuffer and dispatches it. Returns true when
// any bytes were taken (a message, a one-byte message or discarded bytes),
// false when the buffer is empty or holds only an unfinished message.
bool ProcessCommand(Panel& panel);

// The connection has ended, or a new one is about to begin: every byte it
// left undecoded, and a message being decoded as it arrives, is dropped, so
// nothing an ended connection sent acts on the next one (no answer to its
// poll, no login for its password request, no take of its own). What the
// dropped bytes held is given back at once.
void DropBytesOfEndedConnection(Panel& panel);

}  // namespace routelet
