#include "files/NdfReaders.h"

#include <algorithm>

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

// A digit gives its value, any other character 0. Kept branch-free so the
// row loop vectorises: an inhibit map can hold millions of cells.
inline std::int16_t cellValue(std::uint8_t character) {
    const auto digit = static_cast<std::uint8_t>(character - '0');
    return static_cast<std::int16_t>(digit <= 9 ? digit : 0);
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
        for (int j = 0; j < *routed; ++j) rec.Sources[j] = in.integerUnchecked();
        if (*routed == 0) rec.Sources[0] = nothingRouted;
    }
    return map;
}

std::optional<std::vector<OutputRec>> ReadFixedXptmap(ByteView bytes, std::int32_t numDestinations) {
    if (bytes.size() < FixedXptmapSize) return std::nullopt;
    if (numDestinations < FixedChannels || numDestinations > INT16_MAX) return std::nullopt;
    std::vector<OutputRec> map(static_cast<std::size_t>(numDestinations));
    for (int i = 0; i < FixedChannels; ++i) map[static_cast<std::size_t>(i)].Sources[0] = bytes[1 + static_cast<std::size_t>(i)];
    return map;
}

std::optional<InhibitShape> ReadLinhbtShape(ByteView bytes) {
    FieldCursor in(bytes);
    const auto rows = in.integer();
    const auto cols = in.integer();
    if (!rows || !cols || *rows < 0 || *cols < 0) return std::nullopt;
    return InhibitShape{*rows, *cols};
}

void FillInhibitCells(ByteView cells, std::size_t firstCell, const InhibitShape& shape, InhibitTable& out) {
    if (shape.cols <= 0) return;
    const auto cols = static_cast<std::size_t>(shape.cols);
    std::size_t row = firstCell / cols;
    std::size_t col = firstCell % cols;
    std::size_t done = 0;
    while (done < cells.size() && row < static_cast<std::size_t>(shape.rows)) {
        const std::size_t run = std::min(cols - col, cells.size() - done);
        InhibitCell* target = out.rowData(static_cast<int>(row)) + col;
        const std::uint8_t* source = cells.data() + done;
        for (std::size_t c = 0; c < run; ++c) target[c] = static_cast<InhibitCell>(cellValue(source[c]));
        done += run;
        col = 0;
        ++row;
    }
}

bool ReadFixedInhbt(ByteView bytes, std::int32_t numSources, std::int32_t numDestinations, InhibitTable& out) {
    if (bytes.size() < FixedInhbtSize) return false;
    const int rows = std::clamp(numDestinations, 0, FixedChannels) + 1;
    const int cols = std::clamp(numSources, 0, FixedChannels) + 1;
    out.resize(rows, cols);
    for (int r = 0; r < std::min(rows, FixedChannels); ++r) {
        const std::uint8_t* cells = bytes.data() + static_cast<std::size_t>(r) * FixedChannels;
        InhibitCell* row = out.rowData(r);
        for (int c = 0; c < std::min(cols, FixedChannels); ++c) row[c] = cells[c];
    }
    return true;
}

}  // namespace routelet::ndf
