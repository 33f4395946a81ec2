/*
 * Checks InhibitTable against PlainMap, a flat array holding one flag per cell. Each data row's
 * steps are applied to both maps, and then every cell is compared, including one row and one
 * column beyond each edge. Each Step is a lambda that makes the same call on both maps, so the two
 * see an identical sequence of set, writeRow, clearRow and resize calls. A second test resizes the
 * table to 16383 by 16383, fills it sparsely and checks that byteSize stays under fixed limits,
 * including after one fully inhibited row is written.
 */
#include "ground/InhibitTable.h"

#include <QtTest>

#include <functional>
#include <random>
#include <vector>

using namespace routelet;

namespace {

// The plain meaning of the map: one flag per cell, 1 = inhibited.
class PlainMap {
public:
    void resize(int rows, int cols) {
        rows_ = rows;
        cols_ = cols;
        // Every cell starts at 0, so a resize also clears everything set before. The size is
        // computed in size_t so that rows times cols cannot overflow int.
        cells_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0);
    }
    std::int16_t at(int row, int col) const {
        // Out-of-range reads give 0, which is what the meaning test expects from the table for its
        // probes at -1 and at rows or cols.
        if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return 0;
        return cells_[index(row, col)];
    }
    void set(int row, int col, std::int16_t value) {
        if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return;
        // Only the value 1 inhibits; any other value, such as 2, 9 or -1, clears the cell.
        cells_[index(row, col)] = value == 1 ? 1 : 0;
    }
    void writeRow(int row, int end, const std::vector<InhibitRun>& runs) {
        // Only columns before end are cleared, then each run's [first, end) is marked, clipped to
        // end; columns at or past end keep their state, which the prefix cases rely on. Columns
        // below 0 are dropped by set's bounds check.
        for (int col = 0; col < end; ++col) set(row, col, 0);
        for (const InhibitRun& run : runs)
            for (int col = run.first; col < run.end && col < end; ++col) set(row, col, 1);
    }
    // An empty run list over the full width clears the whole row.
    void clearRow(int row) { writeRow(row, cols_, {}); }

private:
    // Row-major layout: cell (2, 5) in a 40-column map is at 2 * 40 + 5 = 85.
    std::size_t index(int row, int col) const { return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col); }
    int rows_ = 0;
    int cols_ = 0;
    std::vector<std::int16_t> cells_;
};

// One step applied alike to the table and to the plain map.
using Step = std::function<void(InhibitTable&, PlainMap&)>;

Step set(int row, int col, std::int16_t value) {
    // Captures by value, so the step can be stored in a Steps list and run later.
    return [=](InhibitTable& t, PlainMap& m) { t.set(row, col, value); m.set(row, col, value); };
}
Step writeRow(int row, int end, std::vector<InhibitRun> runs) {
    return [=](InhibitTable& t, PlainMap& m) { t.writeRow(row, end, runs); m.writeRow(row, end, runs); };
}
Step clearRow(int row) {
    return [=](InhibitTable& t, PlainMap& m) { t.clearRow(row); m.clearRow(row); };
}
Step resize(int rows, int cols) {
    return [=](InhibitTable& t, PlainMap& m) { t.resize(rows, cols); m.resize(rows, cols); };
}
// Inhibits `count` columns of a row one by one, every `stride`-th from `first`.
Step setMany(int row, int first, int count, int stride) {
    // For example, first 3, count 10, stride 3 inhibits columns 3, 6, ..., 30; with stride 1 it
    // fills a contiguous span.
    return [=](InhibitTable& t, PlainMap& m) {
        for (int k = 0; k < count; ++k) {
            t.set(row, first + k * stride, 1);
            m.set(row, first + k * stride, 1);
        }
    };
}

using Steps = std::vector<Step>;

}  // namespace

// Registers Steps so QTest can carry it as a data column.
Q_DECLARE_METATYPE(Steps)

