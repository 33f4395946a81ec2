// The front half of the decoder: finds where the next message starts and
// ends in RxBuffer and hands it over, one message per call.
//
// Resynchronisation: bytes with bit 7 clear where a command byte is expected
// are dropped. A framed message is only cut once its end byte 255 is in; if
// a command byte turns up inside it before that end byte, the message was
// cut short and is dropped up to that byte. Bytes of an unfinished message
// are never looked at again while more of it arrives.
//
// The inhibit map and the salvo events, which can be far larger than any
// buffer should hold, are decoded as they arrive instead (link/MessageStream).
//
// An unfinished message that grows past the longest its layout allows
// (link/MessageBounds.h) is dropped before its end byte, and a complete
// message longer than that is dropped as well. When a connection ends, every
// byte it left in the buffer is dropped with it (DropBytesOfEndedConnection).
#include "link/Dispatcher.h"

#include "link/ByteManipulation.h"
#include "link/Connection.h"
#include "link/Inbound.h"
#include "link/MessageBounds.h"
#include "link/MessageStream.h"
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
        s.ServerAnswered = true;
        if (s.ServerLinkState == False) SetSwitcherLink(panel, true);
        break;
    case CmdLinkDown:
        s.UnansweredPolls = 0;
        s.ServerAnswered = true;
        if (s.ServerLinkState == True) SetSwitcherLink(panel, false);
        break;
    default:  // F3: nothing to do
        break;
    }
}

// A message cut short by the command byte at `from`: the message starting
// there, and every one after it up to `end` (the end byte, or the end of the
// bytes received), is cut short in turn by the next command byte, up to a
// one-byte message, which is acted on, or the last one before `end`, which
// may yet be whole. Returns where that message starts: everything before it
// goes in one step, rather than a pass through the dispatcher for each
// command byte of a run of garbage.
std::size_t nextMessageNotCutShort(std::string_view bytes, std::size_t from, std::size_t end) {
    std::size_t last = from;
    for (std::size_t i = from; i < end; ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (!isCommandByte(b)) continue;
        if (isOneByteMessage(b)) return i;
        last = i;
    }
    return last;
}

// Drops the front of the pending bytes up to the first message not cut
// short, the front message being cut short by the command byte at `cut`.
void dropCutShort(PanelState& s, std::string_view pending, std::size_t cut, std::size_t end) {
    const std::size_t next = nextMessageNotCutShort(pending, cut, end);
    TraceDiscarded(pending.substr(0, next), Discard::CutShort);
    DiscardFront(s, static_cast<std::int64_t>(next));
}

bool hasVariableLength(std::uint8_t c) { return c == 0xFC || c == 0xF6; }

using Handler = void (*)(Panel&, const std::string&);

Handler handlerFor(std::uint8_t c) {
    switch (c) {
    case 0x81: return ProcessDeviceQuery;
    case 0xF2: return ProcessPasswordRequest;
    case 0xFC: return ProcessAlphaTable;
    case 0xF6: return ProcessCrosspointMap;
    case 0xFE: return ProcessTake;
    case 0xE5: return ProcessSwitcherType;
    default: return nullptr;  // E8, E9, 255 and anything unknown are dropped
    // F8 and EB are decoded as they arrive (link/MessageStream.h).
    }
}

std::int64_t asCount(std::size_t n) { return static_cast<std::int64_t>(n); }

// Drops the front of an unfinished message as if a command byte had cut it
// short: up to the next command byte among the first `within` pending bytes,
// or all of those.
void dropUnfinished(PanelState& s, std::string_view pending, std::size_t within, Discard why) {
    const std::size_t next = FirstCommandByte(pending, 1, within);
    const std::size_t count = next == std::string_view::npos ? std::min(within, pending.size()) : next;
    TraceDiscarded(pending.substr(0, count), why);
    DiscardFront(s, asCount(count));
}

void traceStreamEnded(const RxStream& st, const StreamProgress& progress) {
    if (st.total <= MaxTracedBytes)
        TraceReceived(st.head);
    else
        TraceReceivedStreamed(st.head, st.total, progress.problem);
}

enum class StreamOutcome { Waiting, Ended, Dropped };

