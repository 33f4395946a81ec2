/*
 * Drives the server-file reader against fixture files written into a temporary server directory,
 * then checks the PanelState and the FakeView it leaves behind. Each test builds a Rig: a
 * PanelState pointed at that directory with login accepted, and a Panel wired to a FakeView that
 * records messages, status lines, selector contents and events. The success tests check parsed
 * names, the crosspoint map, the inhibit table and what the Source and Preset windows show. The
 * failures table pairs each directory fault with the single critical message and the
 * SwitcherLinkOk value the full read must leave. Other tests cover the OFF entry for type 1301,
 * keeping the preset offered after a partial read, and the channel-error sequence for an output
 * channel beyond the destinations.
 */
#include "ground/PanelState.h"
#include "display/MainWindowDrawing.h"
#include "display/ChannelError.h"
#include "files/NetworkFiles.h"
#include "support/FakeView.h"
#include "support/PresetAt.h"
#include "support/NdfFixtures.h"
#include "support/OfferedSources.h"

#include <QtTest>

#include <functional>

using namespace routelet;
using namespace routelet::test;

namespace {

// Member order matters: dir, s and v are declared before panel, so they exist before panel's
// initialiser binds to s and v.
struct Rig {
    ServerDir dir;
    PanelState s;
    FakeView v;
    Panel panel{s, v};
    Rig() {
        // InitPanelState runs first so that the ServerPath and LoginOk set below keep their
        // values, whatever InitPanelState assigns.
        InitPanelState(s);
        s.ServerPath = dir.path();
        // Login starts accepted; outputChannelBeyondDestinations overrides it to test the refused
        // path of the channel-error sequence.
        s.LoginOk = True;
    }
};

// These four texts are compared with QCOMPARE against the message the reader shows, so they must
// match its wording character for character.
const std::string AlphaError = "Error Reading Alpha Information File!";
const std::string MapError = "Error Reading Crosspoint Map Information File!";
const std::string InhibitError = "Error Reading Inhibit Information File!";
const std::string StatusError = "Error Reading Status Information File!";

// A server directory fault and what the full read must report for it.
struct Fault {
    // Passed to QTest::newRow, so it must stay valid for the whole run; each row uses a string
    // literal.
    const char* row;
    // Runs after writeSmallSwitcher has filled the directory, so each fault edits an otherwise
    // valid server directory.
    std::function<void(Rig&)> apply;
    std::string message;
    bool linkAfter;  // SwitcherLinkOk after the failed read, starting from True
};

// The static table is built once, on the first call, and failures_data and failures index that
// same vector. The [=] lambdas copy sources8 and dests4 because those locals end with this call
// while the table lives on.
const std::vector<Fault>& faults() {
    const auto sources8 = NumberedChannels("S", 8);
    const auto dests4 = NumberedChannels("D", 4);
    // Rows are grouped by the file whose read fails. linkAfter is false for the alpha, map and
    // status groups, and true for every inhibit row.
    static const std::vector<Fault> table = {
        {"no alpha file", [](Rig& r) { r.dir.remove("lalpha.ndf"); }, AlphaError, false},
        {"lalpha source count 0", [=](Rig& r) { r.dir.write("lalpha.ndf", LalphaFile(1201, {}, dests4)); }, AlphaError, false},
        {"lalpha source count negative",
         [](Rig& r) { r.dir.write("lalpha.ndf", NdfWriter().integer(1201).integer(-5).bytes()); }, AlphaError, false},
        {"lalpha destination count 0", [=](Rig& r) { r.dir.write("lalpha.ndf", LalphaFile(1201, sources8, {})); }, AlphaError, false},
        {"lalpha names cut short",
         [=](Rig& r) {
             // A valid file with eight sources and four destinations, cut down below.
             Bytes b = LalphaFile(1201, sources8, dests4);
             // 4 + 8 * 8 - 3 = 65 bytes: three short of a 4-byte lead followed by eight 8-byte
             // source names, so the last source name is incomplete.
             b.resize(4 + 8 * 8 - 3);
             r.dir.write("lalpha.ndf", b);
         },
         AlphaError, false},
        {"lalpha count far beyond the file",
         [](Rig& r) { r.dir.write("lalpha.ndf", NdfWriter().integer(1201).integer(32767).name("ONLY").bytes()); }, AlphaError, false},
        {"fixed alpha cut short", [](Rig& r) {
             // With lalpha.ndf gone the reader falls back to Alpha.ndf, as
             // variableNameFileWinsOverFixed shows; dropping one byte makes that fixed file short.
             r.dir.remove("lalpha.ndf");
             Bytes b = FixedAlphaFile();
             b.pop_back();
             r.dir.write("Alpha.ndf", b);
         }, AlphaError, false},
        {"no crosspoint file", [](Rig& r) { r.dir.remove("lxptmap.ndf"); }, MapError, false},
        {"lxptmap record count 66", [](Rig& r) { r.dir.write("lxptmap.ndf", LxptmapFile(1, {{1}, std::vector<int>(66, 2)})); }, MapError, false},
        {"lxptmap record count negative",
         [](Rig& r) { r.dir.write("lxptmap.ndf", NdfWriter().byte(1).integer(1).integer(-1).bytes()); }, MapError, false},
        {"lxptmap no records", [](Rig& r) { r.dir.write("lxptmap.ndf", LxptmapFile(1, {})); }, MapError, false},
        {"lxptmap more records than bytes",
         [](Rig& r) { r.dir.write("lxptmap.ndf", NdfWriter().byte(1).integer(30000).integer(0).bytes()); }, MapError, false},
        {"lxptmap record cut short",
         [](Rig& r) { r.dir.write("lxptmap.ndf", NdfWriter().byte(1).integer(1).integer(3).integer(1).bytes()); }, MapError, false},
        {"fixed map with fewer than 256 destinations", [](Rig& r) {
             // The reader falls back to Xptmap.ndf while lalpha.ndf still names only four
             // destinations. This row expects that to fail as a map error, whereas
             // routesNoEntryStandsFor reads the same fixed map successfully with 300 destinations.
             r.dir.remove("lxptmap.ndf");
             r.dir.write("Xptmap.ndf", FixedXptmapFile(1, {}));
         }, MapError, false},
        {"no inhibit file", [](Rig& r) { r.dir.remove("linhbt.ndf"); }, InhibitError, true},
        {"linhbt cells cut short", [](Rig& r) { r.dir.write("linhbt.ndf", LinhbtFile(4, 8, std::string(31, '0'))); }, InhibitError, true},
        {"linhbt claims 32767 x 32767 in 10 bytes",
         [](Rig& r) { r.dir.write("linhbt.ndf", LinhbtFile(32767, 32767, "010001")); }, InhibitError, true},
        {"linhbt negative count", [](Rig& r) { r.dir.write("linhbt.ndf", LinhbtFile(-2, 3, "010001")); }, InhibitError, true},
        {"source number outside the sources", [=](Rig& r) {
             auto sources = sources8;
             // Eight sources give the numbers 0..7, so 8 lies outside them. The read fails only at
             // the inhibit stage, with InhibitError.
             sources[5].number = 8;
             r.dir.write("lalpha.ndf", LalphaFile(1201, sources, dests4));
         }, InhibitError, true},
        {"no map record for the controlled destination", [](Rig& r) {
             // The map has records only for destinations 0 and 1, so controlling destination 3
             // leaves it without a record. This row expects that to be reported as an inhibit
             // error.
             r.s.OutputChannel = 3;
             r.dir.write("lxptmap.ndf", LxptmapFile(1, {{1}, {2}}));
         }, InhibitError, true},
        {"no status file", [](Rig& r) { r.dir.remove("Status.ndf"); }, StatusError, false},
        {"empty status file", [](Rig& r) { r.dir.write("Status.ndf", {}); }, StatusError, false},
    };
    return table;
}

}  // namespace

