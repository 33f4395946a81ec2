#include "files/NdfFileAccess.h"

#include <algorithm>
#include <limits>
#include <system_error>

namespace routelet::ndf {

std::optional<std::string> FileTimeText(const std::filesystem::path& file) {
    const auto time = platform::LastWriteTime(file);
    if (!time) return std::nullopt;
    return FileTimeText(*time);
}

std::string FileTimeText(std::filesystem::file_time_type time) {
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

ByteFile::ByteFile(const std::filesystem::path& file) : file_(platform::OpenRegularFile(file)) {}

std::optional<std::uint8_t> ByteFile::firstByte() {
    std::uint8_t byte = 0;
    if (!file_.seek(0) || file_.read({&byte, 1}) != std::optional<std::size_t>(1)) return std::nullopt;
    return byte;
}

std::optional<Bytes> ByteFile::readAll(std::size_t maxBytes) {
    const auto fileLength = length();
    if (!fileLength) return std::nullopt;

    // The length only sizes the first read; the bytes actually read decide, so
    // a file that shrinks or grows meanwhile gives what was there.
    constexpr std::size_t Chunk = 64 * 1024;
    Bytes bytes(std::min(*fileLength, maxBytes));
    std::size_t have = 0;
    while (true) {
        const auto got = file_.read(std::span(bytes).subspan(have));
        if (!got) return std::nullopt;
        have += *got;
        if (have < bytes.size() || have == maxBytes) break;
        bytes.resize(have + std::min(Chunk, maxBytes - have));  // the file grew: look for more
    }
    bytes.resize(have);
    return bytes;
}

std::optional<std::size_t> ByteFile::length() {
    const auto size = file_.size();
    if (!size || *size > std::numeric_limits<std::size_t>::max() || !file_.seek(0)) return std::nullopt;
    return static_cast<std::size_t>(*size);
}

bool ByteFile::readNext(std::span<std::uint8_t> into) { return file_.read(into) == std::optional<std::size_t>(into.size()); }

std::optional<Bytes> ReadFileBytes(const std::filesystem::path& file, std::size_t maxBytes) {
    ByteFile f(file);
    return f.readAll(maxBytes);
}

}  // namespace routelet::ndf
