// File-system access for the network data files: a file's modification time
// as text (the change marker), and reading a file's bytes.
#pragma once

#include "files/NdfReaders.h"
#include "platform/FileAccess.h"

#include <filesystem>
#include <optional>
#include <string>

namespace routelet::ndf {

// The modification time of an existing file as text, or nothing when the file
// is absent. The text keeps the file system's full precision, so a file
// rewritten twice within one second still shows a new time.
std::optional<std::string> FileTimeText(const std::filesystem::path& file);
std::string FileTimeText(std::filesystem::file_time_type time);

// Change markers are compared without regard to letter case.
bool SameFileTime(const std::string& a, const std::string& b);

bool FileExists(const std::filesystem::path& file);

// One open, unbuffered file: reading its first byte costs one small read, and
// the whole file can follow from the same handle. Closed when it goes away.
// Only a regular file opens: a FIFO or device named like a data file counts as
// unreadable, and opening it never waits.
class ByteFile {
public:
    explicit ByteFile(const std::filesystem::path& file);
    bool isOpen() const { return file_.isOpen(); }
    // The time and length of the file this handle has open.
    std::optional<platform::FileLook> look() const { return file_.look(); }
    std::optional<std::uint8_t> firstByte();
    // The file from its start, at most maxBytes. Nothing when it cannot be read.
    std::optional<Bytes> readAll(std::size_t maxBytes);
    // The file's length now, and then reading from the start on: each read
    // fills all of `into` or fails.
    std::optional<std::size_t> length();
    bool readNext(std::span<std::uint8_t> into);
    // Reading goes on from `offset`.
    bool seekTo(std::uint64_t offset) { return file_.seek(offset); }

private:
    platform::File file_;
};

std::optional<Bytes> ReadFileBytes(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace routelet::ndf