class TestNetworkFiles : public QObject {
    Q_OBJECT
private slots:
    void readsVariableFormats() {
        Rig r;
        r.dir.writeSmallSwitcher();
        // Counter 7, then one record per destination: one source for destination 0, k = 0 for
        // destination 1, three sources for destination 2, one for destination 3.
        r.dir.write("lxptmap.ndf", LxptmapFile(7, {{1}, {}, {3, 5, 6}, {4}}));
        r.dir.write("linhbt.ndf", LinhbtFile(4, 8, "00000000" "00000000" "01020000" "00000000"));
        r.s.OutputChannel = 2;

        QVERIFY(ReadServerFiles(r.panel));

        const PanelState& s = r.s;
        QVERIFY(r.v.messages.empty());
        QCOMPARE(s.SwitcherType, std::int16_t(1201));
        QCOMPARE(s.NumSources, 8);
        QCOMPARE(s.NumDestinations, 4);
        QCOMPARE(s.SourceList.size(), std::size_t(8));
        QCOMPARE(s.SourceList[0], name8("CAM 4"));
        QCOMPARE(s.SourceListNumbers[0], std::int16_t(3));
        // SourcePosition maps a source number to its list position: source 3 is listed first (0)
        // and source 0 second (1).
        QCOMPARE(s.SourcePosition[3], std::int16_t(0));
        QCOMPARE(s.SourcePosition[0], std::int16_t(1));
        QCOMPARE(s.SourceAlphas.size(), std::size_t(8));
        QCOMPARE(s.SourceAlphas[3], name8("CAM 4"));
        QCOMPARE(s.DestList[2], name8("OUT 2"));
        QCOMPARE(s.XptMapCounter, std::uint8_t(7));

        // k = 0 routes the last source; k = 3 fills entries 0..2
        QCOMPARE(s.Crosspoints.size(), std::size_t(4));
        QCOMPARE(s.Crosspoints[1].SourceCount, std::uint8_t(0));
        QCOMPARE(s.Crosspoints[1].Sources[0], std::int16_t(7));
        QCOMPARE(s.Crosspoints[2].SourceCount, std::uint8_t(3));
        // A record's sources are stored in file order: {3, 5, 6} gives 3 first and 6 at index 2.
        QCOMPARE(s.Crosspoints[2].Sources[0], std::int16_t(3));
        QCOMPARE(s.Crosspoints[2].Sources[2], std::int16_t(6));

        QCOMPARE(s.InhibitMap.at(2, 1), std::int16_t(1));
        QCOMPARE(s.InhibitMap.at(2, 3), std::int16_t(0));  // a 2 does not inhibit

        // destination 2 is fed from source 3, listed first
        QCOMPARE(s.DestIndex, 2);
        QCOMPARE(s.CurrentIndex, 0);
        QCOMPARE(PresetPosition(s), 0);
        QCOMPARE(r.v.input, name8("CAM 4"));
        QCOMPARE(r.v.inputColor, 12);
        QCOMPARE(r.v.preset, name8("CAM 4"));
        QCOMPARE(r.v.presetColor, 7);
        // Eight list entries, so the highest selector index is 7.
        QCOMPARE(r.v.selMax, 7);
        QCOMPARE(r.v.status[1], std::string("Serial Link (OK) "));
        QCOMPARE(r.v.status[2], "Destination Controlled (" + name8("OUT 2") + ") ");
        // The third status line shows the server directory itself.
        QCOMPARE(r.v.status[3], r.dir.path());
        QVERIFY(!s.AlphaFileTime.empty() && !s.InhibitFileTime.empty() && !s.StatusFileTime.empty());
        QCOMPARE(s.StatusByte, std::uint8_t(1));
        QCOMPARE(s.SwitcherLinkOk, True);
    }