class TestInhibitTable : public QObject {
    Q_OBJECT
private slots:
    // Rows of 40 sources: a row keeps a list of up to 3 inhibited sources and
    // turns to bits beyond that, so the cases below cross both forms.
    void meaning_data() {
        QTest::addColumn<Steps>("steps");
        QTest::newRow("set and clear") << Steps{set(1, 2, 1), set(1, 5, 1), set(1, 2, 0)};
        // Value 2 at column 1, 9 at 3 and -1 at 4 all leave their cells clear, and column 5 is set
        // by 1 then cleared again by 7.
        QTest::newRow("values other than 1 do not inhibit, and clear") << Steps{set(0, 1, 2), set(0, 3, 9), set(0, 4, -1), set(0, 5, 1), set(0, 5, 7)};
        // Row 3 and row 5 are outside a 3-row table, and column 40 is outside a 40-column one.
        QTest::newRow("outside the table: ignored, reads 0")
            << Steps{set(-1, 0, 1), set(0, -1, 1), set(3, 0, 1), set(0, 40, 1), writeRow(5, 40, {{0, 40}})};
        QTest::newRow("resize clears every cell") << Steps{set(0, 0, 1), setMany(2, 0, 30, 1), resize(3, 40)};
        QTest::newRow("shrinking then growing clears") << Steps{set(2, 39, 1), resize(2, 20), resize(3, 40)};
        // Ten listed columns pass the three entries a list holds, according to the comment above;
        // the later sets at 39 and 0 check that the row still takes new entries afterwards.
        QTest::newRow("list turns to bits and keeps every entry") << Steps{setMany(1, 3, 10, 3), set(1, 39, 1), set(1, 0, 1)};
        QTest::newRow("bits cleared one by one") << Steps{setMany(1, 0, 40, 1), setMany(1, 1, 20, 2), set(1, 0, 0)};
        QTest::newRow("clearRow in both forms") << Steps{set(0, 4, 1), setMany(1, 0, 12, 1), clearRow(0), clearRow(1), set(1, 2, 1)};
        QTest::newRow("whole row from runs, small") << Steps{setMany(0, 0, 40, 1), writeRow(0, 40, {{3, 4}, {10, 12}})};
        QTest::newRow("whole row from runs, large") << Steps{set(0, 1, 1), writeRow(0, 40, {{0, 17}, {20, 21}, {35, 40}})};
        // Column 1 lies in the rewritten prefix [0, 30) and is cleared, while 30 and 38 lie past
        // it and must survive.
        QTest::newRow("prefix keeps a listed tail") << Steps{set(2, 1, 1), set(2, 30, 1), set(2, 38, 1), writeRow(2, 30, {{5, 6}})};
        QTest::newRow("prefix keeps a bit tail") << Steps{setMany(2, 0, 40, 1), writeRow(2, 25, {{5, 6}})};
        // The even columns 0 to 38 are inhibited, and the empty prefix of 38 clears all of them
        // but 38, leaving one entry.
        QTest::newRow("prefix of bits turns a short row to a list") << Steps{setMany(2, 0, 20, 2), writeRow(2, 38, {})};
        // The two runs give four inhibited columns in the prefix, which with tail columns 36 and
        // 39 makes six entries.
        QTest::newRow("small prefix and listed tail turn to bits") << Steps{set(1, 39, 1), set(1, 36, 1), writeRow(1, 30, {{0, 2}, {4, 6}})};
        // {28, 35} is cut to 28 and 29 while 33 past the prefix stays; {38, 60} is cut to 38 and
        // 39; an end of 99 is past the row; and {-4, 2} leaves only 0 and 1.
        QTest::newRow("runs past the end of the prefix or the row are cut")
            << Steps{set(1, 33, 1), writeRow(1, 30, {{28, 35}}), writeRow(0, 40, {{38, 60}}), writeRow(2, 99, {{-4, 2}})};
    }
    void meaning() {
        QFETCH(Steps, steps);
        InhibitTable table;
        PlainMap plain;
        // Every data row assumes this 3 by 40 start.
        table.resize(3, 40);
        plain.resize(3, 40);
        for (const Step& step : steps) step(table, plain);
        // Starts at -1 and runs through rows and cols, so the out-of-range reads are compared as
        // well.
        for (int row = -1; row <= table.rows(); ++row)
            for (int col = -1; col <= table.cols(); ++col) {
                if (table.at(row, col) != plain.at(row, col))
                    QFAIL(qPrintable(QStringLiteral("cell %1, %2: %3, expected %4").arg(row).arg(col).arg(table.at(row, col)).arg(plain.at(row, col))));
            }
    }

    // The largest switcher the protocol can describe: memory must follow the
    // inhibits held, not the 268 million cells.
    void memoryFollowsWhatTheMapHolds() {
        // 16383 is the largest value two 7-bit bytes can carry; squared, that is about 268 million
        // cells.
        constexpr int Channels = 16383;
        InhibitTable table;
        table.resize(Channels, Channels);
        // Just after resize nothing is inhibited, so only per-row overhead may be counted.
        QVERIFY(table.byteSize() < 1024 * 1024);  // row headers only

        // A fixed seed makes the fill, and therefore the measured size, repeat on every run.
        std::mt19937 random(5);
        std::vector<InhibitRun> runs;
        for (int row = 0; row < Channels; ++row) {
            runs.clear();
            // Gaps of 1 to 200 columns average about 100, which inhibits roughly one source in a
            // hundred per row.
            for (int col = static_cast<int>(random() % 200); col < Channels; col += 1 + static_cast<int>(random() % 200))
                runs.push_back({col, col + 1});
            table.writeRow(row, Channels, runs);
        }
        // About 1 % inhibited, two bytes each and the row headers: far below a
        // bit per cell (32 MiB).
        QVERIFY2(table.byteSize() < 8 * 1024 * 1024, qPrintable(QString::number(table.byteSize())));

        // A fully inhibited row costs a bit per source, not two bytes.
        const std::size_t before = table.byteSize();
        table.writeRow(0, Channels, std::vector<InhibitRun>{{0, Channels}});
        // 16383 / 8 is 2047 bytes for one bit per source, plus a two-byte allowance.
        QVERIFY(table.byteSize() <= before + Channels / 8 + 2);
        QCOMPARE(table.at(0, Channels - 1), std::int16_t(1));
    }
};

QTEST_GUILESS_MAIN(TestInhibitTable)
#include "tst_InhibitTable.moc"
