// File Mode: what a network data file looked like when its table was last
// read, and whether that read can be trusted. The server rewrites its files in
// place while the panel reads them, and a file system keeps write times only
// so finely: a read taken while a write was under way, or in the same tick of
// the file clock as a write still to come, can leave the table behind the
// file with nothing left to show a change. Such a read is held as unsettled
// until the file has been read again once its write time lies behind.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace routelet {

struct FileReadMark {
    std::string file;                              // the path read; empty: nothing read yet
    std::filesystem::file_time_type lastWrite{};   // as the file looked when read
    std::uint64_t size = 0;
    std::chrono::steady_clock::time_point firstSeen{};  // when a read first met this look
    bool settled = false;
    bool changedUnderRead = false;
};

// The names in the server directory, kept for finding a file named in another
// letter case than the panel looks for; listed again when the directory's
// time moves.
struct DirectoryListing {
    std::string directory;
    std::optional<std::filesystem::file_time_type> written;
    std::vector<std::string> names;
};

}  // namespace routelet