    void readsFixedFormats() {
        Rig r;
        // One source per destination for all 256 fixed records; only destination 5 differs, routed
        // from source 200.
        std::vector<int> routed(256, 0);
        routed[5] = 200;
        r.dir.write("Alpha.ndf", FixedAlphaFile());
        r.dir.write("Xptmap.ndf", FixedXptmapFile(9, routed));
        r.dir.write("Inhbt.ndf", FixedInhbtFile({{5, 17}, {255, 255}}));
        r.dir.write("Status.ndf", StatusFile(0));
        r.s.OutputChannel = 5;

        QVERIFY(ReadServerFiles(r.panel));

        const PanelState& s = r.s;
        QCOMPARE(s.SwitcherType, std::int16_t(1201));
        QCOMPARE(s.NumSources, 256);
        QCOMPARE(s.NumDestinations, 256);
        QCOMPARE(s.SourceList[200], name8("S200"));
        QCOMPARE(s.XptMapCounter, std::uint8_t(9));
        QCOMPARE(s.Crosspoints.size(), std::size_t(256));
        QCOMPARE(s.Crosspoints[5].Sources[0], std::int16_t(200));
        // A fixed map gives every record a SourceCount of 0, even those whose Sources[0] names a
        // routed source.
        for (const OutputRec& rec : s.Crosspoints) QCOMPARE(rec.SourceCount, std::uint8_t(0));
        QCOMPARE(s.InhibitMap.at(5, 17), std::int16_t(1));
        QCOMPARE(s.InhibitMap.at(255, 255), std::int16_t(1));
        QCOMPARE(s.InhibitMap.at(17, 5), std::int16_t(0));
        QCOMPARE(r.v.selMax, 255);
        QCOMPARE(r.v.input, name8("S200"));
        QCOMPARE(r.v.status[1], std::string("Serial Link (NC) "));
    }

