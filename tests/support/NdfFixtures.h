// Small writers for network data files, and a throw-away server directory to
// put them in, for tests and benchmarks of the File-Mode readers.
#pragma once

#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace routelet::test {

using Bytes = std::vector<std::uint8_t>;

// Builds a file field by field in the files' encodings.
class NdfWriter {
public:
    NdfWriter& integer(int value);              // 16-bit little-endian
    NdfWriter& byte(int value);
    NdfWriter& name(const std::string& text);   // blank-padded or cut to 8
    NdfWriter& raw(const std::string& text);
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// text blank-padded or cut to the 8 characters of a name field, as the
// panel holds names read from the alpha file
inline std::string name8(const std::string& text) {
    std::string padded = text;
    padded.resize(8, ' ');
    return padded;
}

struct Channel {
    std::string name;
    int number;
};

// count entries "<prefix><n>" numbered 0..count-1 in list order
std::vector<Channel> NumberedChannels(const std::string& prefix, int count);

Bytes LalphaFile(int switcherType, const std::vector<Channel>& sources, const std::vector<Channel>& dests);
// 256 sources "S<n>" and destinations "D<n>", numbered as their position
Bytes FixedAlphaFile();
Bytes LxptmapFile(int counter, const std::vector<std::vector<int>>& records);
Bytes FixedXptmapFile(int counter, const std::vector<int>& routed);  // missing entries route 0
Bytes LinhbtFile(int rows, int cols, const std::string& cells);
Bytes FixedInhbtFile(const std::vector<std::pair<int, int>>& inhibited);  // (destination, source) cells set to 1
Bytes StatusFile(int status);

// A temporary server directory. Every write gives the file a modification
// time later than any given before, so each rewrite shows as a change however
// coarse the file system's clock is.
class ServerDir {
public:
    ServerDir();
    std::string path() const;  // ends in the directory separator
    std::filesystem::path file(const std::string& name) const;
    void write(const std::string& name, const Bytes& bytes);
    void writeKeepingTime(const std::string& name, const Bytes& bytes);
    void remove(const std::string& name);
    void setTime(const std::string& name, std::filesystem::file_time_type time);

    // 8 sources (list order numbers 3,0,1,2,4,5,6,7), 4 destinations numbered
    // as listed, destination d routed from source d + 1 (counter 1), no
    // inhibits, status 1.
    void writeSmallSwitcher(int switcherType = 1201);

private:
    QTemporaryDir dir_;
    std::filesystem::file_time_type nextTime_;
};

}  // namespace routelet::test
