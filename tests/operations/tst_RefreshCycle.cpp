#include "ground/PanelState.h"
#include "operations/RefreshCycle.h"
#include "operations/Take.h"
#include "display/Selector.h"
#include "display/TakeConfirmation.h"
#include "files/NetworkFiles.h"
#include "support/FakeClock.h"
#include "support/FakeView.h"
#include "support/PresetAt.h"
#include "support/FileFaults.h"
#include "support/NdfFixtures.h"

#include <QtTest>

#include <fstream>
#include <functional>

using namespace routelet;
using namespace routelet::test;

namespace {

const std::string LostText =
    "Error Reading TRQ Server Network Data Files!\r\r"
    "Please verify the TRQ Server Software is running and that the network connection\r"
    "to that computer is functional. Until the Server connection is reestablished this\r"
    "software control panel will not function.";

// A panel that has read the small switcher and controls destination 0
// (fed from source 1, "CAM 2" at list position 2).
struct Rig {
    ServerDir dir;
    PanelState s;
    FakeView v;
    FakeClock clock;
    Panel panel{s, v, nullptr, &clock};
    explicit Rig(int switcherType = 1201) {
        InitPanelState(s);
        s.ServerPath = dir.path();
        s.TimeOutCycles = 3;
        dir.writeSmallSwitcher(switcherType);
        if (!ReadServerFiles(panel)) throw std::runtime_error("start-up read failed");
        FileModeTick(panel);  // the caption follows the status byte
        v.messages.clear();
        v.events.clear();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) FileModeTick(panel);
    }
};

}  // namespace

class TestRefreshCycle : public QObject {
    Q_OBJECT
private slots:
    // A lost main directory hands over to the backup without a message; the
    // backup's routing shows on the next cycle and commands go there.
    void lostMainDirectorySwitchesToTheBackup() {
        Rig r;
        ServerDir backup;
        backup.writeSmallSwitcher();
        backup.write("lxptmap.ndf", LxptmapFile(1, {{6}, {2}, {3}, {4}}));  // destination 0 from GFX
        r.s.BackupServerPath = backup.path();
        r.dir.remove("Status.ndf");

        r.ticks(4);  // T + 1 misses: the main is lost
        QCOMPARE(r.s.ActiveServer, ServerRole::Backup);
        QVERIFY(r.v.messages.empty());
        QCOMPARE(r.v.status[3], backup.path() + " (backup)");
        QCOMPARE(r.v.windowCaption, std::string("TRQ KVR-3 Routelet - Not Connected"));

        r.ticks(1);
        QCOMPARE(r.s.SwitcherLinkOk, True);
        QCOMPARE(r.v.input, name8("GFX"));
        QCOMPARE(r.v.status[1], std::string("Serial Link (OK) "));
        QCOMPARE(r.v.status[3], backup.path() + " (backup)");
        QCOMPARE(r.v.windowCaption, std::string("TRQ KVR-3 Routelet - Connected"));

        QVERIFY(SendCrosspointFile(r.panel, 5, 0));
        QVERIFY(std::filesystem::exists(backup.file("xpt00001.wcf")));
        QVERIFY(!std::filesystem::exists(r.dir.file("xpt00001.wcf")));

        // the main comes back: the panel stays on the backup while it works
        r.dir.write("Status.ndf", StatusFile(1));
        r.ticks(10);
        QCOMPARE(r.s.ActiveServer, ServerRole::Backup);
    }

    // With both directories gone the loss is reported once, and the panel
    // keeps trying them in turn until one is back.
    void bothDirectoriesLostGiveOneMessage() {
        Rig r;
        ServerDir backup;
        r.s.BackupServerPath = backup.path();  // holds no files
        r.dir.remove("Status.ndf");

        r.ticks(4);
        QCOMPARE(r.s.ActiveServer, ServerRole::Backup);
        QVERIFY(r.v.messages.empty());
        r.ticks(4);
        QCOMPARE(r.s.ActiveServer, ServerRole::Main);
        QCOMPARE(r.v.messages.size(), std::size_t(1));
        QCOMPARE(r.v.messages[0].text, LostText);
        QCOMPARE(r.v.status[3], std::string("No Server Detected "));
        r.ticks(4 * 5);
        QCOMPARE(r.v.messages.size(), std::size_t(1));
        QCOMPARE(r.v.status[3], std::string("No Server Detected "));

        backup.writeSmallSwitcher();
        r.ticks(8);  // within one more time-out the backup's turn comes
        QCOMPARE(r.s.ActiveServer, ServerRole::Backup);
        QCOMPARE(r.s.ServerLost, False);
        QCOMPARE(r.v.status[3], backup.path() + " (backup)");
        QCOMPARE(r.v.input, name8("CAM 2"));

        // a later loss of the backup is a fresh first switch: quiet again
        backup.remove("Status.ndf");
        r.dir.write("Status.ndf", StatusFile(1));
        r.ticks(5);
        QCOMPARE(r.s.ActiveServer, ServerRole::Main);
        QCOMPARE(r.v.messages.size(), std::size_t(1));
        QCOMPARE(r.v.status[3], r.dir.path() + " (main)");
    }

