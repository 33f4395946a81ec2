// The front half of the decoder: finds where the next message starts and
// ends in RxBuffer and hands it over, one message per call.
//
// Resynchronisation: bytes with bit 7 clear where a command byte is expected
// are dropped. A framed message is only cut once its end byte 255 is in; if
// a command byte turns up inside it before that end byte, the message was
// cut short and is dropped up to that byte. Bytes of an unfinished message
// are never looked at again while more of it arrives.
#include "link/Dispatcher.h"

#include "link/ByteManipulation.h"
#include "link/Connection.h"
#include "link/Inbound.h"
#include "link/Outbound.h"
#include "link/TraceSummary.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace routelet {

namespace {

constexpr std::uint8_t CmdPoll = 0xF5;
constexpr std::uint8_t CmdLinkUp = 0xF4;
constexpr std::uint8_t CmdLinkDown = 0xF1;
constexpr std::uint8_t CmdIgnored = 0xF3;

// Position of the first byte with bit 7 set in [from, to), or npos.
std::size_t firstCommandByte(std::string_view bytes, std::size_t from, std::size_t to) {
    to = std::min(to, bytes.size());
    std::size_t i = from;
    constexpr std::uint64_t highBits = 0x8080808080808080ULL;
    for (; i + 8 <= to; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if (word & highBits) break;
    }
    for (; i < to; ++i)
        if (isCommandByte(static_cast<std::uint8_t>(bytes[i]))) return i;
    return std::string_view::npos;
}

bool isOneByteMessage(std::uint8_t c) {
    return c == CmdPoll || c == CmdLinkUp || c == CmdLinkDown || c == CmdIgnored;
}

void actOnOneByteMessage(Panel& panel, std::uint8_t c) {
    PanelState& s = panel.state;
    switch (c) {
    case CmdPoll:
        SendToSwitcher(panel, std::string(1, static_cast<char>(CmdLinkUp)));
        break;
    case CmdLinkUp:
        s.UnansweredPolls = 0;
        if (s.ServerLinkState == False) SetSwitcherLink(panel, true);
        break;
    case CmdLinkDown:
        s.UnansweredPolls = 0;
        if (s.ServerLinkState == True) SetSwitcherLink(panel, false);
        break;
    default:  // F3: nothing to do
        break;
    }
}

using Handler = void (*)(Panel&, const std::string&);

Handler handlerFor(std::uint8_t c) {
    switch (c) {
    case 0x81: return ProcessDeviceQuery;
    case 0xF2: return ProcessPasswordRequest;
    case 0xFC: return ProcessAlphaTable;
    case 0xF6: return ProcessCrosspointMap;
    case 0xFE: return ProcessTake;
    case 0xF8: return ProcessInhibitMap;
    case 0xE5: return ProcessSwitcherType;
    case 0xEB: return ReceiveSalvoEvents;
    default: return nullptr;  // E8, E9, 255 and anything unknown are dropped
    }
}

// Drops an unfinished message that has outgrown every message the server
// can send, as if a command byte had cut it short: up to the next command
// byte, or everything when there is none.
void discardOversizedMessage(PanelState& s, std::string_view pending) {
    const std::size_t next = firstCommandByte(pending, 1, pending.size());
    TraceDiscarded(pending.substr(0, next), Discard::Oversized);
    DiscardFront(s, next == std::string_view::npos ? static_cast<std::int64_t>(pending.size())
                                                   : static_cast<std::int64_t>(next));
}

}  // namespace

bool ProcessCommand(Panel& panel) {
    PanelState& s = panel.state;
    bool took = false;
    try {
        for (;;) {
            const std::string_view pending = RxPending(s);
            if (pending.empty()) return took;

            const auto c = static_cast<std::uint8_t>(pending[0]);
            if (!isCommandByte(c)) {
                const std::size_t start = firstCommandByte(pending, 0, pending.size());
                TraceDiscarded(pending.substr(0, start), Discard::Resynchronisation);
                DiscardFront(s, start == std::string_view::npos ? static_cast<std::int64_t>(pending.size())
                                                                : static_cast<std::int64_t>(start));
                took = true;
                continue;
            }

            if (isOneByteMessage(c)) {
                TraceReceived(pending.substr(0, 1));
                DiscardFront(s, 1);
                actOnOneByteMessage(panel, c);
                return true;
            }

            const std::int32_t n = FindEOM(s);
            if (n == 0) {
                if (pending.size() < MaxMessageBytesOf(c)) return took;  // the rest is still to come
                discardOversizedMessage(s, pending);
                took = true;
                continue;
            }

            const std::size_t cut = n >= 2 ? firstCommandByte(pending, 1, static_cast<std::size_t>(n) - 1)
                                           : std::string_view::npos;
            if (cut != std::string_view::npos) {
                TraceDiscarded(pending.substr(0, cut), Discard::CutShort);
                DiscardFront(s, static_cast<std::int64_t>(cut));
                took = true;
                continue;
            }

            // Taken off the buffer before the handler runs: a handler that
            // shows a modal window may see ProcessCommand run again meanwhile.
            const std::string message = TrimBuffer(s, n);
            TraceReceived(message);
            if (Handler handler = handlerFor(c)) handler(panel, message);
            return true;
        }
    } catch (...) {
        // A fault while handling a message ends the call quietly; the bytes
        // already taken stay taken.
        return true;
    }
}

}  // namespace routelet
