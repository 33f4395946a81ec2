// Cuts messages off RxBuffer and hands each to its handler.
#pragma once

#include "ground/Panel.h"

#include <cstddef>

namespace routelet {

// The longest message the server can send: a crosspoint map of 16383
// destinations, each with 64 tagged three-number entries (7 bytes each).
// Pending bytes beyond this without an end byte cannot become a message.
constexpr std::size_t MaxMessageBytes = 8 + std::size_t{16383} * (3 + 64 * 7);

// Takes at most one message off RxBuffer and dispatches it. Returns true when
// any bytes were taken (a message, a one-byte message or discarded bytes),
// false when the buffer is empty or holds only an unfinished message.
bool ProcessCommand(Panel& panel);

}  // namespace routelet
