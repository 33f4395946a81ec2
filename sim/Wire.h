// Byte helpers for the server link as the simulator speaks it. They are
// written here from the wire format alone and share no code with the panel's
// own link routines, so that a fault in the panel's encoding or framing shows
// up as a disagreement between the two ends instead of passing on both.
//
// Every message starts with a command byte (bit 7 set). One-byte messages are
// the command byte alone (F5 poll, F4 link up, F1 link down, F3). All other
// messages are framed: command byte, data bytes (bit 7 clear), checksum, FF.
// The checksum is the sum of the data bytes modulo 128. Numbers above 127
// travel as 14-bit values in two bytes, low 7 bits first.
//
// The single exception is the login message (80): its password bytes are sent
// as they are and may have bit 7 set, so it is cut by its own length rule
// (see MessageCutter).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim::wire {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t EndOfMessage = 0xFF;
constexpr int LargestFourteen = 16383;

inline bool isCommandByte(std::uint8_t b) { return b >= 0x80; }

// Appends n as two 7-bit bytes, low group first; n is clamped to 0..16383.
void appendFourteen(Bytes& out, int n);
// high * 128 + low of the two bytes at offset; throws std::out_of_range when
// they are not both there.
int readFourteen(const Bytes& message, std::size_t offset);

// Completes a framed message: appends the checksum of every byte after the
// command byte, then FF.
Bytes finish(Bytes message);

// True when a framed message ends in FF and carries the right checksum.
bool hasValidFrame(const Bytes& message);

bool isOneByteMessage(std::uint8_t b);

// Cuts the byte stream a panel sends into messages. Bytes are appended as they
// arrive; next() hands out one complete message at a time. Protocol errors are
// handled by dropping bytes: data bytes before a command byte are skipped, a
// message cut short by a new command byte is discarded, and a login whose
// frame does not check out loses its command byte. The buffer never holds more
// than capacity bytes: beyond that the oldest unfinished bytes are dropped.
class MessageCutter {
public:
    static constexpr std::size_t DefaultCapacity = 4096;

    explicit MessageCutter(std::size_t capacity = DefaultCapacity);

    // Appends received bytes; returns false when bytes had to be dropped to
    // stay within the capacity.
    bool append(const std::uint8_t* data, std::size_t size);
    std::optional<Bytes> next();
    std::size_t buffered() const { return buffer_.size() - start_; }

private:
    std::optional<Bytes> cutLogin(bool& waiting);
    Bytes take(std::size_t count);
    void drop(std::size_t count);
    void compact();

    std::size_t capacity_;
    Bytes buffer_;
    std::size_t start_ = 0;
};

} // namespace sim::wire