// Gives the message being decoded as it arrives the pending bytes.
StreamOutcome continueStream(Panel& panel) {
    PanelState& s = panel.state;
    RxStream& st = s.RxStreamed;
    const StreamProgress progress = FeedStream(panel, st, RxPending(s));
    DiscardFront(s, static_cast<std::int64_t>(progress.taken));
    switch (progress.step) {
    case StreamStep::Ended:
        traceStreamEnded(st, progress);
        ResetStream(st);
        return StreamOutcome::Ended;
    case StreamStep::CutShort:
        TraceDiscardedStream(st.head, st.total, Discard::CutShort);
        ResetStream(st);
        return StreamOutcome::Dropped;
    case StreamStep::NeedMore: return StreamOutcome::Waiting;
    }
    return StreamOutcome::Waiting;
}

void startStream(PanelState& s, std::uint8_t c) {
    StartStream(s.RxStreamed, c);
    DiscardFront(s, 1);
}

}  // namespace

void DropBytesOfEndedConnection(Panel& panel) {
    PanelState& s = panel.state;
    if (s.RxStreamed.active) {
        TraceDiscardedStream(s.RxStreamed.head, s.RxStreamed.total, Discard::EndedConnection);
        ResetStream(s.RxStreamed);
    }
    const std::string_view pending = RxPending(s);
    if (pending.empty()) return;
    TraceDiscarded(pending, Discard::EndedConnection);
    DiscardFront(s, asCount(pending.size()));
}

bool ProcessCommand(Panel& panel) {
    PanelState& s = panel.state;
    bool took = false;
    try {
        for (;;) {
            if (s.RxStreamed.active) {
                if (RxPending(s).empty()) return took;
                switch (continueStream(panel)) {
                case StreamOutcome::Waiting: return true;
                case StreamOutcome::Ended: return true;
                case StreamOutcome::Dropped: took = true; continue;
                }
            }
            const std::string_view pending = RxPending(s);
            if (pending.empty()) return took;

            const auto c = static_cast<std::uint8_t>(pending[0]);
            if (!isCommandByte(c)) {
                const std::size_t start = FirstCommandByte(pending, 0, pending.size());
                TraceDiscarded(pending.substr(0, start), Discard::Resynchronisation);
                DiscardFront(s, start == std::string_view::npos ? asCount(pending.size()) : asCount(start));
                took = true;
                continue;
            }

            if (isOneByteMessage(c)) {
                TraceReceived(pending.substr(0, 1));
                DiscardFront(s, 1);
                actOnOneByteMessage(panel, c);
                return true;
            }

            if (IsStreamedCommand(c)) {
                // Decoded as it arrives, unless a command byte other than the
                // end byte is already in sight: then nothing of it would be
                // kept, and it goes with the run of messages cut short.
                const std::size_t cut = FirstCommandByte(pending, 1, pending.size());
                if (cut == std::string_view::npos || static_cast<std::uint8_t>(pending[cut]) == EndOfMessage) {
                    startStream(s, c);
                } else {
                    // Without an end byte in the buffer the messages behind it
                    // wait for theirs, as they would had the bytes come one by
                    // one: only the streamed message's own bytes go.
                    const std::int64_t n = FindEOM(s);
                    dropCutShort(s, pending, cut, n > 0 ? static_cast<std::size_t>(n) - 1 : cut);
                }
                took = true;
                continue;
            }

            const std::int64_t n = FindEOM(s);
            if (n == 0) {
                if (pending.size() < LongestMessage(pending)) return took;  // the rest is still to come
                dropUnfinished(s, pending, pending.size(), Discard::Oversized);
                took = true;
                continue;
            }

            const std::size_t cut = n >= 2 ? FirstCommandByte(pending, 1, static_cast<std::size_t>(n) - 1)
                                           : std::string_view::npos;
            if (cut != std::string_view::npos) {
                dropCutShort(s, pending, cut, static_cast<std::size_t>(n) - 1);
                took = true;
                continue;
            }

            // Longer than its layout allows: its handler never sees it. The
            // trace's reading of it says what is wrong. (Messages of a fixed
            // length are held to it by their handlers already.)
            const std::string_view whole = pending.substr(0, static_cast<std::size_t>(n));
            const Handler handler = handlerFor(c);
            if (handler && hasVariableLength(c) && whole.size() > LongestMessage(whole)) {
                TraceReceived(whole);
                DiscardFront(s, n);
                return true;
            }

            // Taken off the buffer before the handler runs: a handler that
            // shows a modal window may see ProcessCommand run again meanwhile.
            const std::string message = TrimBuffer(s, n);
            TraceReceived(message);
            if (handler) handler(panel, message);
            return true;
        }
    } catch (...) {
        // A fault while handling a message ends the call quietly; the bytes
        // already taken stay taken.
        return true;
    }
}

}  // namespace routelet
