// Decoding the two messages whose size has no practical bound as their bytes
// arrive: the inhibit map (F8, up to half a gigabyte) and the salvo events
// (EB, up to 3.5 GB). Their bytes leave the receive buffer as soon as they
// are decoded; what is kept is what the panel will hold anyway (the inhibit
// map being built, one key per salvo) and a few counters.
//
// Both messages are checked as their handlers always checked them, only at
// their end byte instead of before: a wrong checksum or a wrong length leaves
// every table as it was. The inhibit map is built in a copy of the map and
// takes its place when the message is complete and sound. The salvo events
// need their header and each salvo's key and record count ahead of the
// checksum; bytes after their layout are ignored.
//
// A byte with bit 7 set ends the message where it stands: 255 completes it,
// any other such byte starts the next message and this one is dropped, cut
// short. What the decoder does with the bytes depends on the bytes alone,
// never on how the network cut them into pieces.
#pragma once

#include "ground/Panel.h"
#include "ground/RxStream.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace routelet {

// The inhibit map (F8) and the salvo events (EB).
inline bool IsStreamedCommand(std::uint8_t command) { return command == 0xF8 || command == 0xEB; }

enum class StreamStep {
    NeedMore,  // every byte given was taken; the message goes on
    Ended,     // the end byte was taken: the message was applied or ignored
    CutShort,  // a command byte ends the message; it was not taken
};

struct StreamProgress {
    std::size_t taken = 0;
    StreamStep step = StreamStep::NeedMore;
    // When Ended and not applied: why ("wrong checksum", "wrong length").
    const char* problem = nullptr;
};

// Begins a message with its command byte.
void StartStream(RxStream& stream, std::uint8_t command);

// Takes bytes of the message that follow the ones already taken. At its end
// byte, a sound message is applied to the panel's tables.
StreamProgress FeedStream(Panel& panel, RxStream& stream, std::string_view bytes);

// Forgets the message and gives back the memory it held.
void ResetStream(RxStream& stream);

}  // namespace routelet
