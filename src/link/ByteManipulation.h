// Byte-level helpers of the server link: 7-bit number groups, the message
// checksum, and cutting bytes off the front of the receive buffer.
//
// Wire format, as the server module speaks it:
//   - A byte with bit 7 set starts a message (a command byte) or ends one
//     (255). Every byte in between has bit 7 clear.
//   - One-byte messages: F5 (poll), F4 (link up / poll answer), F1 (link down),
//     F3 (ignored). No checksum, no end byte.
//   - Framed messages: command byte, data bytes, checksum, 255. The checksum is
//     the sum of the data bytes modulo 128.
//   - Numbers above 127 travel as 7-bit groups, least significant first: two
//     bytes for 0..16383, six for a 32-bit request mask.
//
// The receive buffer is PanelState::RxBuffer. Bytes before RxReadPos have
// already been taken; the rest are pending in arrival order. Taken bytes are
// dropped from the string lazily, so that taking a message never copies the
// bytes behind it.
#pragma once

#include "ground/PanelState.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace routelet {

constexpr std::uint8_t EndOfMessage = 0xFF;
constexpr int MaxChannelNumber = 16383;  // largest value of a two-byte number

// Thrown by the checked message readers and builders when a message does not
// hold what it claims (a field beyond its end, a number beyond a table). The
// link catches it where a handler or sender starts: the message is dropped
// quietly and whatever was already stored stays.
class LinkFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline bool isCommandByte(std::uint8_t b) { return (b & 0x80) != 0; }

// Position of the first byte with bit 7 set in bytes[from, to), or npos.
std::size_t FirstCommandByte(std::string_view bytes, std::size_t from, std::size_t to);

// high × 128 + low; 0..16383 for two data bytes.
std::int32_t CombineBytes(std::uint8_t low, std::uint8_t high);

// Returns 1 when bit 6 of b is set, else 0, and leaves b AND 63 in b.
std::int16_t SplitFlagBit(std::uint8_t& b);

// Sum modulo 128 of the bytes from position 1 up to length - 1 - trailer.
// Received messages are checked with trailer 2 (checksum and end byte left
// out); builders pass trailer 0 over the bytes built so far.
std::uint8_t CalcChecksum(std::string_view message, int trailer);

// A received framed message's checksum (at length - 2) matches the data
// bytes before it. False for a message too short to hold one.
bool ChecksumOk(std::string_view message);

// Appends n (0..16383) as two 7-bit bytes, low first. Throws LinkFault for a
// value that does not fit: its high byte would read as a command byte.
void AppendNumber14(std::string& message, std::int32_t n);

// Appends a 32-bit mask as six 7-bit groups (shifts 0, 7, 14, 21, 28, 35).
void AppendMask32(std::string& message, std::int32_t mask);

// Appends the checksum of everything after the command byte, then 255.
void AppendTrailer(std::string& message);

// The bytes of RxBuffer not yet taken.
std::string_view RxPending(const PanelState& s);

// 1-based position, counted from the first pending byte, of the first 255
// among the pending bytes after the first one; 0 when none has arrived. The
// search resumes where the previous one stopped, so each byte is looked at
// once however often this is called while a long message arrives. 64 bits:
// a buffer may hold more than 2 GiB.
std::int64_t FindEOM(PanelState& s);

// Takes the first count pending bytes off RxBuffer and returns them (all of
// them when count is at least the pending length).
std::string TrimBuffer(PanelState& s, std::int64_t count);

// As TrimBuffer, without returning the bytes.
void DiscardFront(PanelState& s, std::int64_t count);

}  // namespace routelet
