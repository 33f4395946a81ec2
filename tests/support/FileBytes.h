// Whole files read and written as raw bytes, for tests of the file formats.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace routelet::test {

// Every byte of the file; empty when it cannot be read.
inline std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's contents with exactly these bytes.
inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace routelet::test
