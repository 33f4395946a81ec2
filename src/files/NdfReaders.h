// Byte layouts of the server's network data files (.ndf), and readers that
// turn a file's bytes into tables. The readers touch no file and no panel
// state: they check every count against the bytes present before sizing
// anything, and report a short or malformed file instead of reading past it.
//
// Encodings: Integer = 16-bit signed little-endian; Byte = 8-bit unsigned;
// Name = 8 single-byte characters, no terminator, kept exactly as stored.
//
//   lalpha.ndf   Integer switcher type, Integer S, S Names, S Integer source
//                numbers, Integer D, D Names, D Integer destination numbers
//   Alpha.ndf    256 source Names, 256 source-number Bytes, 256 destination
//                Names, 256 destination-number Bytes (4608 bytes)
//   lxptmap.ndf  Byte change counter, Integer N, N records (destination i is
//                record i): Integer k (0..65) then k Integer source numbers
//   Xptmap.ndf   Byte change counter, 256 Bytes: source routed to destination i
//   linhbt.ndf   Integer R (destinations), Integer C (sources), R x C cell
//                characters row by row; "0".."9" give their digit, others 0
//   Inhbt.ndf    65536 Bytes, destination r and source c at r x 256 + c
//                (in both, only a cell value of 1 inhibits; no other value is kept)
//   Status.ndf   Byte: 1 = the server's link to the switcher is up, 0 = down
#pragma once

#include "ground/PanelState.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace routelet::ndf {

using ByteView = std::span<const std::uint8_t>;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t NameSize = 8;
constexpr int FixedChannels = 256;
constexpr std::int16_t DefaultSwitcherType = SwitcherType1201;
constexpr std::int16_t SwitcherTypeWithOff = SwitcherType1301;
constexpr int MaxRoutedPerRecord = OutputRec::MaxEntries;  // 65

constexpr std::size_t FixedAlphaSize = 4608;
constexpr std::size_t FixedXptmapSize = 257;
constexpr std::size_t FixedInhbtSize = 65536;

// The largest a well-formed names or crosspoint file can be (every
// count at 32767). Reading a file stops there, so a runaway file cannot make
// the panel load more than the format can describe.
constexpr std::size_t MaxLalphaSize = 6 + 2 * 10 * std::size_t{32767};
constexpr std::size_t MaxLxptmapSize = 3 + std::size_t{32767} * (2 + 2 * MaxRoutedPerRecord);

enum class AlphaStatus {
    Complete,
    SourceCountBelowOne,  // switcherType and numSources hold what the file says
    DestCountBelowOne,    // the source half and numDestinations hold what the file says
    Truncated,            // nothing usable
};

struct AlphaTables {
    AlphaStatus status = AlphaStatus::Truncated;
    std::int16_t switcherType = 0;
    std::int32_t numSources = 0;
    std::vector<std::string> sourceNames;    // list order
    std::vector<std::int16_t> sourceNumbers;
    std::int32_t numDestinations = 0;
    std::vector<std::string> destNames;      // list order
    std::vector<std::int16_t> destNumbers;
};

AlphaTables ReadLalpha(ByteView bytes);
AlphaTables ReadFixedAlpha(ByteView bytes);  // Complete or Truncated

// A record with no routed source names the last source (numSources - 1),
// which for a switcher with an OFF entry is that entry. Fails on N below 1,
// a record count outside 0..65 or a file cut short.
std::optional<std::vector<OutputRec>> ReadLxptmap(ByteView bytes, std::int32_t numSources);
// Sized to numDestinations (at least 256) with every record cleared, entry 0
// of the first 256 from the file.
std::optional<std::vector<OutputRec>> ReadFixedXptmap(ByteView bytes, std::int32_t numDestinations);

// The shape of a linhbt.ndf from its first 4 bytes: R and C, neither negative.
struct InhibitShape {
    int rows = 0;
    int cols = 0;
    std::size_t cells() const { return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols); }
};
constexpr std::size_t LinhbtHeaderSize = 4;
std::optional<InhibitShape> ReadLinhbtShape(ByteView bytes);
// Turns the cell characters of a linhbt.ndf, fed in file order in chunks of
// any size, into the rows of `out`, already sized for the shape. A row is
// written once all its cells are in, with the table's spare column clear;
// only the character "1" inhibits.
// Where it stands is kept in `at`, so a read can stop between any two
// chunks and go on later with a new reader.
class LinhbtCellReader {
public:
    LinhbtCellReader(const InhibitShape& shape, InhibitTable& out, LinhbtCursor& at) : shape_(shape), out_(out), at_(at) {}
    void feed(ByteView cells);
    // Writes the cells read of a row cut short by the end of the input; the
    // rest of that row keeps its cells.
    void finish();

private:
    InhibitShape shape_;
    InhibitTable& out_;
    LinhbtCursor& at_;
};

// Fills `out` only once the whole file is known to be good; on failure `out`
// is untouched. The fixed map covers destinations and sources 0..256 at most,
// within the counts given, since its file describes no more. (The variable
// map is read in chunks straight from its file: see LoadInhibits.)
bool ReadFixedInhbt(ByteView bytes, std::int32_t numSources, std::int32_t numDestinations, InhibitTable& out);

}  // namespace routelet::ndf
