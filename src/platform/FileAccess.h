// Opening and replacing files without surprises. Nothing here waits for a
// FIFO's other end or a device that carries a file's name: files are opened
// without blocking, and only regular files are read or written. A file is
// replaced only by a complete copy, so a kill or a full disk in the middle of
// a save leaves the previous file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace routelet::platform {

// What a file looks like from outside: when it was last written, as finely
// as the file system keeps it, and its length.
struct FileLook {
    std::filesystem::file_time_type lastWrite{};
    std::uint64_t size = 0;
    bool operator==(const FileLook&) const = default;
};

// An open regular file; closed when it goes away. Reads and writes move from
// the current position, which starts at 0.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool isOpen() const { return descriptor_ >= 0; }
    // The file's length now.
    std::optional<std::uint64_t> size() const;
    // Its time and length now, asked of the handle (the name may meanwhile
    // stand for another file).
    std::optional<FileLook> look() const;
    bool seek(std::uint64_t offset);
    // Reads until `into` is full or the file ends: the count read. Nothing on
    // an error.
    std::optional<std::size_t> read(std::span<std::uint8_t> into);
    // Writes every byte at the current position.
    bool write(std::string_view bytes);
    // Makes what was written durable before the file is renamed into place.
    bool flushToDisk();
    // False when the system reports that the written data could not be kept.
    bool close();

private:
    friend struct FileOpener;  // the opening functions below
    explicit File(int descriptor) : descriptor_(descriptor) {}
    int descriptor_ = -1;
};

// An existing regular file, for reading. Not open when the file is missing,
// is not a regular file (a directory, a FIFO, a device) or cannot be opened.
File OpenRegularFile(const std::filesystem::path& path);

// Puts `bytes` at the start of the file `path` for another program to pick
// up, so that it never finds the file empty or half-written. An existing
// regular file is written in place: it keeps its length and the bytes beyond
// `bytes`. A missing file is written under a temporary name beside it and then
// given its name, readable by others as a file created there would be. False
// when the name is a symbolic link (a file is never written through one), is
// not a regular file, or the file cannot be written.
bool WriteAtStart(const std::filesystem::path& path, std::string_view bytes);

// A new file readable and writable by its owner only. Not open when anything,
// a symbolic link included, already has that name.
File CreateNewPrivateFile(const std::filesystem::path& path);

// Replaces `path` with exactly `bytes`: they are written to a new file beside
// it (CreateNewPrivateFile under a name of its own), flushed, and renamed over
// `path`. The result is readable and writable by its owner only. False on any
// failure; `path` is then unchanged and no temporary file is left. Temporary
// files of this target left behind by a killed save are removed.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// When `path` was last written, as finely as the file system keeps it. Not
// std::filesystem's own on Windows: some of its C++ libraries keep whole
// seconds there, so two writes in one second would look like one. Nothing
// when the time cannot be read.
std::optional<std::filesystem::file_time_type> LastWriteTime(const std::filesystem::path& path);

// The time and length of the file `path` names, from one look at it; the
// same values File::look gives for that file.
std::optional<FileLook> LookAt(const std::filesystem::path& path);

// Sets that time (any time the file system can hold); false when refused.
bool SetLastWriteTime(const std::filesystem::path& path, std::filesystem::file_time_type time);

// Removes the temporary files that saves of the files `names` in `directory`
// (by ReplaceFile) left behind when the program was stopped in the middle of
// one. A save under way in another instance of the program keeps its file.
// Anything else in the directory is left alone. Best effort: what cannot be
// removed stays.
void RemoveLeftoverTemporaryFiles(const std::filesystem::path& directory,
                                  std::span<const std::string_view> names);

}  // namespace routelet::platform
