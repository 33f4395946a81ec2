#include "files/NdfReaders.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace routelet::ndf {

namespace {

// Reads the file's fields in layout order; every read is checked against the
// bytes left, so nothing is read past the end.
class FieldCursor {
public:
    explicit FieldCursor(ByteView bytes) : bytes_(bytes) {}

    bool has(std::size_t count) const { return bytes_.size() - pos_ >= count; }

    std::optional<std::int16_t> integer() {
        if (!has(2)) return std::nullopt;
        const auto value = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return static_cast<std::int16_t>(value);
    }
    std::optional<std::uint8_t> byte() {
        if (!has(1)) return std::nullopt;
        return bytes_[pos_++];
    }

    // The callers check has() for the whole block first.
    std::int16_t integerUnchecked() { return *integer(); }
    std::uint8_t byteUnchecked() { return *byte(); }
    std::string nameUnchecked() {
        std::string name(reinterpret_cast<const char*>(bytes_.data() + pos_), NameSize);
        pos_ += NameSize;
        return name;
    }

private:
    ByteView bytes_;
    std::size_t pos_ = 0;
};

// count names followed by count Integer numbers
bool readNamedIntegers(FieldCursor& in, std::size_t count, std::vector<std::string>& names,
                       std::vector<std::int16_t>& numbers) {
    if (!in.has(count * (NameSize + 2))) return false;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) names.push_back(in.nameUnchecked());
    numbers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) numbers.push_back(in.integerUnchecked());
    return true;
}

// count names followed by count Byte numbers
void readNamedBytes(FieldCursor& in, std::size_t count, std::vector<std::string>& names,
                    std::vector<std::int16_t>& numbers) {
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) names.push_back(in.nameUnchecked());
    numbers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) numbers.push_back(in.byteUnchecked());
}

void addInhibitedColumn(std::vector<InhibitRun>& runs, int col) {
    if (!runs.empty() && runs.back().end == col)
        ++runs.back().end;
    else
        runs.push_back({col, col + 1});
}

// Adds the columns of the hits of a mask, bit b standing for cell at + b.
void addHits(std::uint64_t hits, int column, std::vector<InhibitRun>& runs) {
    while (hits != 0) {
        addInhibitedColumn(runs, column + std::countr_zero(hits));
        hits &= hits - 1;
    }
}

// One bit per cell of the 16 at `cells`: set where the cell holds mark.
#if defined(__SSE2__) || defined(_M_X64)
std::uint64_t hitsOf16(const std::uint8_t* cells, std::uint8_t mark) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
    return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(mark)))));
}
#else
// Without vector compares: eight cells a word. In x = word ^ pattern a cell
// equal to mark is a zero byte; the expression sets the top bit of exactly
// those bytes (no carry crosses a byte).
std::uint64_t hitsOf16(const std::uint8_t* cells, std::uint8_t mark) {
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t pattern = 0x0101010101010101ull * mark;
    std::uint64_t hits = 0;
    for (int half = 0; half < 2; ++half) {
        std::uint8_t bytes[8];
        std::memcpy(bytes, cells + 8 * half, sizeof bytes);
        std::uint64_t word = 0;
        for (int b = 7; b >= 0; --b) word = (word << 8) | bytes[b];
        const std::uint64_t x = word ^ pattern;
        std::uint64_t tops = ~(((x & Low7) + Low7) | x | Low7);
        while (tops != 0) {
            hits |= std::uint64_t{1} << (8 * half + std::countr_zero(tops) / 8);
            tops &= tops - 1;
        }
    }
    return hits;
}
#endif

// Adds to `runs` the columns firstCol, firstCol + 1, ... of the cells that
// hold `mark`. An inhibit map can hold hundreds of millions of cells, few of
// them inhibited: sixteen cells are compared at once, and only their hits
// are looked at one by one.
void collectInhibitedRuns(ByteView cells, std::uint8_t mark, int firstCol, std::vector<InhibitRun>& runs) {
    std::size_t i = 0;
    for (; i + 16 <= cells.size(); i += 16) {
        const std::uint64_t hits = hitsOf16(cells.data() + i, mark);
        if (hits != 0) addHits(hits, firstCol + static_cast<int>(i), runs);
    }
    for (; i < cells.size(); ++i)
        if (cells[i] == mark) addInhibitedColumn(runs, firstCol + static_cast<int>(i));
}

}  // namespace

AlphaTables ReadLalpha(ByteView bytes) {
    AlphaTables t;
    FieldCursor in(bytes);
    const auto type = in.integer();
    const auto sources = in.integer();
    if (!type || !sources) return t;
    t.switcherType = *type;
    t.numSources = *sources;
    if (*sources < 1) {
        t.status = AlphaStatus::SourceCountBelowOne;
        return t;
    }
    if (!readNamedIntegers(in, static_cast<std::size_t>(*sources), t.sourceNames, t.sourceNumbers)) return AlphaTables{};
    const auto dests = in.integer();
    if (!dests) return AlphaTables{};
    t.numDestinations = *dests;
    if (*dests < 1) {
        t.status = AlphaStatus::DestCountBelowOne;
        return t;
    }
    if (!readNamedIntegers(in, static_cast<std::size_t>(*dests), t.destNames, t.destNumbers)) return AlphaTables{};
    t.status = AlphaStatus::Complete;
    return t;
}

