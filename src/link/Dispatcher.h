// Cuts messages off RxBuffer and hands each to its handler.
#pragma once

#include "ground/Panel.h"

namespace routelet {

// Takes at most one message off RxBuffer and dispatches it. Returns true when
// any bytes were taken (a message, a one-byte message or discarded bytes),
// false when the buffer is empty or holds only an unfinished message.
bool ProcessCommand(Panel& panel);

// The connection has ended. A message being decoded as it arrives takes the
// bytes that connection left in RxBuffer; when they do not finish it, it is
// dropped and what it held is given back at once.
void EndStreamWithConnection(Panel& panel);

}  // namespace routelet
