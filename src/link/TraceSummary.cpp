// Reading messages for the trace. The checks on received messages repeat,
// from the bytes alone, the ones their handlers make before they act (see
// Inbound*.cpp); checks that depend on the panel's tables are not repeated.
#include "link/TraceSummary.h"

#include "link/ByteManipulation.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace routelet {

namespace {

// The first byte of a login message. Only messages starting with this byte are masked in hex.
constexpr std::uint8_t CmdLogin = 0x80;
constexpr std::size_t LoginFirstSecret = 3;  // command, 0, length, then the password

// ---- hex ----

bool isLogin(std::string_view bytes) { return !bytes.empty() && static_cast<std::uint8_t>(bytes[0]) == CmdLogin; }

// Everything after the length byte is masked except a final end byte.
bool masked(std::string_view bytes, std::size_t i) {
    // For a 10-byte login ending in EndOfMessage, bytes 0 to 2 and byte 9 are shown and bytes 3 to
    // 8 print as "**". If the last byte is anything else, it is masked too.
    if (!isLogin(bytes) || i < LoginFirstSecret) return false;
    const bool endByte = i + 1 == bytes.size() && static_cast<std::uint8_t>(bytes[i]) == EndOfMessage;
    return !endByte;
}

// Two upper-case digits from the low eight bits, so 0xAB gives "AB" and 5 gives "05".
std::string hexNumber(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[(value >> 4) & 15], digits[value & 15]};
}

// ---- reading received bytes ----

class MessageBytes {
public:
    // Holds a view, not a copy: the bytes must outlive the reader, which is why every one is used
    // only within a single summary call.
    explicit MessageBytes(std::string_view m) : m_(m) {}
    std::size_t size() const { return m_.size(); }
    bool has(std::size_t pos) const { return pos < m_.size(); }
    // Reads beyond the end return 0 instead of failing, so a short message gives readable numbers
    // in its summary before its length is judged.
    std::uint8_t byte(std::size_t pos) const { return has(pos) ? static_cast<std::uint8_t>(m_[pos]) : 0; }
    // Bytes beyond the end read as 0; callers check has() where a length matters.
    std::int32_t number(std::size_t pos) const { return CombineBytes(byte(pos), byte(pos + 1)); }
    bool checksumOk() const { return ChecksumOk(m_); }

private:
    std::string_view m_;
};

using Problem = std::optional<std::string>;

std::string ignored(const std::string& what, const std::string& why) { return what + "; ignored: " + why; }

std::string str(long long n) { return std::to_string(n); }

// Only exactly 1 takes the singular, so 0 reads "0 entries".
std::string counted(long long n, const char* one, const char* many) { return str(n) + ' ' + (n == 1 ? one : many); }

// Too short to carry a checksum at all: a length fault rather than a sum.
Problem framingProblem(const MessageBytes& m) {
    if (m.size() < 3) return "wrong length";
    if (!m.checksumOk()) return "wrong checksum";
    return std::nullopt;
}

std::string deviceQuery(const MessageBytes& m) {
    const std::string what = "device query";
    if (auto p = framingProblem(m)) return ignored(what, *p);
    // The framing check has already ruled out sizes below 3, so this narrows the length to 4 or 5.
    if (m.size() != 4 && m.size() != 5) return ignored(what, "wrong length");
    if (m.byte(1) != 100) return ignored(what, "fixed byte");
    return what;
}

std::string passwordRequest(const MessageBytes& m) {
    const std::string what = "password request";
    // Only the length and the fixed byte are checked for this command; its checksum is not read.
    if (m.size() != 13) return ignored(what, "wrong length");
    if (m.byte(1) != 2) return ignored(what, "fixed byte");
    return what;
}

std::string tableName(std::uint8_t type) {
    switch (type) {
    case 10: return "source names";
    case 20: return "destination names";
    case 50: return "salvo names";
    default: return "name table of type " + str(type);
    }
}

