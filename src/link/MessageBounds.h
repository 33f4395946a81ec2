// How long a message of each command may be, by its own layout.
//
// The decoder holds an unfinished message until its end byte arrives. A
// message longer than its layout allows can never be taken by its handler,
// so it is dropped as soon as it is known to be too long, and a complete one
// of that length is dropped too: whether a message is taken then depends on
// its bytes alone, never on how the network cut them into packets.
#pragma once

#include <cstddef>
#include <string_view>

namespace routelet {

// The longest message the layout of the command at the front of `bytes`
// allows. `bytes` starts with the command byte and holds the first bytes of
// the message, or all of it. The counts the layout depends on are read from
// `bytes` where they have arrived; a count still to come is taken at its
// largest. A count in the fixed header that is not a data byte is taken at
// its largest too; one further in (a block's runs, a salvo's events) ends the
// layout where it stands, as such a message can only be cut short.
// A command the panel does not handle has a fixed allowance (64 KiB).
std::size_t LongestMessage(std::string_view bytes);

}  // namespace routelet
