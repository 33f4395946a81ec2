#include "link/ByteManipulation.h"

#include <algorithm>
#include <cstring>

namespace routelet {

namespace {

// Remaining bytes at or below this count are moved to the front of RxBuffer
// at once, so a buffer holding a few small messages reads as expected.
constexpr std::size_t SmallRemainder = 64;

// Memory the receive buffer keeps between bursts; more is given back once
// the burst has been decoded.
constexpr std::size_t KeptCapacity = 64 * 1024;

void releaseMemory(std::string& buffer) {
    if (buffer.capacity() <= KeptCapacity) {
        buffer.clear();
        return;
    }
    std::string().swap(buffer);
}

// A message at least this long that is most of what the buffer holds is
// handed over in the buffer's own storage rather than copied: a large table
// (an inhibit map of the largest switcher is some 15 MB) would otherwise be
// held twice while its handler runs.
constexpr std::size_t LargeMessage = 1024 * 1024;

// The first n pending bytes leave in RxBuffer's storage; the few bytes behind
// them are copied into a new buffer.
std::string handOverBuffer(PanelState& s, std::size_t n) {
    const std::size_t cut = s.RxReadPos + n;
    std::string taken = std::move(s.RxBuffer);
    s.RxBuffer.assign(taken, cut, std::string::npos);
    taken.resize(cut);
    taken.erase(0, s.RxReadPos);
    s.RxEomScan = s.RxEomScan > cut ? s.RxEomScan - cut : 0;
    s.RxReadPos = 0;
    return taken;
}

// RxBuffer is only ever appended to between calls. Should someone have
// cleared or replaced it, the remembered positions no longer fit and are reset.
void keepPositionsInside(PanelState& s) {
    const std::size_t size = s.RxBuffer.size();
    if (s.RxReadPos > size) {
        s.RxReadPos = 0;
        s.RxEomScan = 0;
    }
    if (s.RxEomScan < s.RxReadPos || s.RxEomScan > size) s.RxEomScan = s.RxReadPos;
}

}  // namespace

std::int32_t CombineBytes(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::int32_t>(high) * 128 + low;
}

std::int16_t SplitFlagBit(std::uint8_t& b) {
    const std::int16_t flag = (b & 0x40) ? 1 : 0;
    b = static_cast<std::uint8_t>(b & 63);
    return flag;
}

std::uint8_t CalcChecksum(std::string_view message, int trailer) {
    const long long last = static_cast<long long>(message.size()) - 1 - trailer;
    unsigned sum = 0;
    // The running sum modulo 128 equals the plain sum modulo 128.
    for (long long i = 1; i <= last; ++i) sum += static_cast<std::uint8_t>(message[static_cast<std::size_t>(i)]);
    return static_cast<std::uint8_t>(sum & 127);
}

bool ChecksumOk(std::string_view message) {
    return message.size() >= 3 && CalcChecksum(message, 2) == static_cast<std::uint8_t>(message[message.size() - 2]);
}

void AppendNumber14(std::string& message, std::int32_t n) {
    if (n < 0 || n > MaxChannelNumber) throw LinkFault("number does not fit in two 7-bit bytes");
    const std::int32_t low = n & 127;
    message.push_back(static_cast<char>(low));
    message.push_back(static_cast<char>((n - low) / 128));
}

void AppendMask32(std::string& message, std::int32_t mask) {
    const std::int64_t m = mask;
    message.push_back(static_cast<char>(m & 127));
    message.push_back(static_cast<char>((m / 128) & 127));
    message.push_back(static_cast<char>((m / 16384) & 127));
    message.push_back(static_cast<char>((m / (std::int64_t{1} << 21)) & 127));
    message.push_back(static_cast<char>((m / (std::int64_t{1} << 28)) & 127));
    // The sixth group (shift 35) is beyond any 32-bit value: always 0.
    message.push_back(static_cast<char>(0));
}

void AppendTrailer(std::string& message) {
    message.push_back(static_cast<char>(CalcChecksum(message, 0)));
    message.push_back(static_cast<char>(EndOfMessage));
}

std::string_view RxPending(const PanelState& s) {
    std::string_view all(s.RxBuffer);
    if (s.RxReadPos >= all.size()) return {};
    return all.substr(s.RxReadPos);
}

std::size_t FirstCommandByte(std::string_view bytes, std::size_t from, std::size_t to) {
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

std::int64_t FindEOM(PanelState& s) {
    keepPositionsInside(s);
    const char* data = s.RxBuffer.data();
    const std::size_t size = s.RxBuffer.size();
    const void* hit = s.RxEomScan < size ? std::memchr(data + s.RxEomScan, EndOfMessage, size - s.RxEomScan) : nullptr;
    if (!hit) {
        s.RxEomScan = size;
        return 0;
    }
    s.RxEomScan = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    return static_cast<std::int64_t>(s.RxEomScan - s.RxReadPos + 1);
}

void DiscardFront(PanelState& s, std::int64_t count) {
    keepPositionsInside(s);
    if (count < 1) return;
    const std::size_t pending = s.RxBuffer.size() - s.RxReadPos;
    const std::size_t taken = std::min<std::size_t>(static_cast<std::size_t>(count), pending);
    s.RxReadPos += taken;
    const std::size_t remaining = s.RxBuffer.size() - s.RxReadPos;
    if (remaining == 0) {
        releaseMemory(s.RxBuffer);
        s.RxReadPos = 0;
        s.RxEomScan = 0;
        return;
    }
    // Compact only when the bytes moved are no more than the bytes taken
    // since the last compaction: every byte is moved a bounded number of times.
    if (remaining <= SmallRemainder || s.RxReadPos >= remaining) {
        s.RxBuffer.erase(0, s.RxReadPos);
        if (s.RxBuffer.capacity() > KeptCapacity && s.RxBuffer.capacity() / 4 > remaining) s.RxBuffer.shrink_to_fit();
        s.RxEomScan = s.RxEomScan > s.RxReadPos ? s.RxEomScan - s.RxReadPos : 0;
        s.RxReadPos = 0;
    } else if (s.RxEomScan < s.RxReadPos) {
        s.RxEomScan = s.RxReadPos;
    }
}

std::string TrimBuffer(PanelState& s, std::int64_t count) {
    keepPositionsInside(s);
    if (count < 1) return {};
    const std::size_t pending = s.RxBuffer.size() - s.RxReadPos;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), pending);
    if (n >= LargeMessage && n * 2 >= pending) return handOverBuffer(s, n);
    std::string taken(RxPending(s).substr(0, n));
    DiscardFront(s, count);
    return taken;
}

}  // namespace routelet
