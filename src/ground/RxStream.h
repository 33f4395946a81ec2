// What the link's decoder keeps of a message it decodes as the bytes arrive
// instead of holding the message whole: the inhibit map and the salvo
// events, which may run to hundreds of megabytes or more. It holds where in
// the message's layout the decoder stands and what it has decoded so far,
// never the bytes themselves (beyond the first few, for the trace).
// Only the link's decoder (link/MessageStream) reads or writes it.
#pragma once

#include "ground/InhibitTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace routelet {

enum class RxStreamPhase {
    Header,     // the fields after the command byte
    ItemHead,   // a block's run count, or a salvo's key and record count
    Runs,       // the runs of an inhibit-map block
    Records,    // the event records of a salvo, skipped
    Trailing,   // after the layout: the checksum, and any bytes beyond it
};

struct RxStream {
    bool active = false;
    std::uint8_t command = 0;
    RxStreamPhase phase = RxStreamPhase::Header;

    std::uint64_t dataBytes = 0;    // data bytes after the command byte so far
    std::uint64_t placed = 0;       // of those, the ones the layout has read
    std::uint64_t layoutEnd = 0;    // where the layout's last needed field ended
    bool layoutDone = false;        // every item the header announced was read
    std::uint32_t sum = 0;          // of every data byte (mod 2^32, so mod 128 too)
    std::uint8_t last = 0;          // the last data byte: the checksum at the end

    std::uint8_t field[5] = {};     // a field whose bytes arrive in pieces
    int fieldHave = 0;

    std::int32_t count = -1;        // blocks or salvos announced; -1 until read
    std::int32_t first = 0;         // first destination (inhibit map)
    std::int32_t item = 0;          // items read so far
    std::uint64_t left = 0;         // runs or record bytes left in the item

    // inhibit map: the block being read and the map being built
    std::int32_t row = 0;
    long long source = 0;
    long long columns = 0;
    bool rowFault = false;          // a block named a row beyond the map
    bool staging = false;
    std::vector<InhibitRun> inhibited;
    InhibitTable staged;

    // salvo events: the key of each salvo read
    std::vector<std::int16_t> keys;

    // for the trace: the first bytes and how many there were
    std::string head;
    std::uint64_t total = 0;
};

}  // namespace routelet
