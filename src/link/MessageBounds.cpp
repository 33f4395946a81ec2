#include "link/MessageBounds.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace routelet {

namespace {

constexpr std::uint64_t LargestCount = 16383;  // a two-byte number
constexpr std::uint64_t LargestNameLength = 127;
constexpr std::uint64_t LargestMapEntry = 1 + 4 + 2;  // tag, two numbers, third number
constexpr std::uint64_t MapEntriesPerDestination = 64;
constexpr std::uint64_t SalvoEventRecord = 13;
constexpr std::uint64_t Trailer = 2;  // checksum and end byte
// The panel knows no layout for commands it does not handle; such messages
// are dropped whole once their end byte is in, and held up to this length
// while it is still to come.
constexpr std::uint64_t UnhandledMessageHold = 64 * 1024;

bool isDataByte(unsigned char b) { return (b & 0x80) == 0; }

// The bytes of one message as far as they have arrived.
class Arrived {
public:
    explicit Arrived(std::string_view bytes) : b_(bytes) {}

    std::size_t size() const { return b_.size(); }
    unsigned char at(std::size_t pos) const { return static_cast<unsigned char>(b_[pos]); }
    bool has(std::size_t pos) const { return pos < b_.size(); }

    // The byte at pos when it is here and a data byte; otherwise `largest`.
    std::uint64_t byteOr(std::size_t pos, std::uint64_t largest) const {
        return has(pos) && isDataByte(at(pos)) ? at(pos) : largest;
    }
    // The two-byte number at pos when both bytes are here and are data
    // bytes; otherwise the largest count.
    std::uint64_t countOr(std::size_t pos) const {
        if (!has(pos + 1) || !isDataByte(at(pos)) || !isDataByte(at(pos + 1))) return LargestCount;
        return std::uint64_t{at(pos + 1)} * 128 + at(pos);
    }
    bool countArrived(std::size_t pos) const { return has(pos + 1); }
    bool countIsData(std::size_t pos) const { return isDataByte(at(pos)) && isDataByte(at(pos + 1)); }

private:
    std::string_view b_;
};

//   FC, type, L, N (2), F (2), N × [L name bytes, number (2)], checksum, 255
std::uint64_t nameTable(const Arrived& m) {
    const std::uint64_t nameLength = m.byteOr(2, LargestNameLength);
    return 7 + m.countOr(3) * (nameLength + 2) + Trailer;
}

//   F6, mode, C (2), D0 (2), C × [E (2), status, E × entry], checksum, 255
// E is at most 64; the entry size follows from the mode.
std::uint64_t crosspointMap(const Arrived& m) {
    std::uint64_t entry = LargestMapEntry;
    if (m.has(1) && isDataByte(m.at(1))) {
        const unsigned char mode = m.at(1);
        const bool tagged = (mode & 0x40) != 0;
        const bool threeNumbers = (tagged ? (mode & 15) : mode) == 10;
        entry = (tagged ? 1 : 0) + 4 + (threeNumbers ? 2 : 0);
    }
    return 6 + m.countOr(2) * (3 + MapEntriesPerDestination * entry) + Trailer;
}

//   F8, unused, C (2), D0 (2), C × [R (2), R × run (2)], checksum, 255
std::uint64_t inhibitMap(const Arrived& m) {
    const std::uint64_t blocks = m.countOr(2);
    constexpr std::uint64_t largestBlock = 2 + 2 * LargestCount;
    std::uint64_t pos = 6;
    for (std::uint64_t d = 0; d < blocks; ++d) {
        if (!m.countArrived(pos)) return pos + (blocks - d) * largestBlock + Trailer;
        if (!m.countIsData(pos)) return pos;
        pos += 2 + 2 * m.countOr(pos);
    }
    return pos + Trailer;
}

//   EB, unused, S (2), unused (2), S × [key (2), M (2), M × 13-byte record],
//   checksum, 255
std::uint64_t salvoEvents(const Arrived& m) {
    const std::uint64_t salvos = m.countOr(2);
    constexpr std::uint64_t largestSalvo = 4 + LargestCount * SalvoEventRecord;
    std::uint64_t pos = 6;
    for (std::uint64_t k = 0; k < salvos; ++k) {
        if (!m.countArrived(pos + 2)) return pos + (salvos - k) * largestSalvo + Trailer;
        if (!m.countIsData(pos + 2)) return pos + 2;
        pos += 4 + m.countOr(pos + 2) * SalvoEventRecord;
    }
    return pos + Trailer;
}

std::uint64_t longest(const Arrived& m) {
    switch (m.at(0)) {
    case 0xF5:
    case 0xF4:
    case 0xF1:
    case 0xF3: return 1;  // one-byte messages
    case 0x81: return 5;  // device query
    case 0xF2: return 13;  // password request
    case 0xFE: return 9;   // take
    case 0xE5: return 10;  // switcher type
    case 0xFC: return nameTable(m);
    case 0xF6: return crosspointMap(m);
    case 0xF8: return inhibitMap(m);
    case 0xEB: return salvoEvents(m);
    default: return UnhandledMessageHold;
    }
}

}  // namespace

std::size_t LongestMessage(std::string_view bytes) {
    if (bytes.empty()) return 0;
    const std::uint64_t n = longest(Arrived(bytes));
    return static_cast<std::size_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::size_t>::max()));
}

}  // namespace routelet
