// A large linhbt.ndf read by the File-Mode refresh cycle a slice at a time,
// so that the window answers between slices. The new map is built here and
// takes the panel's place once the whole file has been read; until then the
// panel keeps the map it had.
#pragma once

#include "ground/InhibitTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace routelet {

// Where the next cell character of a linhbt.ndf goes, and the inhibited
// cells of that row so far.
struct LinhbtCursor {
    int row = 0;
    int col = 0;
    std::vector<InhibitRun> runs;
};

struct InhibitFileRead {
    bool active = false;
    std::string path;             // the file being read
    std::string fileTime;         // its change marker when the read began
    std::uint64_t cellsRead = 0;
    int rows = 0;
    int cols = 0;
    LinhbtCursor cursor;
    InhibitTable staged;
};

}  // namespace routelet
