#include "operations/IpAddress.h"

#include "ground/PanelState.h"
#include "operations/LeadingNumber.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace routelet {

namespace {

// A piece of the address as a byte: rounded halves to even, then held to 0..255.
int addressByte(std::string_view piece) {
    const double value = std::clamp(LeadingNumber(piece), -1.0, 256.0);  // keeps the rounding in range
    return static_cast<int>(std::clamp<std::int64_t>(roundHalfEven(value), 0, 255));
}

// A piece holds a number when, past its leading blanks, it starts with a
// digit: "a" or "" is no part of an address, and is refused rather than
// read as 0.
bool holdsNumber(std::string_view piece) {
    const std::size_t first = piece.find_first_not_of(" \t");
    return first != std::string_view::npos && piece[first] >= '0' && piece[first] <= '9';
}

}  // namespace

bool ValidateIpAddress(std::string& text) {
    const std::size_t first = text.find('.');
    if (first == std::string::npos) return false;
    const std::size_t second = text.find('.', first + 1);
    if (second == std::string::npos) return false;
    const std::size_t third = text.find('.', second + 1);
    if (third == std::string::npos) return false;
    if (third + 1 >= text.size()) return false;

    const std::string_view all(text);
    // In the last piece a further dot reads as a decimal point.
    const std::array<std::string_view, 4> pieces{all.substr(0, first), all.substr(first + 1, second - first - 1),
                                                 all.substr(second + 1, third - second - 1), all.substr(third + 1)};
    if (!std::all_of(pieces.begin(), pieces.end(), holdsNumber)) return false;
    std::string normalised;
    for (std::string_view piece : pieces) {
        if (!normalised.empty()) normalised += '.';
        normalised += std::to_string(addressByte(piece));
    }
    text = normalised;
    return true;
}

}  // namespace routelet