std::string nameTable(const MessageBytes& m) {
    if (auto p = framingProblem(m)) return ignored("name table", *p);
    if (!m.has(6)) return ignored("name table", "wrong length");
    // The header is the type, the name length and a two-byte entry count.
    const std::uint8_t type = m.byte(1);
    const std::size_t nameLength = m.byte(2);
    const std::int32_t count = m.number(3);
    const std::string what = tableName(type) + ", " + counted(count, "entry", "entries") + " of " +
                             counted(static_cast<long long>(nameLength), "character", "characters");
    // Each entry takes its name plus two bytes, and the rest of the message takes nine. For
    // example, 3 entries of 8 characters need 9 + 3 * 10 = 39 bytes.
    if (m.size() != 9 + static_cast<std::size_t>(count) * (nameLength + 2)) return ignored(what, "wrong length");
    if (type != 10 && type != 20 && type != 50) return ignored(what, "unknown table type");
    return what;
}

// Mirrors the crosspoint map's block walk; the reason the map is not taken,
// or nothing when it is complete. Blocks reaching into the checksum and end
// byte are a length fault, whatever those bytes would read as.
Problem crosspointBlocksProblem(const MessageBytes& m) {
    // With bit 0x40 set, each entry gains a leading tag byte and the low four bits give the
    // layout; otherwise the whole byte does. Layout 10 adds a third two-byte number.
    const std::uint8_t mode = m.byte(1);
    const bool tagged = (mode & 0x40) != 0;
    const bool threeNumbers = (tagged ? (mode & 15) : mode) == 10;
    // For example, mode 0x4A gives 1 + 4 + 2 = 7 bytes per entry, mode 10 gives 6, and mode 0x41
    // gives 5.
    const std::size_t entrySize = (tagged ? 1 : 0) + 4 + (threeNumbers ? 2 : 0);
    // The framing check and has(5) guarantee at least six bytes, so this subtraction cannot wrap.
    const std::size_t dataEnd = m.size() - 2;
    const std::int32_t count = m.number(2);
    std::size_t pos = 6;
    for (std::int32_t d = 0; d < count; ++d) {
        // Each destination block starts with a three-byte header whose first two bytes give its
        // entry count.
        if (pos + 3 > dataEnd) return "wrong length";
        const std::int32_t entries = m.number(pos);
        if (entries > 64) return "more than 64 entries for destination " + str(m.number(4) + d);
        pos += 3;
        int linked = 0;
        for (std::int32_t e = 0; e < entries; ++e) {
            if (pos + entrySize > dataEnd) return "wrong length";
            // Only tagged entries count toward the linked limit, and only those whose tag byte is
            // 10.
            if (tagged && m.byte(pos) == 10 && ++linked > 32)
                return "more than 32 linked entries for destination " + str(m.number(4) + d);
            pos += entrySize;
        }
    }
    // The blocks must end exactly where the checksum begins; any spare byte is a length fault.
    if (pos != dataEnd) return "wrong length";
    return std::nullopt;
}

std::string rangeText(const MessageBytes& m, const char* what) {
    // The destination count is at byte 2 and the first destination at byte 4, as in the crosspoint
    // map's header.
    const std::int32_t count = m.number(2);
    const std::int32_t first = m.number(4);
    return std::string(what) + ", " + counted(count, "destination", "destinations") + " from " + str(first);
}

std::string crosspointMap(const MessageBytes& m) {
    if (auto p = framingProblem(m)) return ignored("crosspoint map", *p);
    if (!m.has(5)) return ignored("crosspoint map", "wrong length");
    const std::string what = rangeText(m, "crosspoint map");
    if (auto p = crosspointBlocksProblem(m)) return ignored(what, *p);
    return what;
}

