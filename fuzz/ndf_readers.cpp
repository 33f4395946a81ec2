// Fuzzes the network data file readers with arbitrary file contents.
//
// The first byte picks the file kind, the next two give the source or
// destination count a reader is told (where it takes one); the rest is the
// file. Every reader must accept or refuse the bytes without reading past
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

#include <cstdint>
#include <cstdlib>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int kind = data[0] % 7;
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
    case 4: {
        InhibitTable table;
        if (ReadLinhbt(file, table)) {
            const auto shape = ReadLinhbtShape(file);
            require(shape && table.rows() == shape->rows + 1 && table.cols() == shape->cols + 1);
            for (int c = 0; c <= shape->cols; ++c) require(table.at(shape->rows, c) == 0);
            for (int r = 0; r < shape->rows; ++r)
                for (int c = 0; c < shape->cols; ++c) require(table.at(r, c) >= 0 && table.at(r, c) <= 9);
        }
        break;
    }
    case 5: {
        InhibitTable table;
        if (ReadFixedInhbt(file, count, count, table)) require(table.rows() <= FixedChannels + 1);
        break;
    }
    case 6: ReadFirstByte(file); break;
    }
    return 0;
}