    void serverLostAfterTimeOutAndRecovered() {
        Rig r;
        r.dir.remove("Status.ndf");

        r.ticks(3);  // T misses are tolerated
        QCOMPARE(r.s.MissedCycles, std::int64_t(3));
        QCOMPARE(r.s.SwitcherLinkOk, True);
        QVERIFY(r.v.messages.empty());

        r.ticks(1);  // the (T + 1)-th
        QCOMPARE(r.s.ServerLost, True);
        QCOMPARE(r.s.SwitcherLinkOk, False);
        QCOMPARE(r.s.MissedCycles, std::int64_t(0));
        QCOMPARE(r.v.messages.size(), std::size_t(1));
        QCOMPARE(r.v.messages[0].text, LostText);
        QCOMPARE(r.v.messages[0].title, std::string("Error Reading Network Files"));
        QVERIFY(r.v.messages[0].icon == MsgIcon::Critical);
        QCOMPARE(r.v.windowCaption, std::string("TRQ KVR-3 Routelet - Not Connected"));
        QCOMPARE(r.v.status[1], std::string("Serial Link (NC) "));
        QCOMPARE(r.v.status[2], std::string("Destination Controlled (NC) "));
        QCOMPARE(r.v.status[3], std::string("No Server Detected "));

        r.ticks(12);  // still lost: no second message
        QCOMPARE(r.v.messages.size(), std::size_t(1));

        // While lost every file counts as changed: a map rewritten with its old
        // counter byte is read on recovery.
        r.dir.write("lxptmap.ndf", LxptmapFile(1, {{6}, {2}, {3}, {4}}));
        r.dir.write("Status.ndf", StatusFile(1));
        r.ticks(1);
        QCOMPARE(r.s.ServerLost, False);
        QCOMPARE(r.s.SwitcherLinkOk, True);
        QCOMPARE(r.v.status[1], std::string("Serial Link (OK) "));
        QCOMPARE(r.v.status[2], "Destination Controlled (" + name8("OUT 0") + ") ");
        QCOMPARE(r.v.status[3], r.dir.path());
        QCOMPARE(r.v.windowCaption, std::string("TRQ KVR-3 Routelet - Connected"));
        QCOMPARE(r.v.input, name8("GFX"));
        QCOMPARE(r.v.messages.size(), std::size_t(1));
    }

    void completeCycleResetsMissCount() {
        Rig r;
        r.dir.remove("Status.ndf");
        r.ticks(3);
        r.dir.write("Status.ndf", StatusFile(1));
        r.ticks(1);
        QCOMPARE(r.s.MissedCycles, std::int64_t(0));
        r.dir.remove("Status.ndf");
        r.ticks(3);
        QCOMPARE(r.s.ServerLost, False);
        QVERIFY(r.v.messages.empty());
    }

    void longTimeOutCounts() {
        Rig r;
        r.s.TimeOutCycles = 3600000;
        r.s.MissedCycles = 3599999;
        r.dir.remove("Status.ndf");
        r.ticks(1);
        QCOMPARE(r.s.MissedCycles, std::int64_t(3600000));
        QCOMPARE(r.s.ServerLost, False);
        r.ticks(1);
        QCOMPARE(r.s.ServerLost, True);
    }

    void missingTableFileMissesCycle_data() {
        QTest::addColumn<QString>("removed");
        QTest::newRow("crosspoint map") << "lxptmap.ndf";
        QTest::newRow("names") << "lalpha.ndf";
        QTest::newRow("inhibits") << "linhbt.ndf";
    }
    void missingTableFileMissesCycle() {
        QFETCH(QString, removed);
        Rig r;
        r.dir.remove(removed.toStdString());
        r.ticks(1);
        QCOMPARE(r.s.MissedCycles, std::int64_t(1));
    }

