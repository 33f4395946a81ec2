// Fuzzes the network data file readers with arbitrary file contents.
//
// The first byte picks the file kind, the next two give the source or
// destination count a reader is told (where it takes one); the rest is the
// file. The inhibit map is read as the panel reads it: streamed from a
// linhbt.ndf in a scratch directory into a map that lives across inputs, so
// re-reads into a map of the same shape are covered too. Every reader must accept or refuse the bytes without reading past
// them, without allocating more than the file can describe, and, when it
// accepts, give tables whose sizes agree with its counts.
//
// Long run (Debug, sanitizers, clang):
//   cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
//     -DROUTELET_SANITIZE=ON -DROUTELET_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_ndf_readers
//   mkdir -p fuzz/corpus-ndf
//   build-fuzz/bin/fuzz_ndf_readers fuzz/corpus-ndf -max_len=70000 -max_total_time=3600 -rss_limit_mb=2048
#include "files/NdfReaders.h"
#include "files/NdfTables.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using namespace routelet;
using namespace routelet::ndf;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void checkAlpha(const AlphaTables& t) {
    switch (t.status) {
    case AlphaStatus::Complete:
        require(t.sourceNames.size() == static_cast<std::size_t>(t.numSources));
        require(t.sourceNumbers.size() == t.sourceNames.size());
        require(t.destNames.size() == static_cast<std::size_t>(t.numDestinations));
        require(t.destNumbers.size() == t.destNames.size());
        for (const auto& name : t.sourceNames) require(name.size() == NameSize);
        break;
    case AlphaStatus::SourceCountBelowOne: require(t.numSources < 1); break;
    case AlphaStatus::DestCountBelowOne: require(t.numDestinations < 1); break;
    case AlphaStatus::Truncated: break;
    }
}

// A scratch server directory of this process, removed at exit.
struct ScratchServer {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("routelet-fuzz-ndf-" + std::to_string(std::random_device{}()));
    ScratchServer() { std::filesystem::create_directories(dir); }
    ~ScratchServer() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

void checkStreamedLinhbt(ByteView file) {
    static ScratchServer server;
    static PanelState state;
    state.ServerPath = server.dir.string() + "/";
    {
        std::ofstream out(server.dir / "linhbt.ndf", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    if (ndf::LoadInhibits(state, ndf::Reread::Always) != ndf::Load::Read) return;
    const auto shape = ReadLinhbtShape(file);
    const InhibitTable& table = state.InhibitMap;
    require(shape && table.rows() == shape->rows + 1 && table.cols() == shape->cols + 1);
    for (int c = 0; c <= shape->cols; ++c) require(table.at(shape->rows, c) == 0);
    for (int r = 0; r <= shape->rows; ++r) require(table.at(r, shape->cols) == 0);
    // Exactly the cells holding the character 1 are inhibited.
    const ByteView cells = file.subspan(LinhbtHeaderSize);
    for (int r = 0; r < shape->rows; ++r)
        for (int c = 0; c < shape->cols; ++c) {
            const std::uint8_t cell = cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(shape->cols) + static_cast<std::size_t>(c)];
            require(table.at(r, c) == (cell == '1' ? 1 : 0));
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int kind = data[0] % 6;
    const int count = static_cast<std::int16_t>(data[1] | (data[2] << 8));
    const ByteView file(data + 3, size - 3);

    switch (kind) {
    case 0: checkAlpha(ReadLalpha(file)); break;
    case 1: checkAlpha(ReadFixedAlpha(file)); break;
    case 2:
        if (const auto map = ReadLxptmap(file, count)) {
            require(!map->empty());
            for (const OutputRec& rec : *map) require(rec.SourceCount <= OutputRec::MaxEntries);
        }
        break;
    case 3:
        if (const auto map = ReadFixedXptmap(file, count)) require(map->size() == static_cast<std::size_t>(count));
        break;
    case 4: checkStreamedLinhbt(file); break;
    case 5: {
        InhibitTable table;
        if (ReadFixedInhbt(file, count, count, table)) {
            require(table.rows() <= FixedChannels + 1 && table.cols() <= FixedChannels + 1);
            for (int r = 0; r < std::min(table.rows(), FixedChannels); ++r)
                for (int c = 0; c < std::min(table.cols(), FixedChannels); ++c)
                    require(table.at(r, c) == (file[static_cast<std::size_t>(r) * FixedChannels + static_cast<std::size_t>(c)] == 1 ? 1 : 0));
        }
        break;
    }
    }
    return 0;
}
