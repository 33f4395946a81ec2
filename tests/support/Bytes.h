// Byte strings for link tests, written and shown as hex.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>

namespace routelet::test {

// "FC 0A 05" -> the three bytes.
inline std::string hex(const std::string& text) {
    std::istringstream in(text);
    std::string out, word;
    while (in >> word) out.push_back(static_cast<char>(std::stoi(word, nullptr, 16)));
    return out;
}

inline std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Two 7-bit bytes, low first.
inline std::string num14(int n) { return std::string{static_cast<char>(n % 128), static_cast<char>(n / 128)}; }

// Command byte, data, checksum (sum of the data modulo 128), 255.
inline std::string framed(std::uint8_t command, const std::string& data) {
    unsigned sum = 0;
    for (unsigned char b : data) sum += b;
    std::string m(1, static_cast<char>(command));
    m += data;
    m.push_back(static_cast<char>(sum % 128));
    m.push_back(static_cast<char>(0xFF));
    return m;
}

}  // namespace routelet::test
