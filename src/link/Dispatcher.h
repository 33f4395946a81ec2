// Cuts messages off RxBuffer and hands each to its handler.
#pragma once

#include "ground/Panel.h"

namespace routelet {

// Takes at most one message off RxBuffer and dispatches it. Returns true when
// any bytes were taken (a message, a one-byte message or discarded bytes),
// false when the buffer is empty or holds only an unfinished message.
bool ProcessCommand(Panel& panel);

}  // namespace routelet