    // With both name files present, lalpha.ndf is read (8 sources). Once it is removed, Alpha.ndf
    // supplies 256 names and sets SwitcherType back to 1201, overriding the 1301 set beforehand.
    void variableNameFileWinsOverFixed() {
        Rig r;
        r.dir.writeSmallSwitcher();
        r.dir.write("Alpha.ndf", FixedAlphaFile());
        QVERIFY(ReadAlphaFile(r.panel));
        QCOMPARE(r.s.NumSources, 8);

        r.dir.remove("lalpha.ndf");
        r.s.SwitcherType = 1301;
        QVERIFY(ReadAlphaFile(r.panel));
        QCOMPARE(r.s.NumSources, 256);
        QCOMPARE(r.s.SwitcherType, std::int16_t(1201));
        QCOMPARE(r.s.SourceList.size(), std::size_t(256));
        // The drawing is called directly so selMax is checked against the 256 names just read.
        DrawMainWindow(r.panel);
        QCOMPARE(r.v.selMax, 255);
    }

    void offEntryForSwitcherType1301() {
        Rig r;
        r.dir.writeSmallSwitcher(1301);
        r.dir.write("lxptmap.ndf", LxptmapFile(1, {{}, {2}, {3}, {4}}));

        QVERIFY(ReadServerFiles(r.panel));

        // Eight sources plus the appended "- OFF -" entry give nine. That entry carries number 8
        // and sits at position 8.
        QCOMPARE(r.s.NumSources, 9);
        QCOMPARE(r.s.SourceList[8], std::string("- OFF -"));
        QCOMPARE(r.s.SourceListNumbers[8], std::int16_t(8));
        QCOMPARE(r.s.SourcePosition.size(), std::size_t(9));
        QCOMPARE(r.s.SourcePosition[8], std::int16_t(8));
        QCOMPARE(r.v.selMax, 8);
        // nothing routed to destination 0: the OFF entry is its source
        QCOMPARE(r.s.Crosspoints[0].Sources[0], std::int16_t(8));
        QCOMPARE(r.v.input, std::string("- OFF -"));
    }

