// A large linhbt.ndf read by the refresh cycle a slice per tick: the panel
// keeps its map until the whole file is in, a file changed or cut short
// meanwhile is not taken half-read, and the cycles meanwhile are not missed.
#include "files/NdfTables.h"
#include "ground/PanelState.h"
#include "operations/RefreshCycle.h"
#include "support/FakeView.h"
#include "support/NdfFixtures.h"

#include <QtTest>

#include <filesystem>

using namespace routelet;
using namespace routelet::test;
using ndf::Load;

namespace {

constexpr int Rows = 2048;
constexpr int Cols = 1024;  // two slices of cells

// Every cell clear but (5, 7) and the last one.
Bytes largeLinhbt(char mark = '1') {
    std::string cells(std::size_t{Rows} * Cols, '0');
    cells[5 * Cols + 7] = mark;
    cells.back() = mark;
    return LinhbtFile(Rows, Cols, cells);
}

struct Rig {
    ServerDir dir;
    PanelState s;
    Rig() {
        InitPanelState(s);
        s.ServerPath = dir.path();
        s.InhibitMap.resize(3, 3);
        s.InhibitMap.set(0, 0, 1);
        dir.write("linhbt.ndf", largeLinhbt());
    }
    Load slice() { return ndf::LoadInhibitsInSlices(s, ndf::Reread::WhenChanged, std::chrono::microseconds(0)); }
    bool keepsOldMap() const { return s.InhibitMap.rows() == 3 && s.InhibitMap.at(0, 0) == 1; }
};

}  // namespace

class TestInhibitSlices : public QObject {
    Q_OBJECT
private slots:
    // Regression: the whole file was read in one go, freezing the window
    // for seconds on the largest maps.
    void largeMapIsReadOverSeveralCalls() {
        Rig r;
        QCOMPARE(r.slice(), Load::InProgress);
        QVERIFY(r.keepsOldMap());
        QVERIFY(r.s.InhibitFileTime.empty());
        QCOMPARE(r.slice(), Load::Read);
        QCOMPARE(r.s.InhibitMap.rows(), Rows + 1);
        QCOMPARE(r.s.InhibitMap.at(5, 7), std::int16_t(1));
        QCOMPARE(r.s.InhibitMap.at(5, 8), std::int16_t(0));
        QCOMPARE(r.s.InhibitMap.at(Rows - 1, Cols - 1), std::int16_t(1));
        QVERIFY(!r.s.InhibitReading.active);
        QCOMPARE(r.s.InhibitReading.staged.rows(), 0);
        QVERIFY(!r.s.InhibitFileTime.empty());
        QCOMPARE(r.slice(), Load::Unchanged);
    }

    void fileChangedMeanwhileIsReadAfresh() {
        Rig r;
        QCOMPARE(r.slice(), Load::InProgress);
        r.dir.write("linhbt.ndf", largeLinhbt('0'));
        QCOMPARE(r.slice(), Load::InProgress);  // begun again
        QVERIFY(r.keepsOldMap());
        QCOMPARE(r.slice(), Load::Read);
        QCOMPARE(r.s.InhibitMap.at(5, 7), std::int16_t(0));
    }

    void fileCutShortMeanwhileFails() {
        Rig r;
        QCOMPARE(r.slice(), Load::InProgress);
        std::filesystem::resize_file(r.dir.file("linhbt.ndf"), 100);
        QCOMPARE(r.slice(), Load::Failed);
        QVERIFY(r.keepsOldMap());
        QVERIFY(r.s.InhibitFileTime.empty());  // looked at again next time
        QVERIFY(!r.s.InhibitReading.active);
    }

    // The ticks that read slices are not missed cycles; the map is in place
    // once the last slice is read.
    void refreshCycleCarriesOnMeanwhile() {
        ServerDir dir;
        dir.writeSmallSwitcher();
        PanelState s;
        InitPanelState(s);
        FakeView v;
        Panel panel{s, v};
        s.ServerPath = dir.path();
        s.TimeOutCycles = 1;
        FileModeTick(panel);
        QCOMPARE(s.SwitcherLinkOk, True);
        std::string cells(std::size_t{80} * 30000, '0');
        cells[30000 + 2] = '1';
        dir.write("linhbt.ndf", LinhbtFile(80, 30000, cells));
        for (int tick = 0; tick < 100 && s.InhibitMap.at(1, 2) != 1; ++tick) {
            FileModeTick(panel);
            QCOMPARE(s.MissedCycles, 0);
        }
        QCOMPARE(s.InhibitMap.at(1, 2), std::int16_t(1));
        QCOMPARE(s.ServerLost, False);
    }
};

QTEST_GUILESS_MAIN(TestInhibitSlices)
#include "tst_InhibitSlices.moc"
