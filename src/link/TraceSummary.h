// What the trace records of the TCP/IP link: every message sent or received
// as its bytes in hex and a short reading of them, bytes dropped while the
// decoder finds the next message, and the connection's events.
//
// The login message (hex 80) shows its password bytes and its checksum, which
// is a sum over them, as "**" wherever it is traced; its length byte stays.
//
// Bytes dropped one after another, whatever the reasons, make one line, written
// when anything else is traced (or the trace closes): a flood of garbage
// costs a line, not a line per byte.
//
// The Trace* hooks are what the link code calls: each costs one test while
// the trace is off and never throws.
#pragma once

#include "ground/Trace.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace routelet {

enum class Direction { Received, Sent };

// Why received bytes were dropped without reaching a handler.
enum class Discard {
    Resynchronisation,  // bytes where a command byte was expected
    CutShort,           // a message a command byte interrupted before its end byte
    Oversized,          // a message longer than its layout allows
    EndedConnection,    // bytes left undecoded by a connection that has ended
};

// At most this many bytes of one message are written out in hex; the line
// then says how many there were in all.
constexpr std::size_t MaxTracedBytes = 4096;

// The bytes in hex, a blank between them, the login message masked.
std::string TraceHex(std::string_view bytes);

// A short reading of one whole message: what it is and its main numbers. A
// received message that its handler ignores on its bytes alone (checksum,
// length, a fixed byte, an unknown command or table type) reads
// "...; ignored: <why>".
std::string SummarizeMessage(std::string_view message, Direction direction);

namespace tracedetail {
void received(std::string_view message) noexcept;
void sent(std::string_view message) noexcept;
void sendFailed(std::string_view message, const char* why) noexcept;
void discarded(std::string_view bytes, Discard why) noexcept;
void receivedStreamed(std::string_view head, std::uint64_t total, const char* problem) noexcept;
void discardedStreamed(std::string_view head, std::uint64_t total, Discard why) noexcept;
void linkEvent(const char* what) noexcept;
void connectAttempt(const std::string& address, std::int32_t port) noexcept;
void timeOut(std::int64_t unansweredPolls) noexcept;
}  // namespace tracedetail

inline void TraceReceived(std::string_view message) noexcept {
    if (trace::enabled()) tracedetail::received(message);
}
inline void TraceSent(std::string_view message) noexcept {
    if (trace::enabled()) tracedetail::sent(message);
}
inline void TraceSendFailed(std::string_view message, const char* why) noexcept {
    if (trace::enabled()) tracedetail::sendFailed(message, why);
}
inline void TraceDiscarded(std::string_view bytes, Discard why) noexcept {
    if (trace::enabled()) tracedetail::discarded(bytes, why);
}
// A message decoded as it arrived, too long to be traced whole: its first
// bytes, its length and what became of it (problem: why it was ignored, or
// nullptr when it was applied).
inline void TraceReceivedStreamed(std::string_view head, std::uint64_t total, const char* problem) noexcept {
    if (trace::enabled()) tracedetail::receivedStreamed(head, total, problem);
}
// As TraceDiscarded, for such a message: its first bytes and how many in all.
inline void TraceDiscardedStream(std::string_view head, std::uint64_t total, Discard why) noexcept {
    if (trace::enabled()) tracedetail::discardedStreamed(head, total, why);
}
inline void TraceLinkEvent(const char* what) noexcept {
    if (trace::enabled()) tracedetail::linkEvent(what);
}
inline void TraceConnectAttempt(const std::string& address, std::int32_t port) noexcept {
    if (trace::enabled()) tracedetail::connectAttempt(address, port);
}
inline void TraceTimeOut(std::int64_t unansweredPolls) noexcept {
    if (trace::enabled()) tracedetail::timeOut(unansweredPolls);
}

}  // namespace routelet