std::string inhibitMap(const MessageBytes& m) {
    if (auto p = framingProblem(m)) return ignored("inhibit map", *p);
    if (!m.has(5)) return ignored("inhibit map", "wrong length");
    const std::string what = rangeText(m, "inhibit map");
    const std::int32_t count = m.number(2);
    std::size_t pos = 6;
    for (std::int32_t d = 0; d < count; ++d) {
        if (!m.has(pos + 1)) return ignored(what, "wrong length");
        // Each destination holds a two-byte count and then two bytes per item. For one destination
        // with 3 items, pos goes from 6 to 6 + 2 + 6 = 14, so the message must be 16 bytes.
        pos += 2 + 2 * static_cast<std::size_t>(m.number(pos));
        if (pos > m.size()) return ignored(what, "wrong length");
    }
    // The two bytes after the last destination are the checksum and the end byte.
    if (pos + 2 != m.size()) return ignored(what, "wrong length");
    return what;
}

std::string takeText(const MessageBytes& m, Direction direction) {
    std::string text = "take: source " + str(m.number(3)) + " to destination " + str(m.number(5));
    // Only sent takes show the mode, read from bytes 1 and 2.
    if (direction == Direction::Sent) text += " (mode " + str(m.number(1)) + ")";
    return text;
}

std::string take(const MessageBytes& m) {
    if (auto p = framingProblem(m)) return ignored("take", *p);
    if (m.size() != 9) return ignored("take", "wrong length");
    return takeText(m, Direction::Received);
}

std::string switcherType(const MessageBytes& m) {
    if (auto p = framingProblem(m)) return ignored("switcher type", *p);
    if (m.size() != 10) return ignored("switcher type", "wrong length");
    if (m.byte(1) != 1) return ignored("switcher type", "fixed byte");
    return "switcher type " + str(m.number(4));
}

// The salvo count and each salvo's key and record count must come before
// the checksum; the records are skipped, and bytes after them are ignored.
std::string salvoEvents(const MessageBytes& m) {
    if (auto p = framingProblem(m)) return ignored("salvo events", *p);
    // framingProblem has ensured at least three bytes, so checksumAt cannot wrap.
    const std::size_t checksumAt = m.size() - 2;
    if (checksumAt < 4) return ignored("salvo events", "wrong length");
    const std::int32_t salvos = m.number(2);
    const std::string what = "salvo events, " + counted(salvos, "salvo", "salvos");
    std::size_t pos = 6;
    for (std::int32_t k = 0; k < salvos; ++k) {
        if (pos + 4 > checksumAt) return ignored(what, "wrong length");
        // Each salvo has a four-byte head whose bytes 2 and 3 count its 13-byte records. For
        // example, 2 records move pos on by 4 + 26 = 30.
        pos += 4 + static_cast<std::size_t>(m.number(pos + 2)) * 13;
    }
    return what;
}

std::string receivedMessage(const MessageBytes& m) {
    // The command byte alone picks the reading. Commands handled with no checks read as their name
    // whatever their length or checksum.
    switch (m.byte(0)) {
    case 0xF5: return "poll";
    case 0xF4: return "poll answer (switcher link up)";
    case 0xF1: return "switcher link down";
    case 0xF3: return "no action";
    case 0x81: return deviceQuery(m);
    case 0xF2: return passwordRequest(m);
    case 0xFC: return nameTable(m);
    case 0xF6: return crosspointMap(m);
    case 0xFE: return take(m);
    case 0xF8: return inhibitMap(m);
    case 0xE5: return switcherType(m);
    case 0xEB: return salvoEvents(m);
    case 0xE8:
    case 0xE9: return "ignored: command not used by the panel";
    case EndOfMessage: return "ignored: end byte without a message";
    default: return "ignored: unknown command";
    }
}

// ---- messages the panel sends ----

