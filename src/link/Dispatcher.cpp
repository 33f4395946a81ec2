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
// Two things end an unfinished message before its end byte: growing past the
// longest message its layout allows (link/MessageBounds.h), and the end of
// the connection it came over, as nothing a new connection sends can finish
// it. A complete message longer than its layout allows is dropped as well.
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

// The message at the front started over a connection that has ended, and
// that connection's bytes do not finish it.
bool leftUnfinishedByEarlierConnection(const PanelState& s, std::int64_t n) {
    const std::size_t earlier = s.RxEarlierConnectionBytes;
    return earlier > 0 && (n == 0 || static_cast<std::size_t>(n) > earlier);
}

void traceStreamEnded(const RxStream& st, const StreamProgress& progress) {
    if (st.total <= MaxTracedBytes)
        TraceReceived(st.head);
    else
        TraceReceivedStreamed(st.head, st.total, progress.problem);
}

enum class StreamOutcome { Waiting, Ended, Dropped };

// Gives the message being decoded as it arrives the pending bytes that are
// its own. A message begun over a connection that has ended takes only that
// connection's bytes.
StreamOutcome continueStream(Panel& panel) {
    PanelState& s = panel.state;
    RxStream& st = s.RxStreamed;
    std::string_view bytes = RxPending(s);
    if (st.fromEarlierConnection) bytes = bytes.substr(0, s.RxEarlierConnectionBytes);
    const StreamProgress progress = FeedStream(panel, st, bytes);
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
    case StreamStep::NeedMore:
        if (st.fromEarlierConnection && s.RxEarlierConnectionBytes == 0) {
            TraceDiscardedStream(st.head, st.total, Discard::EarlierConnection);
            ResetStream(st);
            return StreamOutcome::Dropped;
        }
        return StreamOutcome::Waiting;
    }
    return StreamOutcome::Waiting;
}

void startStream(PanelState& s, std::uint8_t c) {
    StartStream(s.RxStreamed, c);
    s.RxStreamed.fromEarlierConnection = s.RxEarlierConnectionBytes > 0;
    DiscardFront(s, 1);
}

}  // namespace

void EndStreamWithConnection(Panel& panel) {
    PanelState& s = panel.state;
    if (!s.RxStreamed.active) return;
    if (!RxPending(s).empty() && continueStream(panel) != StreamOutcome::Waiting) return;
    TraceDiscardedStream(s.RxStreamed.head, s.RxStreamed.total, Discard::EarlierConnection);
    ResetStream(s.RxStreamed);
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
                startStream(s, c);
                took = true;
                continue;
            }

            const std::int64_t n = FindEOM(s);
            if (leftUnfinishedByEarlierConnection(s, n)) {
                dropUnfinished(s, pending, s.RxEarlierConnectionBytes, Discard::EarlierConnection);
                took = true;
                continue;
            }
            if (n == 0) {
                if (pending.size() < LongestMessage(pending)) return took;  // the rest is still to come
                dropUnfinished(s, pending, pending.size(), Discard::Oversized);
                took = true;
                continue;
            }

            const std::size_t cut = n >= 2 ? FirstCommandByte(pending, 1, static_cast<std::size_t>(n) - 1)
                                           : std::string_view::npos;
            if (cut != std::string_view::npos) {
                TraceDiscarded(pending.substr(0, cut), Discard::CutShort);
                DiscardFront(s, asCount(cut));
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
