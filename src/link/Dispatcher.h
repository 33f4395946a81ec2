// Cuts messages off RxBuffer and hands each to its handler.
#pragma once

#include "ground/Panel.h"

#include <cstddef>
#include <cstdint>

namespace routelet {

// The longest message of any command but the inhibit map: a crosspoint map
// of 16383 destinations, each with 64 tagged three-number entries (7 bytes
// each). Pending bytes beyond this without an end byte cannot become a message.
constexpr std::size_t MaxMessageBytes = 8 + std::size_t{16383} * (3 + 64 * 7);

// The longest inhibit map: 16383 destination blocks of 16383 two-byte runs.
// A largest switcher with 1 % of its cells inhibited already sends some
// 15 MB, more than any crosspoint map.
constexpr std::size_t MaxInhibitMapBytes = 8 + std::size_t{16383} * (2 + 2 * std::size_t{16383});

// The longest message a command byte can start.
constexpr std::size_t MaxMessageBytesOf(std::uint8_t command) {
    return command == 0xF8 ? MaxInhibitMapBytes : MaxMessageBytes;
}

// Takes at most one message off RxBuffer and dispatches it. Returns true when
// any bytes were taken (a message, a one-byte message or discarded bytes),
// false when the buffer is empty or holds only an unfinished message.
bool ProcessCommand(Panel& panel);

}  // namespace routelet