std::string requestedTables(const MessageBytes& m) {
    std::uint64_t mask = 0;
    // Bytes 1 to 5 each contribute seven bits, placed 7 * group bits up. For example, bytes 00 03
    // give 3 << 7 = 0x180, which reads "crosspoint map, source names".
    for (int group = 0; group < 5; ++group) mask |= std::uint64_t{m.byte(1 + static_cast<std::size_t>(group))} << (7 * group);
    static const struct {
        std::uint64_t bit;
        const char* name;
    } tables[] = {{0x80, "crosspoint map"}, {0x100, "source names"}, {0x200, "destination names"},
                  {0x1000, "inhibit map"}, {0x4000, "salvos"}};
    std::string names;
    for (const auto& t : tables) {
        if ((mask & t.bit) == 0) continue;
        names += names.empty() ? "" : ", ";
        names += t.name;
        mask &= ~t.bit;
    }
    // Bits that no table name claims are cleared from the mask as names are added. Whatever
    // remains is shown as a decimal number, so an unknown request is never lost from the line.
    if (mask != 0) names += (names.empty() ? "other bits " : ", other bits ") + str(static_cast<long long>(mask));
    return "table request: " + (names.empty() ? std::string("nothing") : names);
}

std::string sentMessage(const MessageBytes& m) {
    switch (m.byte(0)) {
    case 0xF5: return "poll";
    case 0xF4: return "poll answer";
    case 0xF2: return requestedTables(m);
    case 0xFE: return takeText(m, Direction::Sent);
    // The salvo number is read from bytes 2 and 3.
    case 0xEA: return "salvo execute " + str(m.number(2));
    // Only the password's length byte is read, so the summary never reveals the password.
    case 0x80: return "login, " + counted(m.byte(2), "character", "characters");
    case 0x81: return "device answer";
    default: return "command " + hexNumber(m.byte(0));
    }
}

// ---- runs of discarded bytes ----

const char* discardReason(Discard why) {
    switch (why) {
    case Discard::Resynchronisation: return "resynchronisation";
    case Discard::CutShort: return "message cut short";
    case Discard::Oversized: return "oversized message";
    case Discard::EndedConnection: return "left by a connection that has ended";
    }
    // Reached only for a value outside the enumerators, which then adds an empty reason.
    return "";
}

constexpr Discard AllDiscards[] = {Discard::Resynchronisation, Discard::CutShort, Discard::Oversized,
                                   Discard::EndedConnection};

// One bit per reason, so a run can carry several reasons; discardLine lists them in AllDiscards
// order, whatever order they arrived in.
unsigned reasonBit(Discard why) { return 1U << static_cast<unsigned>(why); }

// Bytes discarded since the last line the trace wrote: the first of them as
// they will be shown, how many there were, and why.
struct DiscardRun {
    // shown keeps at most MaxTracedBytes of the run, while count keeps every byte, so the line can
    // give the full total.
    std::string shown;
    std::size_t count = 0;
    unsigned reasons = 0;
};

// A single run shared by all discard hooks lives from the first discard until the program ends.
DiscardRun& discardRun() {
    static DiscardRun run;
    return run;
}

std::string discardLine(const DiscardRun& run) {
    std::string why;
    for (const Discard d : AllDiscards) {
        if ((run.reasons & reasonBit(d)) == 0) continue;
        why += why.empty() ? "" : ", ";
        why += discardReason(d);
    }
    std::string hex = TraceHex(run.shown);
    if (run.count > run.shown.size()) hex += " ... (" + str(static_cast<long long>(run.count)) + " bytes in all)";
    return "rx " + hex + " | ignored: discarded " +
           counted(static_cast<long long>(run.count), "byte", "bytes") + " (" + why + ")";
}

void writeDiscardRun() noexcept {
    try {
        DiscardRun& run = discardRun();
        if (run.count == 0) return;
        // The run is emptied before its line is written, so a nested call to this writer finds
        // count 0 and writes nothing twice.
        const DiscardRun taken = std::exchange(run, DiscardRun{});
        trace::lineOf([&taken] { return discardLine(taken); });
    } catch (...) {
    }
}

// The line is built inside a callable handed to trace::lineOf instead of being formatted here.
void messageLine(const char* direction, std::string_view message, Direction d, const char* failure) noexcept {
    trace::lineOf([&] {
        std::string text = std::string(direction) + ' ' + TraceHex(message) + " | " + SummarizeMessage(message, d);
        if (failure != nullptr) text += std::string(" | send failed: ") + failure;
        return text;
    });
}

}  // namespace