    // Regression: a FIFO named like a data file blocked the tick in its open
    // until a writer came: no loss message, no recovery. It counts as an
    // unreadable file, and the file that replaces it is read.
    void fifoNamedLikeADataFileCountsAsUnreadable_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("status") << "Status.ndf";
        QTest::newRow("names") << "lalpha.ndf";
        QTest::newRow("crosspoint map") << "lxptmap.ndf";
        QTest::newRow("inhibits") << "linhbt.ndf";
    }
    void fifoNamedLikeADataFileCountsAsUnreadable() {
        QFETCH(QString, file);
        Rig r;
        r.dir.remove(file.toStdString());
        if (!makeFifo(r.dir.file(file.toStdString()))) QSKIP("no FIFOs here");
        r.ticks(1);
        QCOMPARE(r.s.MissedCycles, std::int64_t(1));
        r.dir.remove(file.toStdString());
        r.dir.writeSmallSwitcher();
        r.ticks(1);
        QCOMPARE(r.s.MissedCycles, std::int64_t(0));
        QCOMPARE(r.s.SwitcherLinkOk, True);
    }

    // Bad files: the tick misses and the tables keep what they held; the file
    // is read again at every look, changed or not, until a read succeeds.
    void badFilesMissUntilMended_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("unreadable");
        auto bytes = [](const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size())); };
        QTest::newRow("status empty") << "Status.ndf" << QByteArray() << true;
        QTest::newRow("names cut short") << "lalpha.ndf" << bytes(NdfWriter().integer(1201).integer(8).name("A").bytes()) << true;
        QTest::newRow("names count far beyond the file")
            << "lalpha.ndf" << bytes(NdfWriter().integer(1201).integer(32767).bytes()) << true;
        // the names are complete and stored; the number map fails after them
        QTest::newRow("source number outside the sources")
            << "lalpha.ndf" << bytes(LalphaFile(1201, {{"A", 0}, {"B", 9}}, NumberedChannels("D", 4))) << false;
        QTest::newRow("inhibit 32767 x 32767 in 10 bytes") << "linhbt.ndf" << bytes(LinhbtFile(32767, 32767, "000000")) << true;
        QTest::newRow("inhibit negative count") << "linhbt.ndf" << bytes(LinhbtFile(-1, 4, "0000")) << true;
    }
    void badFilesMissUntilMended() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(bool, unreadable);
        Rig r;
        const auto sourcesBefore = r.s.SourceList;
        r.dir.write(file.toStdString(), Bytes(content.begin(), content.end()));
        r.ticks(1);
        QCOMPARE(r.s.MissedCycles, std::int64_t(1));
        QCOMPARE(r.s.Crosspoints.size(), std::size_t(4));
        QCOMPARE(r.s.InhibitMap.rows(), 5);
        if (unreadable) QCOMPARE(r.s.SourceList, sourcesBefore);
        r.ticks(1);
        QCOMPARE(r.s.MissedCycles, std::int64_t(unreadable ? 2 : 0));
        QCOMPARE(r.s.ServerLost, False);
        r.dir.writeSmallSwitcher();
        r.ticks(1);
        QCOMPARE(r.s.MissedCycles, std::int64_t(0));
        QCOMPARE(r.s.SourceList, sourcesBefore);
    }

    // A map that fails to read leaves the counter of the last good one, so
    // the map is read again next cycle even when its counter does not move.
    void badCrosspointMapMissesUntilMended_data() {
        QTest::addColumn<QByteArray>("content");
        auto bytes = [](const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size())); };
        QTest::newRow("record count 66") << bytes(LxptmapFile(2, {std::vector<int>(66, 1)}));
        QTest::newRow("record count negative") << bytes(NdfWriter().byte(2).integer(1).integer(-3).bytes());
        QTest::newRow("more records than bytes") << bytes(NdfWriter().byte(2).integer(32767).bytes());
        QTest::newRow("cut short") << bytes(NdfWriter().byte(2).integer(2).integer(1).integer(4).bytes());
        QTest::newRow("no record for the destination") << QByteArray("\x02\x00\x00", 3);
        // the server rewrites in place: counter and the first bytes, the rest later
        QTest::newRow("caught half-written") << bytes(LxptmapFile(2, {{6}, {2}, {3}, {4}})).left(5);
    }
    void badCrosspointMapMissesUntilMended() {
        QFETCH(QByteArray, content);
        Rig r;
        r.dir.write("lxptmap.ndf", Bytes(content.begin(), content.end()));
        r.ticks(1);
        QCOMPARE(r.s.MissedCycles, std::int64_t(1));
        QCOMPARE(r.s.XptMapCounter, std::uint8_t(1));
        QCOMPARE(r.v.input, name8("CAM 2"));
        r.ticks(1);
        QCOMPARE(r.s.MissedCycles, std::int64_t(2));

        r.dir.write("lxptmap.ndf", LxptmapFile(2, {{6}, {2}, {3}, {4}}));  // same counter as the bad one
        r.ticks(1);
        QCOMPARE(r.s.MissedCycles, std::int64_t(0));
        QCOMPARE(r.s.XptMapCounter, std::uint8_t(2));
        QCOMPARE(r.v.input, name8("GFX"));
    }

    void statusByteZeroSkipsTables() {
        Rig r;
        QCOMPARE(r.v.windowCaption, std::string("TRQ KVR-3 Routelet - Connected"));
        r.dir.write("Status.ndf", StatusFile(0));
        r.dir.write("lxptmap.ndf", LxptmapFile(5, {{6}, {2}, {3}, {4}}));
        r.ticks(1);
        QCOMPARE(r.v.status[1], std::string("Serial Link (NC) "));
        QCOMPARE(r.v.windowCaption, std::string("TRQ KVR-3 Routelet - Not Connected"));
        QCOMPARE(r.s.SwitcherLinkOk, True);
        QCOMPARE(r.s.XptMapCounter, std::uint8_t(1));
        QCOMPARE(r.v.input, name8("CAM 2"));

        r.ticks(1);  // the status file is unchanged now: the tables are looked at
        QCOMPARE(r.s.XptMapCounter, std::uint8_t(5));
        QCOMPARE(r.v.input, name8("GFX"));
        QCOMPARE(r.v.windowCaption, std::string("TRQ KVR-3 Routelet - Not Connected"));
    }

    // Regression: a server that comes back with its switcher link down must
    // not leave the tables unread once the link is up again: panel 2 and the
    // preset follow as soon as a cycle reads them.
    void recoveryWithSwitcherLinkDownReadsTablesLater_data() {
        QTest::addColumn<int>("laterStatus");
        QTest::newRow("status byte turns 1") << 1;
        QTest::newRow("status byte stays 0") << 0;
    }
    void recoveryWithSwitcherLinkDownReadsTablesLater() {
        QFETCH(int, laterStatus);
        Rig r;
        r.dir.remove("Status.ndf");
        r.ticks(4);
        QCOMPARE(r.s.ServerLost, True);
        r.v.preset = "stale";

        r.dir.write("Status.ndf", StatusFile(0));
        r.ticks(1);
        QCOMPARE(r.s.ServerLost, False);
        QCOMPARE(r.s.SwitcherLinkOk, True);
        QCOMPARE(r.v.status[1], std::string("Serial Link (NC) "));
        QCOMPARE(r.v.status[2], std::string("Destination Controlled (NC) "));  // tables not looked at yet

        if (laterStatus == 1) r.dir.write("Status.ndf", StatusFile(1));
        r.ticks(1);
        QCOMPARE(r.v.status[2], "Destination Controlled (" + name8("OUT 0") + ") ");
        QCOMPARE(r.v.preset, name8("CAM 2"));  // the preset position's name again
        QCOMPARE(r.v.input, name8("CAM 2"));
        QCOMPARE(r.s.TablesUnreadAfterLoss, false);
        QCOMPARE(r.v.windowCaption,
                 std::string(laterStatus == 1 ? "TRQ KVR-3 Routelet - Connected" : "TRQ KVR-3 Routelet - Not Connected"));

        // back to reading only what changed
        r.dir.writeKeepingTime("lalpha.ndf", LalphaFile(1201, NumberedChannels("NEW ", 8), NumberedChannels("OUT ", 4)));
        r.ticks(1);
        QCOMPARE(r.s.SourceList[0], name8("CAM 4"));
    }

    // Regression: after a start-up without server files, the files' arrival
    // gives the selector the range of the source list, so the preset steps.
    void namesAfterStartUpWithoutFilesGiveTheSelectorItsRange_data() {
        QTest::addColumn<int>("switcherType");
        QTest::newRow("1201") << 1201;
        QTest::newRow("1301") << 1301;
    }
    void namesAfterStartUpWithoutFilesGiveTheSelectorItsRange() {
        QFETCH(int, switcherType);
        ServerDir dir;
        PanelState s;
        FakeView v;
        Panel panel{s, v};
        InitPanelState(s);
        s.ServerPath = dir.path();
        s.DisplayListFlags = std::string(8, '1');
        v.onSelectorChanged = [&] { StepSelector(panel); };
        QVERIFY(!ReadServerFiles(panel));
        s.NoSystem = true;
        QCOMPARE(v.selMax, 0);

        dir.writeSmallSwitcher(switcherType);
        FileModeTick(panel);
        QCOMPARE(s.SwitcherLinkOk, True);
        QCOMPARE(v.selMax, switcherType == 1301 ? 8 : 7);
        QCOMPARE(v.input, name8("CAM 2"));
        // The preset, naming nothing before, moves onto the routed source.
        QCOMPARE(v.preset, name8("CAM 2"));
        const int routed = PresetPosition(s);
        v.clickUp();
        QCOMPARE(PresetPosition(s), routed + 1);
        QCOMPARE(v.preset, s.SourceList.at(static_cast<std::size_t>(routed + 1)));
    }

    void captionAssignedOnlyWhenItDiffers() {
        Rig r;
        const int before = r.v.captionAssignments;
        r.ticks(5);
        QCOMPARE(r.v.captionAssignments, before);
    }

    // The counter byte moving brings a read, and so does a new file time or
    // length under the same counter (a server restarted on a fresh directory
    // whose counter starts at the value held). Same counter, time and length:
    // the map is not read.
    void crosspointCounterOrLookBringsReread() {
        Rig r;
        r.dir.writeKeepingTime("lxptmap.ndf", LxptmapFile(1, {{5}, {2}, {3}, {4}}));
        r.ticks(1);
        QCOMPARE(r.s.Crosspoints[0].Sources[0], std::int16_t(1));
        QCOMPARE(r.v.input, name8("CAM 2"));

        r.dir.write("lxptmap.ndf", LxptmapFile(1, {{6}, {2}, {3}, {4}}));  // same counter byte, new time
        r.ticks(1);
        QCOMPARE(r.v.input, name8("GFX"));

        r.dir.write("lxptmap.ndf", LxptmapFile(2, {{4}, {2}, {3}, {4}}));
        r.ticks(1);
        QCOMPARE(r.s.Crosspoints[0].Sources[0], std::int16_t(4));
        QCOMPARE(r.v.input, name8("VTR 1"));
    }

    // Regression: the server rewrites the map in place at the same length,
    // its counter byte first and the records a moment later, within the same
    // tick of the file clock. The read that met the new counter with the old
    // records is held as unsettled, and the map is read once more a tick of
    // the file clock later; after that only a new look brings a read.
    void mapCaughtBetweenCounterAndRecords_data() {
        QTest::addColumn<bool>("wholeSecondTimes");
        QTest::newRow("whole-second file times") << true;
        QTest::newRow("fine file times") << false;
    }
    void mapCaughtBetweenCounterAndRecords() {
        QFETCH(bool, wholeSecondTimes);
        Rig r;
        const auto stamp = std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now()) -
                           std::chrono::minutes(10) + std::chrono::milliseconds(wholeSecondTimes ? 0 : 250);
        r.dir.write("lxptmap.ndf", LxptmapFile(2, {{1}, {2}, {3}, {4}}));  // the counter has moved
        r.dir.setTime("lxptmap.ndf", stamp);
        r.ticks(1);
        QCOMPARE(r.s.XptMapCounter, std::uint8_t(2));
        QCOMPARE(r.v.input, name8("CAM 2"));

        r.dir.writeKeepingTime("lxptmap.ndf", LxptmapFile(2, {{6}, {2}, {3}, {4}}));  // the records land
        r.ticks(3);
        r.clock.advance(std::chrono::milliseconds(wholeSecondTimes ? 2000 : 100));
        r.ticks(1);
        QCOMPARE(r.v.input, name8("GFX"));

        // settled: the idle cycle no longer reads the map
        r.clock.advance(std::chrono::minutes(1));
        r.dir.writeKeepingTime("lxptmap.ndf", LxptmapFile(2, {{5}, {2}, {3}, {4}}));
        r.ticks(2);
        QCOMPARE(r.v.input, name8("GFX"));
    }

    // The same for the names file: a rewrite within the file time of the
    // read shows at the second read a file-clock tick later.
    void namesRewrittenWithinTheirFileTime() {
        Rig r;
        const auto stamp = std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now()) -
                           std::chrono::minutes(10);
        r.dir.write("lalpha.ndf", LalphaFile(1201, NumberedChannels("ONE ", 8), NumberedChannels("OUT ", 4)));
        r.dir.setTime("lalpha.ndf", stamp);
        r.ticks(1);
        QCOMPARE(r.s.SourceList[0], name8("ONE 0"));
        r.dir.writeKeepingTime("lalpha.ndf", LalphaFile(1201, NumberedChannels("TWO ", 8), NumberedChannels("OUT ", 4)));
        r.clock.advance(std::chrono::seconds(2));
        r.ticks(1);
        QCOMPARE(r.s.SourceList[0], name8("TWO 0"));
    }

    // The status byte flapping within one second of file time: the panel
    // ends on the byte the file holds.
    void statusRewrittenWithinItsFileTime() {
        Rig r;
        const auto stamp = std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now()) -
                           std::chrono::minutes(10);
        r.dir.write("Status.ndf", StatusFile(0));
        r.dir.setTime("Status.ndf", stamp);
        r.ticks(1);
        QCOMPARE(r.v.status[1], std::string("Serial Link (NC) "));
        r.dir.writeKeepingTime("Status.ndf", StatusFile(1));
        r.clock.advance(std::chrono::seconds(2));
        r.ticks(1);
        QCOMPARE(r.v.status[1], std::string("Serial Link (OK) "));
    }

    void variableMapRedisplaysEveryCycle() {
        Rig r;
        r.v.input = "scribble";
        r.ticks(1);
        QCOMPARE(r.v.input, name8("CAM 2"));
    }

    void fixedMapRedisplaysOnlyOnChange() {
        Rig r;
        r.dir.remove("lxptmap.ndf");
        r.dir.write("lalpha.ndf", LalphaFile(1201, NumberedChannels("IN ", 256), NumberedChannels("OUT ", 256)));
        r.dir.write("Xptmap.ndf", FixedXptmapFile(1, {0}));
        // Another file, though with the counter recorded: it is read, once
        // the new names give the 256 destinations it describes.
        r.ticks(1);
        QCOMPARE(r.s.MissedCycles, std::int64_t(0));
        QCOMPARE(r.s.Crosspoints.size(), std::size_t(256));
        r.dir.writeKeepingTime("Xptmap.ndf", FixedXptmapFile(1, {7}));
        r.ticks(1);  // the same counter and look: not read
        QCOMPARE(r.s.Crosspoints[0].Sources[0], std::int16_t(0));
        r.dir.write("Xptmap.ndf", FixedXptmapFile(2, {7}));
        r.ticks(1);
        QCOMPARE(r.s.MissedCycles, std::int64_t(0));
        QCOMPARE(r.s.Crosspoints.size(), std::size_t(256));
        QCOMPARE(r.v.input, name8("IN 7"));

        // Every cycle draws the window from the map held.
        r.v.input = "scribble";
        r.ticks(1);
        QCOMPARE(r.v.input, name8("IN 7"));
    }

    void namesGrowFromEightToTwelve() {
        Rig r;
        const int maxBefore = r.v.selMax;
        r.dir.write("lalpha.ndf", LalphaFile(1201, NumberedChannels("NEW ", 12), NumberedChannels("OUT ", 4)));
        r.ticks(1);
        QCOMPARE(r.s.NumSources, 12);
        QCOMPARE(r.s.SourcePosition.size(), std::size_t(12));
        for (int n = 0; n < 12; ++n) QCOMPARE(r.s.SourcePosition[static_cast<std::size_t>(n)], std::int16_t(n));
        // The selector reaches every source: its range follows the names.
        QCOMPARE(maxBefore, 7);
        QCOMPARE(r.v.selMax, 11);
        QCOMPARE(r.v.input, name8("NEW 1"));
        QCOMPARE(r.v.preset, r.s.SourceList.at(static_cast<std::size_t>(PresetPosition(r.s))));
        QCOMPARE(r.s.MissedCycles, std::int64_t(0));
    }

    void namesWithOffEntrySetSelectorMaximum() {
        Rig r(1301);
        r.dir.write("lalpha.ndf", LalphaFile(1301, NumberedChannels("NEW ", 12), NumberedChannels("OUT ", 4)));
        r.ticks(1);
        QCOMPARE(r.s.NumSources, 13);
        QCOMPARE(r.s.SourceList[12], std::string("- OFF -"));
        QCOMPARE(r.v.selMax, 12);
    }

    // The map is read before the names in a cycle: "nothing routed" read
    // against the old source count would become a real source of the new one.
    void offRouteSurvivesNamesGrowingInTheSameCycle() {
        Rig r(1301);
        r.dir.write("lxptmap.ndf", LxptmapFile(2, {{}, {2}, {3}, {4}}));
        r.dir.write("lalpha.ndf", LalphaFile(1301, NumberedChannels("NEW ", 12), NumberedChannels("OUT ", 4)));
        r.ticks(1);
        QCOMPARE(r.s.NumSources, 13);
        QCOMPARE(r.v.input, std::string("- OFF -"));
        r.ticks(1);
        QCOMPARE(r.v.input, std::string("- OFF -"));
    }

    // The Take's confirmation looks at the map with the names of the same
    // cycle: under the old count of a 1301 every number from its last source
    // up would mean OFF, and another source would confirm the Take.
    void confirmationWaitsForTheNamesOfTheSameCycle() {
        Rig r(1301);
        StartTakeWait(r.panel, 10, 0);
        r.dir.write("lxptmap.ndf", LxptmapFile(2, {{11}, {2}, {3}, {4}}));
        r.dir.write("lalpha.ndf", LalphaFile(1301, NumberedChannels("NEW ", 12), NumberedChannels("OUT ", 4)));
        r.ticks(1);
        QCOMPARE(r.v.takeLabel, std::string("Take NOT confirmed"));
        QCOMPARE(r.v.input, name8("NEW 11"));
    }

    void namesWithNoSourcesEndTheTick() {
        Rig r;
        r.s.TimeOutCycles = 0;
        const auto sourcesBefore = r.s.SourceList;
        r.dir.write("lalpha.ndf", LalphaFile(1201, {}, NumberedChannels("OUT ", 4)));
        r.ticks(5);
        QCOMPARE(r.s.NumSources, 0);
        QCOMPARE(r.s.SourceList, sourcesBefore);
        QCOMPARE(r.s.MissedCycles, std::int64_t(0));
        QCOMPARE(r.s.ServerLost, False);
        QVERIFY(r.v.messages.empty());

        // read again once the file changes
        r.dir.write("lalpha.ndf", LalphaFile(1201, NumberedChannels("NEW ", 8), NumberedChannels("OUT ", 4)));
        r.ticks(1);
        QCOMPARE(r.s.NumSources, 8);
        QCOMPARE(r.s.SourceList[0], name8("NEW 0"));
    }

    void inhibitFileChangeIsRead() {
        Rig r;
        r.dir.write("linhbt.ndf", LinhbtFile(2, 3, "010001"));
        r.ticks(1);
        QCOMPARE(r.s.InhibitMap.at(0, 1), std::int16_t(1));
        QCOMPARE(r.s.InhibitMap.rows(), 3);
    }

    void inhibitRereadOfSameShapeReplacesEveryCell() {
        Rig r;
        r.dir.write("linhbt.ndf", LinhbtFile(4, 8, "11111111" "11111111" "11111111" "11111111"));
        r.ticks(1);
        QCOMPARE(r.s.InhibitMap.at(3, 7), std::int16_t(1));
        r.s.InhibitMap.set(4, 2, 1);  // the spare row stays clear on a re-read
        r.dir.write("linhbt.ndf", LinhbtFile(4, 8, "00000000" "00000000" "00000000" "00000100"));
        r.ticks(1);
        for (int d = 0; d <= 4; ++d)
            for (int c = 0; c <= 8; ++c) QCOMPARE(r.s.InhibitMap.at(d, c), std::int16_t(d == 3 && c == 5 ? 1 : 0));
    }

    // Names shrinking under a preset beyond the new list: the new names are
    // still mapped and shown, and the preset, whose source is gone, moves to
    // the routed source; a Take sends what the window shows.
    void namesShrinkUnderThePreset() {
        Rig r;
        PlacePresetAt(r.s, 7);
        r.v.preset = "old preset";
        r.dir.write("lalpha.ndf", LalphaFile(1201, {{"X", 1}, {"Y", 0}}, NumberedChannels("DEST ", 4)));
        r.ticks(1);
        QCOMPARE(r.s.MissedCycles, std::int64_t(0));
        QCOMPARE(r.s.SourcePosition[1], std::int16_t(0));
        QCOMPARE(r.s.SourcePosition[0], std::int16_t(1));
        QCOMPARE(r.v.status[2], "Destination Controlled (" + name8("DEST 0") + ") ");
        QCOMPARE(r.v.input, name8("X"));
        QCOMPARE(r.v.preset, name8("X"));
    }

    void fileRewrittenTwiceWithinOneSecond() {
        Rig r;
        const auto second = std::chrono::floor<std::chrono::seconds>(std::filesystem::file_time_type::clock::now()) +
                            std::chrono::seconds(2);
        r.dir.write("lalpha.ndf", LalphaFile(1201, NumberedChannels("ONE ", 8), NumberedChannels("OUT ", 4)));
        r.dir.setTime("lalpha.ndf", second + std::chrono::milliseconds(100));
        r.ticks(1);
        QCOMPARE(r.s.SourceList[0], name8("ONE 0"));

        r.dir.write("lalpha.ndf", LalphaFile(1201, NumberedChannels("TWO ", 8), NumberedChannels("OUT ", 4)));
        r.dir.setTime("lalpha.ndf", second + std::chrono::milliseconds(600));
        r.ticks(1);
        QCOMPARE(r.s.SourceList[0], name8("TWO 0"));
    }

    void unchangedFilesAreNotRead() {
        Rig r;
        // Same content and time, new bytes: nothing is re-read while the link is up.
        r.dir.writeKeepingTime("lalpha.ndf", LalphaFile(1201, NumberedChannels("NEW ", 8), NumberedChannels("OUT ", 4)));
        r.dir.writeKeepingTime("linhbt.ndf", LinhbtFile(1, 1, "1"));
        r.ticks(1);
        QCOMPARE(r.s.SourceList[0], name8("CAM 4"));
        QCOMPARE(r.s.InhibitMap.rows(), 5);
    }

    // Regression: on a share that tells letter case apart, a server that
    // names its files in capitals was never found. Where the exact name is
    // missing, the name in another case is read, and a command file kept in
    // another case is the one written.
    void filesNamedInAnotherCase() {
        ServerDir dir;
        dir.writeSmallSwitcher();
        for (const char* name : {"lalpha.ndf", "lxptmap.ndf", "linhbt.ndf", "Status.ndf"}) {
            QString upper = QString::fromLatin1(name).toUpper();
            std::filesystem::rename(dir.file(name), dir.file(upper.toStdString()));
        }
        dir.write("XPT00001.WCF", Bytes{0, 0, 9});
        PanelState s;
        FakeView v;
        FakeClock clock;
        Panel panel{s, v, nullptr, &clock};
        InitPanelState(s);
        s.ServerPath = dir.path();
        QVERIFY(ReadServerFiles(panel));
        QCOMPARE(v.input, name8("CAM 2"));
        QVERIFY(HasNamesFile(dir.path()));

        dir.write("LXPTMAP.NDF", LxptmapFile(2, {{6}, {2}, {3}, {4}}));
        FileModeTick(panel);
        QCOMPARE(s.MissedCycles, std::int64_t(0));
        QCOMPARE(v.input, name8("GFX"));

        QVERIFY(SendCrosspointFile(panel, 5, 0));
        QVERIFY(!std::filesystem::exists(dir.file("xpt00001.wcf")));
        std::ifstream command(dir.file("XPT00001.WCF"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(command)), std::istreambuf_iterator<char>());
        QCOMPARE(bytes, std::string("\x05\x00\x09", 3));
    }

    void emptyServerPathDoesNothing() {
        Rig r;
        r.s.ServerPath.clear();
        r.dir.remove("Status.ndf");
        r.ticks(10);
        QCOMPARE(r.s.MissedCycles, std::int64_t(0));
        QVERIFY(r.v.messages.empty());
    }
};

QTEST_GUILESS_MAIN(TestRefreshCycle)
#include "tst_RefreshCycle.moc"
