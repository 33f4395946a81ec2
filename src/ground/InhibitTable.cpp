/*
 * Stores a rows × cols map of inhibited crosspoints. Each row takes one of two forms: a sorted
 * list of inhibited column numbers while few are set, or a bitmap of 16-bit words once the list
 * would exceed bitWords() entries. set turns a list into bits when it grows too long; only
 * clearRow, resize and writeRow give a row a fresh form, and writeRow chooses it from the new
 * row's count. Cells rejected by inside() read as 0, and writes to them are ignored.
 */
#include "ground/InhibitTable.h"

#include <algorithm>
#include <bit>

namespace routelet {

namespace {

using Word = std::uint16_t;
constexpr int WordBits = 16;
constexpr Word AllBits = 0xFFFF;

// Column 37 lies in word 2 at bit 5, giving 0x0020.
Word bitOf(int col) { return static_cast<Word>(1u << (col % WordBits)); }

// Sets the bits first..end-1: whole words at once, single bits at the edges.
void setBits(std::vector<Word>& words, int first, int end) {
    int col = first;
    for (; col < end && col % WordBits != 0; ++col) words[static_cast<std::size_t>(col / WordBits)] |= bitOf(col);
    for (; col + WordBits <= end; col += WordBits) words[static_cast<std::size_t>(col / WordBits)] = AllBits;
    for (; col < end; ++col) words[static_cast<std::size_t>(col / WordBits)] |= bitOf(col);
}

// Calls f(col) for every set bit at or after `from`, in ascending order.
template <typename F>
void forEachBitFrom(const std::vector<Word>& words, int from, F f) {
    for (std::size_t w = static_cast<std::size_t>(from / WordBits); w < words.size(); ++w) {
        unsigned bits = words[w];
        // Clears the bits below `from` in its first word: from 20 clears bits 0..3 of word 1. Each
        // loop pass reports the lowest set bit and then clears it.
        if (w == static_cast<std::size_t>(from / WordBits)) bits &= ~((1u << (from % WordBits)) - 1u);
        while (bits != 0) {
            const int bit = std::countr_zero(bits);
            f(static_cast<int>(w) * WordBits + bit);
            bits &= bits - 1u;
        }
    }
}

}  // namespace

// Negative sizes become 0, and every row starts as an empty list.
void InhibitTable::resize(int rows, int cols) {
    rows_ = std::max(rows, 0);
    cols_ = std::max(cols, 0);
    rowCells_ = std::vector<Row>(static_cast<std::size_t>(rows_));
}

std::int16_t InhibitTable::at(int row, int col) const {
    if (!inside(row, col)) return 0;
    const Row& r = rowCells_[static_cast<std::size_t>(row)];
    if (r.asBits) return (r.words[static_cast<std::size_t>(col / WordBits)] & bitOf(col)) ? 1 : 0;
    return std::binary_search(r.words.begin(), r.words.end(), static_cast<Word>(col)) ? 1 : 0;
}

void InhibitTable::set(int row, int col, std::int16_t value) {
    if (!inside(row, col)) return;
    // Only 1 inhibits; any other value clears the cell.
    const bool inhibit = value == 1;
    Row& r = rowCells_[static_cast<std::size_t>(row)];
    if (r.asBits) {
        Word& word = r.words[static_cast<std::size_t>(col / WordBits)];
        word = inhibit ? static_cast<Word>(word | bitOf(col)) : static_cast<Word>(word & ~bitOf(col));
        return;
    }
    const auto it = std::lower_bound(r.words.begin(), r.words.end(), static_cast<Word>(col));
    const bool present = it != r.words.end() && *it == col;
    // The cell already holds the wanted state; returning here also keeps duplicates out of the
    // list.
    if (inhibit == present) return;
    if (!inhibit) {
        r.words.erase(it);
        return;
    }
    r.words.insert(it, static_cast<Word>(col));
    if (static_cast<int>(r.words.size()) > bitWords()) toBits(r);
}

void InhibitTable::clearRow(int row) {
    if (row >= 0 && row < rows_) rowCells_[static_cast<std::size_t>(row)] = Row{};
}

// Counts the inhibited cells at or after col in either form.
int InhibitTable::countFrom(const Row& r, int col) const {
    if (!r.asBits) {
        const auto it = std::lower_bound(r.words.begin(), r.words.end(), static_cast<Word>(col));
        return static_cast<int>(r.words.end() - it);
    }
    int count = 0;
    forEachBitFrom(r.words, col, [&](int) { ++count; });
    return count;
}

void InhibitTable::toBits(Row& r) const {
    std::vector<Word> bits(static_cast<std::size_t>(bitWords()), 0);
    for (const Word col : r.words) bits[col / WordBits] |= bitOf(col);
    r.words = std::move(bits);
    r.asBits = true;
}

// Columns 0..end-1 take the given runs and columns from end on keep their old state. Runs are
// clipped to 0..end. The list form stays sorted and free of duplicates only when the runs come in
// ascending order without overlap.
void InhibitTable::writeRow(int row, int end, std::span<const InhibitRun> inhibited) {
    if (row < 0 || row >= rows_) return;
    end = std::clamp(end, 0, cols_);
    Row& old = rowCells_[static_cast<std::size_t>(row)];

    // The new row's size decides its form before anything is written.
    const int kept = countFrom(old, end);
    // For end 100 with runs [10,20) and [90,120): 10 + 10 = 20 cells, plus those kept after column
    // 100.
    long long count = kept;
    for (const InhibitRun& run : inhibited) count += std::max(0, std::min(run.end, end) - std::max(run.first, 0));

    Row next;
    next.asBits = count > bitWords();
    if (next.asBits) {
        next.words.assign(static_cast<std::size_t>(bitWords()), 0);
        for (const InhibitRun& run : inhibited) setBits(next.words, std::max(run.first, 0), std::min(run.end, end));
    } else {
        next.words.reserve(static_cast<std::size_t>(count));
        for (const InhibitRun& run : inhibited)
            for (int col = std::max(run.first, 0); col < std::min(run.end, end); ++col) next.words.push_back(static_cast<Word>(col));
    }
    // Kept cells all lie at or after end, so appending them after the new ones keeps a list in
    // ascending order.
    if (kept > 0) {
        auto keep = [&](int col) {
            if (next.asBits)
                next.words[static_cast<std::size_t>(col / WordBits)] |= bitOf(col);
            else
                next.words.push_back(static_cast<Word>(col));
        };
        if (old.asBits)
            forEachBitFrom(old.words, end, keep);
        else
            std::for_each(std::lower_bound(old.words.begin(), old.words.end(), static_cast<Word>(end)), old.words.end(), keep);
    }
    old = std::move(next);
}

// Counts allocated capacity, not cells in use, so it can exceed what the current contents need.
std::size_t InhibitTable::byteSize() const {
    std::size_t bytes = rowCells_.capacity() * sizeof(Row);
    for (const Row& r : rowCells_) bytes += r.words.capacity() * sizeof(Word);
    return bytes;
}

}  // namespace routelet