std::string TraceHex(std::string_view bytes) {
    // Long messages are cut at MaxTracedBytes, and the total byte count is appended at the end.
    const std::size_t shown = std::min(bytes.size(), MaxTracedBytes);
    std::string out;
    // Each byte takes two digits and a blank, and the 32 spare bytes cover the " ... (N bytes in
    // all)" tail.
    out.reserve(shown * 3 + 32);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) out.push_back(' ');
        out += masked(bytes, i) ? "**" : hexNumber(static_cast<std::uint8_t>(bytes[i]));
    }
    if (shown < bytes.size()) out += " ... (" + str(static_cast<long long>(bytes.size())) + " bytes in all)";
    return out;
}

std::string SummarizeMessage(std::string_view message, Direction direction) {
    // An empty message has no command byte to read, so it is described before any reader is built.
    if (message.empty()) return "nothing";
    const MessageBytes m(message);
    return direction == Direction::Received ? receivedMessage(m) : sentMessage(m);
}

namespace tracedetail {

void received(std::string_view message) noexcept { messageLine("rx", message, Direction::Received, nullptr); }

void sent(std::string_view message) noexcept { messageLine("tx", message, Direction::Sent, nullptr); }

void sendFailed(std::string_view message, const char* why) noexcept {
    messageLine("tx", message, Direction::Sent, why);
}

void discarded(std::string_view bytes, Discard why) noexcept {
    try {
        // Registering the writer makes the held run come out before the next traced line.
        trace::setHeldLineWriter(&writeDiscardRun);
        DiscardRun& run = discardRun();
        // Only room up to MaxTracedBytes is filled. For example, runs of 3000 and 2000 bytes keep
        // 3000 + 1096 shown bytes and a count of 5000.
        if (run.shown.size() < MaxTracedBytes) run.shown += bytes.substr(0, MaxTracedBytes - run.shown.size());
        run.count += bytes.size();
        run.reasons |= reasonBit(why);
    } catch (...) {
    }
}

void receivedStreamed(std::string_view head, std::uint64_t total, const char* problem) noexcept {
    trace::lineOf([&] {
        const MessageBytes m(head);
        // A streamed message that is not an inhibit map is read as salvo events, the other command
        // decoded as it arrives.
        std::string what = m.byte(0) == 0xF8 ? rangeText(m, "inhibit map")
                                             : "salvo events, " + counted(m.number(2), "salvo", "salvos");
        if (problem != nullptr) what = ignored(what, problem);
        return "rx " + TraceHex(head.substr(0, MaxTracedBytes)) + " ... (" + str(static_cast<long long>(total)) +
               " bytes in all) | " + what;
    });
}

void discardedStreamed(std::string_view head, std::uint64_t total, Discard why) noexcept {
    try {
        discarded(head, why);
        // discarded has already counted the head, so only the rest of the total is added here. For
        // example, a 64-byte head of a 100000-byte message adds 64 and then 99936. A total smaller
        // than the head adds nothing.
        discardRun().count += static_cast<std::size_t>(total - std::min<std::uint64_t>(total, head.size()));
    } catch (...) {
    }
}

void linkEvent(const char* what) noexcept {
    // These hooks are noexcept, so an exception escaping would end the program. Any failure while
    // formatting the event is swallowed and the event goes unrecorded.
    try {
        trace::event(std::string("link ") + what);
    } catch (...) {
    }
}

void connectAttempt(const std::string& address, std::int32_t port) noexcept {
    try {
        trace::event("link connect attempt to " + address + " port " + str(port));
    } catch (...) {
    }
}

void timeOut(std::int64_t unansweredPolls) noexcept {
    try {
        trace::event("link time-out: " + counted(unansweredPolls, "poll", "polls") + " unanswered");
    } catch (...) {
    }
}

}  // namespace tracedetail

}  // namespace routelet
