// Checked reading of one received message, for the message handlers.
#pragma once

#include "link/ByteManipulation.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace routelet {

class MessageReader {
public:
    explicit MessageReader(const std::string& message) : m_(message) {}

    std::size_t size() const { return m_.size(); }

    // The byte at pos; LinkFault when the message is shorter.
    std::uint8_t byte(std::size_t pos) const {
        if (pos >= m_.size()) throw LinkFault("field beyond the end of the message");
        return static_cast<std::uint8_t>(m_[pos]);
    }
    // The two-byte number at pos (low byte first).
    std::int32_t number(std::size_t pos) const { return CombineBytes(byte(pos), byte(pos + 1)); }

    // The checksum at length - 2 matches the data bytes before it.
    bool checksumOk() const { return ChecksumOk(m_); }

private:
    const std::string& m_;
};

// Checked element access for the tables: LinkFault instead of an access
// outside the table.
template <typename Table>
auto& entry(Table& table, long long index) {
    if (index < 0 || index >= static_cast<long long>(table.size())) throw LinkFault("number beyond a table");
    return table[static_cast<std::size_t>(index)];
}

// Runs a handler body; a fault ends it quietly with what it stored so far.
template <typename Body>
void runQuietly(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

}  // namespace routelet