    // Nothing routed is an entry only where the list ends with "- OFF -";
    // elsewhere, and for a destination the fixed map has no record of, the
    // Source window says the route is not known, and the preset stays on an
    // offered entry instead of moving onto a real source the map never named.
    void routesNoEntryStandsFor_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("fixedMap");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("dimmed");
        QTest::newRow("1201, k = 0: not the last source") << 1201 << false << "No source" << true;
        QTest::newRow("1301, k = 0: the OFF entry") << 1301 << false << "- OFF -" << false;
        // The fixed map holds no record for destination 300, so the Source window shows an empty,
        // dimmed name.
        QTest::newRow("fixed map, destination 300 of 300") << 1201 << true << "" << true;
    }
    void routesNoEntryStandsFor() {
        QFETCH(int, type);
        QFETCH(bool, fixedMap);
        QFETCH(QString, shown);
        QFETCH(bool, dimmed);
        Rig r;
        r.dir.writeSmallSwitcher(type);
        if (fixedMap) {
            // 300 destinations, more than the fixed map's 256 records. OutputChannel 299 is the
            // last of them and lies beyond those records.
            r.dir.write("lalpha.ndf", LalphaFile(type, NumberedChannels("S", 8), NumberedChannels("D", 300)));
            r.dir.remove("lxptmap.ndf");
            r.dir.write("Xptmap.ndf", FixedXptmapFile(1, {}));
            r.s.OutputChannel = 299;
        } else {
            r.dir.write("lxptmap.ndf", LxptmapFile(1, {{}, {2}, {3}, {4}}));
        }

        QVERIFY(ReadServerFiles(r.panel));

        QCOMPARE(QString::fromStdString(r.v.input), shown);
        QCOMPARE(r.v.inputDimmed, dimmed);
        if (dimmed) {
            QCOMPARE(r.v.preset, r.s.SourceList[0]);  // the first offered entry, not a guess
            // Source 7 is the last real source, which k = 0 would point at; the preset must not
            // land on it.
            QVERIFY(r.s.Preset.source != 7);
        }
    }

    void otherSwitcherTypesHaveNoOffEntry() {
        Rig r;
        r.dir.writeSmallSwitcher(1201);
        QVERIFY(ReadServerFiles(r.panel));
        QCOMPARE(r.s.NumSources, 8);
        // With type 1201 the list still ends with source 7, BARS, and no OFF entry is appended.
        QCOMPARE(r.s.SourceList.back(), name8("BARS"));
    }

    void linhbtTwoByThree() {
        Rig r;
        r.dir.writeSmallSwitcher();
        // Two rows of three cells: 010 and 001.
        r.dir.write("linhbt.ndf", LinhbtFile(2, 3, "010001"));
        QVERIFY(ReadServerFiles(r.panel));
        const InhibitTable& map = r.s.InhibitMap;
        // The table is one larger each way than the file's counts: 2 x 3 in the file gives 3 rows
        // and 4 columns, the extra row and column zero. The two 1s land at (0, 1) and (1, 2).
        QCOMPARE(map.rows(), 3);
        QCOMPARE(map.cols(), 4);
        for (int d = 0; d < 3; ++d)
            for (int c = 0; c < 4; ++c) {
                const bool inhibited = (d == 0 && c == 1) || (d == 1 && c == 2);
                QCOMPARE(map.at(d, c), std::int16_t(inhibited ? 1 : 0));
            }
    }

    void linhbtCellCharacters() {
        Rig r;
        r.dir.writeSmallSwitcher();
        // Five cells, one each of 1, 9, a lower-case letter, an upper-case letter and a space.
        r.dir.write("linhbt.ndf", LinhbtFile(1, 5, "19xA "));
        QVERIFY(ReadServerFiles(r.panel));
        QCOMPARE(r.s.InhibitMap.at(0, 0), std::int16_t(1));
        QCOMPARE(r.s.InhibitMap.at(0, 1), std::int16_t(0));  // only 1 inhibits
        QCOMPARE(r.s.InhibitMap.at(0, 2), std::int16_t(0));
        QCOMPARE(r.s.InhibitMap.at(0, 3), std::int16_t(0));
        QCOMPARE(r.s.InhibitMap.at(0, 4), std::int16_t(0));
    }

    // Only the cells holding 1 hide a source from the selector; the row
    // of the controlled destination mixes every kind of cell character.
    void selectorSkipsExactlyTheInhibitedCells() {
        Rig r;
        r.dir.writeSmallSwitcher();  // list order of the source numbers: 3,0,1,2,4,5,6,7
        // Row 2, 1021x191, holds 1 in columns 0, 3, 5 and 7. The offered sources are therefore 1,
        // 2, 4 and 6.
        r.dir.write("linhbt.ndf", LinhbtFile(4, 8, "11111111" "11111111" "1021x191" "11111111"));
        r.s.OutputChannel = 2;
        // Every source is flagged for display, so only the inhibit row can hide one.
        r.s.DisplayListFlags = "11111111";
        QVERIFY(ReadServerFiles(r.panel));
        QCOMPARE(OfferedSourceNumbers(r.panel, r.v), (std::set<int>{1, 2, 4, 6}));
    }

    void failures_data() {
        QTest::addColumn<int>("fault");
        // Each row carries only its index into faults(); failures() looks the fault up again by
        // that index.
        for (std::size_t i = 0; i < faults().size(); ++i) QTest::newRow(faults()[i].row) << static_cast<int>(i);
    }
    void failures() {
        QFETCH(int, fault);
        const Fault& f = faults().at(static_cast<std::size_t>(fault));
        Rig r;
        r.dir.writeSmallSwitcher();
        // Starting from True lets linkAfter tell a read that clears the link from one that keeps
        // it.
        r.s.SwitcherLinkOk = True;
        f.apply(r);

        // Each fault must fail the whole read and produce exactly one critical message titled
        // "Error Reading File".
        QVERIFY(!ReadServerFiles(r.panel));

        QCOMPARE(r.v.messages.size(), std::size_t(1));
        QCOMPARE(r.v.messages[0].text, f.message);
        QCOMPARE(r.v.messages[0].title, std::string("Error Reading File"));
        QVERIFY(r.v.messages[0].icon == MsgIcon::Critical);
        QCOMPARE(r.s.SwitcherLinkOk, f.linkAfter ? True : False);
    }

    void failedMapKeepsNamesAlreadyRead() {
        Rig r;
        r.dir.writeSmallSwitcher();
        r.dir.remove("lxptmap.ndf");
        // The map is read after the names, so its failure leaves the eight names already in place.
        QVERIFY(!ReadServerFiles(r.panel));
        QCOMPARE(r.s.NumSources, 8);
        QCOMPARE(r.s.SourceList[1], name8("CAM 1"));
    }

    // A read that fails after the names leaves the new names in effect: the
    // display list reaches every one of them and the preset stays an entry
    // the selector offers (a display list saved for fewer sources, or a
    // preset on a source it hides, would otherwise leave the preset beyond
    // the selector's reach).
    void failedReadAfterTheNamesKeepsThePresetOffered_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("presetBefore");
        QTest::addColumn<int>("presetAfter");
        // List order of the small switcher: 3,0,1,2,4,5,6,7 (BARS is 7);
        // destination 0 is routed from source 1.
        QTest::newRow("map unreadable, list saved for 4 sources") << "lxptmap.ndf" << "1111" << 7 << 7;
        QTest::newRow("inhibits unreadable, list saved for 4 sources") << "linhbt.ndf" << "1111" << 7 << 7;
        // Status is read after the map, so destination 0 was displayed and the preset moved to its
        // routed source, 1.
        QTest::newRow("status unreadable: the destination was displayed") << "Status.ndf" << "1111" << 7 << 1;
        // No map was ever read: no routed source to go to, the first offered entry.
        QTest::newRow("map unreadable, preset on a hidden source") << "lxptmap.ndf" << "11111110" << 7 << 3;
    }
    void failedReadAfterTheNamesKeepsThePresetOffered() {
        QFETCH(QString, missing);
        QFETCH(QString, flags);
        QFETCH(int, presetBefore);
        QFETCH(int, presetAfter);
        Rig r;
        r.dir.writeSmallSwitcher();
        r.dir.remove(missing.toStdString());
        r.s.DisplayListFlags = flags.toStdString();
        // Source 7 is BARS, the last entry. The four-flag display list saved beforehand does not
        // reach it.
        r.s.Preset.source = presetBefore;

        QVERIFY(!ReadServerFiles(r.panel));

        QCOMPARE(r.s.NumSources, 8);
        // The display list is extended to cover all eight new names.
        QVERIFY(r.s.DisplayListFlags.size() >= 8);
        QCOMPARE(r.s.Preset.source, presetAfter);
        // Whatever the preset moved to, its list position must be one the selector offers.
        QVERIFY(IsOffered(r.s, PresetSourcePosition(r.s)));
    }

    void alphaFileAloneShowsNoMessage() {
        Rig r;
        // The alpha read alone shows no message, both with no file and with a header that claims
        // four sources but carries no names; only the full read reports errors.
        QVERIFY(!ReadAlphaFile(r.panel));
        r.dir.write("lalpha.ndf", NdfWriter().integer(1201).integer(4).bytes());
        QVERIFY(!ReadAlphaFile(r.panel));
        QVERIFY(r.v.messages.empty());
    }

    void emptyServerPathFailsQuietly() {
        Rig r;
        r.dir.writeSmallSwitcher();
        // With no server path the read fails quietly and clears the link flag.
        r.s.ServerPath.clear();
        QVERIFY(!ReadServerFiles(r.panel));
        QVERIFY(r.v.messages.empty());
        QCOMPARE(r.s.SwitcherLinkOk, False);
    }

    void statusByteOtherThanZeroOrOne() {
        Rig r;
        r.dir.writeSmallSwitcher();
        r.dir.write("Status.ndf", StatusFile(2));
        // LinkShown is primed as OK. A status byte of 2 then leaves that report on the first
        // status line while StatusByte keeps the raw 2.
        r.s.LinkShown = LinkReport::Ok;
        QVERIFY(ReadServerFiles(r.panel));
        QCOMPARE(r.v.status[1], std::string("Serial Link (OK) "));
        QCOMPARE(r.s.StatusByte, std::uint8_t(2));
        QCOMPARE(r.s.SwitcherLinkOk, True);
    }

    void outputChannelBeyondDestinations_data() {
        QTest::addColumn<bool>("setupOpen");
        QTest::addColumn<bool>("loginOk");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("events");
        // Login accepted: the message, then login, then setup opened at its initial page, and the
        // read succeeds.
        QTest::newRow("login accepted") << false << true << true
                                        << QStringList{"message:Channel Error", "login:", "setup:Initial"};
        // Login refused: the message and login run, setup never opens, and the read fails.
        QTest::newRow("login refused") << false << false << false << QStringList{"message:Channel Error", "login:"};
        // With setup already open, no message or dialog is shown.
        QTest::newRow("setup open: no message") << true << true << true << QStringList{};
    }
    void outputChannelBeyondDestinations() {
        QFETCH(bool, setupOpen);
        QFETCH(bool, loginOk);
        QFETCH(bool, result);
        QFETCH(QStringList, events);
        Rig r;
        r.dir.write("Alpha.ndf", FixedAlphaFile());
        // Fixed files give 256 destinations; only destination 0 gets a routed source, 42.
        r.dir.write("Xptmap.ndf", FixedXptmapFile(1, {42}));
        r.dir.write("Inhbt.ndf", FixedInhbtFile({}));
        r.dir.write("Status.ndf", StatusFile(1));
        // Channel 300 is beyond the 256 destinations. The message numbers channels from 1, hence
        // "Ch. 301".
        r.s.OutputChannel = 300;
        r.s.SetupOpen = toVb(setupOpen);
        r.s.LoginOk = toVb(loginOk);

        QCOMPARE(ReadServerFiles(r.panel), result);

        QStringList seen;
        for (const auto& e : r.v.events) seen << QString::fromStdString(e);
        QCOMPARE(seen, events);
        // No destination is controlled (nor put in its place), and the
        // configured one stays for the configuration file.
        QCOMPARE(r.s.OutputChannel, 300);
        QVERIFY(r.s.NoControlledDestination);
        if (!setupOpen)
            QCOMPARE(r.v.messages.at(0).text,
                     std::string("Ch. 301 is an invalid Output Channel.\rPlease select a new output channel"));
        if (result) {
            QCOMPARE(r.v.input, std::string());
            // With no controlled destination the Source window is empty and the preset falls on
            // S0, the first offered entry.
            QCOMPARE(r.v.preset, name8("S0"));
            QCOMPARE(r.v.status[2], texts::DestControlledNone);
        }
    }

    // The destination chosen in setup during the channel-error sequence is
    // the one the panel then controls.
    void channelChosenInSetupStands_data() {
        QTest::addColumn<int>("configured");
        QTest::addColumn<QString>("named");
        QTest::newRow("beyond the destinations") << 40 << "Ch. 41 ";
        QTest::newRow("destination not in use") << 1 << "Ch. 2 ";
    }
    void channelChosenInSetupStands() {
        QFETCH(int, configured);
        QFETCH(QString, named);
        Rig r;
        r.dir.writeSmallSwitcher();
        auto dests = NumberedChannels("OUT ", 4);
        // With configured = 1 the row still expects the channel-error message naming "Ch. 2", so
        // destination 1 is given this name.
        dests[1].name = "{{{{{{{{";
        r.dir.write("lalpha.ndf", LalphaFile(1201, NumberedChannels("IN ", 8), dests));
        r.s.OutputChannel = configured;
        // The setup callback controls destination 3 during the error sequence; the read must then
        // keep 3 rather than the configured channel.
        r.v.onSetup = [&](const std::string&) { ControlDestination(r.s, 3); };  // as setup's OK does

        QVERIFY(ReadServerFiles(r.panel));

        QCOMPARE(r.v.messages.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(r.v.messages[0].text).startsWith(named));
        QCOMPARE(r.s.OutputChannel, 3);
        QCOMPARE(r.s.DestIndex, 3);
        QCOMPARE(r.v.input, name8("IN 4"));
    }
};

QTEST_GUILESS_MAIN(TestNetworkFiles)
#include "tst_NetworkFiles.moc"
