#include "files/NdfFileAccess.h"

#include <algorithm>
#include <system_error>

namespace routelet::ndf {

std::optional<std::string> FileTimeText(const std::filesystem::path& file) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    // The clock's raw tick count: exact, and never converted through another
    // clock, where far-off times could overflow.
    return std::to_string(time.time_since_epoch().count());
}

bool SameFileTime(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
        return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
    });
}

bool FileExists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(file, error);
}

ByteFile::ByteFile(const std::filesystem::path& file) {
    in_.rdbuf()->pubsetbuf(nullptr, 0);
    in_.open(file, std::ios::binary);
}

std::optional<std::uint8_t> ByteFile::firstByte() {
    if (!in_.is_open()) return std::nullopt;
    in_.clear();
    in_.seekg(0);
    char c = 0;
    if (!in_.read(&c, 1)) return std::nullopt;
    return static_cast<std::uint8_t>(c);
}

std::optional<Bytes> ByteFile::readAll(std::size_t maxBytes) {
    const auto fileLength = length();
    if (!fileLength) return std::nullopt;

    // The length only sizes the first read; the bytes actually read decide, so
    // a file that shrinks or grows meanwhile gives what was there.
    Bytes bytes(std::min(*fileLength, maxBytes));
    in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in_.gcount()));
    constexpr std::size_t Chunk = 64 * 1024;
    while (in_ && bytes.size() < maxBytes && in_.peek() != std::ifstream::traits_type::eof()) {
        const std::size_t have = bytes.size();
        bytes.resize(have + std::min(Chunk, maxBytes - have));
        in_.read(reinterpret_cast<char*>(bytes.data() + have), static_cast<std::streamsize>(bytes.size() - have));
        bytes.resize(have + static_cast<std::size_t>(in_.gcount()));
    }
    if (in_.bad()) return std::nullopt;
    return bytes;
}

std::optional<std::size_t> ByteFile::length() {
    if (!in_.is_open()) return std::nullopt;
    in_.clear();
    if (!in_.seekg(0, std::ios::end)) return std::nullopt;
    const std::streamoff end = in_.tellg();
    if (end < 0 || !in_.seekg(0)) return std::nullopt;
    return static_cast<std::size_t>(end);
}

bool ByteFile::readNext(std::span<std::uint8_t> into) {
    in_.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
    return in_ && static_cast<std::size_t>(in_.gcount()) == into.size();
}

std::optional<Bytes> ReadFileBytes(const std::filesystem::path& file, std::size_t maxBytes) {
    ByteFile f(file);
    return f.readAll(maxBytes);
}

}  // namespace routelet::ndf