AlphaTables ReadFixedAlpha(ByteView bytes) {
    AlphaTables t;
    if (bytes.size() < FixedAlphaSize) return t;
    FieldCursor in(bytes);
    t.switcherType = DefaultSwitcherType;
    t.numSources = t.numDestinations = FixedChannels;
    readNamedBytes(in, FixedChannels, t.sourceNames, t.sourceNumbers);
    readNamedBytes(in, FixedChannels, t.destNames, t.destNumbers);
    t.status = AlphaStatus::Complete;
    return t;
}

std::optional<std::vector<OutputRec>> ReadLxptmap(ByteView bytes, std::int32_t numSources) {
    FieldCursor in(bytes);
    const auto counter = in.byte();
    const auto records = in.integer();
    if (!counter || !records || *records < 1) return std::nullopt;
    const auto count = static_cast<std::size_t>(*records);
    if (!in.has(count * 2)) return std::nullopt;  // every record is at least its count

    const auto nothingRouted = static_cast<std::int16_t>(std::clamp<std::int32_t>(numSources - 1, INT16_MIN, INT16_MAX));
    std::vector<OutputRec> map(count);
    for (OutputRec& rec : map) {
        const auto routed = in.integer();
        if (!routed || *routed < 0 || *routed > MaxRoutedPerRecord) return std::nullopt;
        if (!in.has(static_cast<std::size_t>(*routed) * 2)) return std::nullopt;
        rec.SourceCount = static_cast<std::uint8_t>(*routed);
        rec.Reported = true;
        for (int j = 0; j < *routed; ++j) rec.Sources[j] = in.integerUnchecked();
        if (*routed == 0) {
            rec.Sources[0] = nothingRouted;
            rec.Route = RouteKind::Nothing;
        }
    }
    return map;
}

std::optional<std::vector<OutputRec>> ReadFixedXptmap(ByteView bytes, std::int32_t numDestinations) {
    if (bytes.size() < FixedXptmapSize) return std::nullopt;
    if (numDestinations < FixedChannels || numDestinations > INT16_MAX) return std::nullopt;
    std::vector<OutputRec> map(static_cast<std::size_t>(numDestinations));
    // Destinations beyond the fixed map's 256 are not described by it.
    for (int i = 0; i < FixedChannels; ++i) {
        OutputRec& rec = map[static_cast<std::size_t>(i)];
        rec.Sources[0] = bytes[1 + static_cast<std::size_t>(i)];
        rec.Reported = true;
    }
    return map;
}

std::optional<InhibitShape> ReadLinhbtShape(ByteView bytes) {
    FieldCursor in(bytes);
    const auto rows = in.integer();
    const auto cols = in.integer();
    if (!rows || !cols || *rows < 0 || *cols < 0) return std::nullopt;
    return InhibitShape{*rows, *cols};
}

void LinhbtCellReader::feed(ByteView cells) {
    constexpr std::uint8_t InhibitedCell = '1';
    while (!cells.empty() && at_.row < shape_.rows && shape_.cols > 0) {
        const std::size_t take = std::min(static_cast<std::size_t>(shape_.cols - at_.col), cells.size());
        collectInhibitedRuns(cells.first(take), InhibitedCell, at_.col, at_.runs);
        cells = cells.subspan(take);
        at_.col += static_cast<int>(take);
        if (at_.col == shape_.cols) {
            out_.writeRow(at_.row, out_.cols(), at_.runs);
            at_.runs.clear();
            at_.col = 0;
            ++at_.row;
        }
    }
}

void LinhbtCellReader::finish() {
    if (at_.col > 0) out_.writeRow(at_.row, at_.col, at_.runs);
    at_.runs.clear();
    at_.col = 0;
}

bool ReadFixedInhbt(ByteView bytes, std::int32_t numSources, std::int32_t numDestinations, InhibitTable& out) {
    if (bytes.size() < FixedInhbtSize) return false;
    const int rows = std::clamp(numDestinations, 0, FixedChannels) + 1;
    const int cols = std::clamp(numSources, 0, FixedChannels) + 1;
    out.resize(rows, cols);
    constexpr std::uint8_t InhibitedCell = 1;
    std::vector<InhibitRun> runs;
    for (int r = 0; r < std::min(rows, FixedChannels); ++r) {
        runs.clear();
        const ByteView row = bytes.subspan(static_cast<std::size_t>(r) * FixedChannels, static_cast<std::size_t>(std::min(cols, FixedChannels)));
        collectInhibitedRuns(row, InhibitedCell, 0, runs);
        out.writeRow(r, cols, runs);
    }
    return true;
}

}  // namespace routelet::ndf
