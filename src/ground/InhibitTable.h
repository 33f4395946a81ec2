// The destination-by-source inhibit map: which sources may not be routed to
// which destination.
//
// A cell is either inhibited (reads 1) or not (reads 0). Writing any value
// other than 1 into a cell clears it, so what the switcher's files and
// messages call other cell values reads back as 0: only 1 ever inhibits.
// Reading outside the table gives 0 and writing outside it is ignored, so a
// lookup can never fault.
//
// Memory follows what the map holds, not rows x columns: a largest switcher
// has 268 million cells, most of them never inhibited. Each destination row
// keeps either the sorted numbers of its inhibited sources (2 bytes each) or,
// once that list would be larger, one bit per source. A row without inhibits
// costs only its small header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace routelet {

// Inhibited sources first..end-1 of one row.
struct InhibitRun {
    int first = 0;
    int end = 0;
};

class InhibitTable {
public:
    void resize(int rows, int cols);  // clears every cell
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    std::int16_t at(int row, int col) const;           // 1 = inhibited, else 0
    void set(int row, int col, std::int16_t value);    // 1 inhibits, anything else clears
    void clearRow(int row);

    // Rewrites the cells 0..end-1 of a row: inhibited inside the runs, clear
    // elsewhere. The runs are ascending and do not overlap; the parts of them
    // outside 0..end-1 and the table are ignored. Cells from end on keep
    // their values.
    void writeRow(int row, int end, std::span<const InhibitRun> inhibited);

    // Bytes the table holds for its cells and row headers.
    std::size_t byteSize() const;

    // Same size and same cells, held the same way.
    bool operator==(const InhibitTable&) const = default;

private:
    using Word = std::uint16_t;  // a source number, or 16 cells of a bit row
    static constexpr int WordBits = 16;

    struct Row {
        std::vector<Word> words;  // sorted source numbers, or bits when asBits
        bool asBits = false;
        bool operator==(const Row&) const = default;
    };

    int bitWords() const { return (cols_ + WordBits - 1) / WordBits; }
    bool inside(int row, int col) const { return row >= 0 && col >= 0 && row < rows_ && col < cols_; }
    int countFrom(const Row& r, int col) const;
    void toBits(Row& r) const;

    int rows_ = 0;
    int cols_ = 0;
    std::vector<Row> rowCells_;
};

}  // namespace routelet
