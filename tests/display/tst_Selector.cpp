/*
 * Unit tests for the source selector: which list positions are offered, how up and down clicks
 * step and wrap past hidden entries, and what DisplayCurrentInput writes to the Source and Preset
 * windows. Each test builds a SelectorRig, whose FakeView calls StepSelector whenever the selector
 * changes, so a simulated click runs the same path as the main window. Data-driven tests pass a
 * Mutation, a function that alters PanelState, through QTest columns. Each test checks the
 * PanelState fields (Preset, SelectorBusy) and the texts, values and colours the fake view
 * received.
 */
#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "support/FakeView.h"
#include "support/PresetAt.h"

#include <QtTest>

#include <functional>

using namespace routelet;
using routelet::test::PlacePresetAt;
using routelet::test::FakeView;

using Mutation = std::function<void(PanelState&)>;
// Registers the std::function type so addColumn and QFETCH can carry a Mutation from a row to its
// test.
Q_DECLARE_METATYPE(Mutation)

namespace {

// A panel with `count` sources, all offered, and the selector wired to
// StepSelector as the main window wires it. List positions and source
// numbers differ (the list runs in reverse number order), so a mix-up of the
// two shows. Names are "S" + the list position.
struct SelectorRig {
    PanelState s;
    FakeView v;
    // Declared after s and v because members are initialised in declaration order and the panel is
    // built from both.
    Panel panel{s, v};

    explicit SelectorRig(int count) {
        InitPanelState(s);
        s.TcpIpMode = True;
        s.PendingRequests = 0;  // every table is in
        s.NumSources = count;
        s.SourceList.clear();
        s.SourceListNumbers.clear();
        s.SourcePositionTcp.assign(static_cast<std::size_t>(count), 0);
        s.SourcePosition.assign(static_cast<std::size_t>(count), 0);
        for (int k = 0; k < count; ++k) {
            // With count 4, position 0 holds number 3 and position 1 holds number 2; both position
            // tables are indexed by number and hold the position.
            const int number = count - 1 - k;
            s.SourceList.push_back("S" + std::to_string(k));
            s.SourceListNumbers.push_back(static_cast<std::int16_t>(number));
            s.SourcePositionTcp[static_cast<std::size_t>(number)] = static_cast<std::int16_t>(k);
            s.SourcePosition[static_cast<std::size_t>(number)] = static_cast<std::int16_t>(k);
        }
        // One row per destination, with a column for each source; set(0, n, value) below addresses
        // destination 0 and source number n.
        s.InhibitMap.resize(s.NumDestinations, count);
        // Every source number is flagged '1', so every entry is offered until a test changes a
        // flag.
        s.DisplayListFlags.assign(static_cast<std::size_t>(count), '1');
        // The selector's range ends at the last list position.
        v.selMax = count - 1;
        v.input = "S0";
        // The lambda keeps a pointer to this rig, so a rig has to stay where it was built and must
        // not be copied or moved.
        v.onSelectorChanged = [this] { StepSelector(panel); };
    }

    int numberAt(int position) const { return s.SourceListNumbers[static_cast<std::size_t>(position)]; }
    // Hides list position p through the display list (flag of its source number).
    void hide(int position) { s.DisplayListFlags[static_cast<std::size_t>(numberAt(position))] = '0'; }
    // Puts the preset at a list position in the state and mirrors it into the view, so the
    // selector value and preset text agree with the state before any click.
    void placePreset(int position) {
        PlacePresetAt(s, position);
        v.selValue = position;
        v.preset = "S" + std::to_string(position);
    }
    // The switcher's state backs the tables: nothing is dimmed for its sake.
    void confirmed() {
        // With the socket and switcher link up and nothing pending, any dimming a test sees comes
        // from the case itself.
        s.SocketConnected = True;
        s.SwitcherLinkOk = True;
        s.PendingRequests = 0;
    }
    // Routes one source to the current output and marks the crosspoint as reported and the map as
    // read.
    void route(int sourceNumber) {
        OutputRec& r = s.Crosspoints[static_cast<std::size_t>(s.OutputChannel)];
        r.Sources[0] = static_cast<std::int16_t>(sourceNumber);
        r.SourceCount = 1;
        r.Reported = true;
        s.CrosspointMapRead = true;  // as a map read in File Mode
    }
    // Applies 'u' and 'd' in order; any other character is ignored.
    void clicks(const QString& keys) {
        for (QChar c : keys) {
            if (c == 'u') v.clickUp();
            if (c == 'd') v.clickDown();
        }
    }
};

}  // namespace

class TestSelector : public QObject {
    Q_OBJECT
private slots:
    // --- the three offering rules ---
    void offering_data() {
        QTest::addColumn<Mutation>("change");
        QTest::addColumn<bool>("offered");
        // Position 1 holds source number 2 in the rig below.
        auto name = [](const char* n) { return Mutation([n](PanelState& s) { s.SourceList[1] = n; }); };
        // Sets the inhibit value for destination 0 and source number 2, the number at position 1.
        auto inhibit = [](int value) { return Mutation([value](PanelState& s) { s.InhibitMap.set(0, 2, static_cast<std::int16_t>(value)); }); };
        QTest::newRow("plain entry") << Mutation([](PanelState&) {}) << true;
        QTest::newRow("empty name is offered") << name("") << true;
        // Only a '{' at the start of a name hides the entry; the next row shows that one later in
        // the name does not.
        QTest::newRow("name starting with { is a channel not in use") << name("{{{{{{{{") << false;
        QTest::newRow("{ later in the name does not matter") << name("Cam{1") << true;
        QTest::newRow("inhibit 1 hidden") << inhibit(1) << false;
        QTest::newRow("inhibit 2 is not an inhibit") << inhibit(2) << true;
        QTest::newRow("inhibit -1 is not an inhibit") << inhibit(-1) << true;
        QTest::newRow("inhibit 1 offered with HideInhibits off")
            << Mutation([](PanelState& s) { s.InhibitMap.set(0, 2, 1); s.HideInhibits = False; }) << true;
        // The row expects only the value True to turn hiding on; 1 counts as off.
        QTest::newRow("HideInhibits holding 1 is not true")
            << Mutation([](PanelState& s) { s.InhibitMap.set(0, 2, 1); s.HideInhibits = 1; }) << true;
        QTest::newRow("inhibit for another destination")
            << Mutation([](PanelState& s) { s.InhibitMap.set(0, 2, 1); s.OutputChannel = 1; }) << true;
        // "1011" has '1' at index 2 and '0' at index 1. Position 1 holds number 2, so it stays
        // offered; a lookup by position would have hidden it.
        QTest::newRow("display flag read by source number, not position")
            << Mutation([](PanelState& s) { s.DisplayListFlags = "1011"; }) << true;
        // "1101" has '0' at index 2, the number held at position 1, so the entry is hidden.
        QTest::newRow("display flag 0 for its number") << Mutation([](PanelState& s) { s.DisplayListFlags = "1101"; }) << false;
        QTest::newRow("display flag other than 1") << Mutation([](PanelState& s) { s.DisplayListFlags = "11Y1"; }) << false;
        // A flag string of length 2 does not reach index 2, and a missing flag hides the entry.
        QTest::newRow("display list ends before the number") << Mutation([](PanelState& s) { s.DisplayListFlags = "11"; }) << false;
        QTest::newRow("empty display list") << Mutation([](PanelState& s) { s.DisplayListFlags.clear(); }) << false;
        QTest::newRow("negative source number") << Mutation([](PanelState& s) { s.SourceListNumbers[1] = -1; }) << false;
    }
    void offering() {
        QFETCH(Mutation, change);
        QFETCH(bool, offered);
        SelectorRig rig(4);
        // Guards the layout that every row depends on: position 1 must hold number 2.
        QCOMPARE(rig.numberAt(1), 2);
        change(rig.s);
        QCOMPARE(IsOffered(rig.s, 1), offered);
    }

    void positionsOutsideTheListAreNotOffered() {
        SelectorRig rig(4);
        QVERIFY(!IsOffered(rig.s, -1));
        QVERIFY(!IsOffered(rig.s, 4));
        // Names remain for four positions but numbers only for two, so position 3 has no number
        // and is not offered.
        rig.s.SourceListNumbers.resize(2);  // numbers shorter than names
        QVERIFY(!IsOffered(rig.s, 3));
    }

    // --- stepping ---
    void stepping_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("hidden");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<int>("shown");
        // Each row gives the list size, the hidden positions, the start position, the click keys
        // and the position expected afterwards.
        QTest::newRow("up") << 6 << QList<int>{} << 2 << "u" << 3;
        QTest::newRow("up from the last wraps to 0") << 6 << QList<int>{} << 5 << "u" << 0;
        QTest::newRow("down from 0 wraps to the last") << 6 << QList<int>{} << 0 << "d" << 5;
        QTest::newRow("3 and 4 hidden: up from 2 shows 5") << 8 << QList<int>{3, 4} << 2 << "u" << 5;
        QTest::newRow("3 and 4 hidden: down from 5 shows 2") << 8 << QList<int>{3, 4} << 5 << "d" << 2;
        // Down from 1 skips hidden 0, wraps to hidden 5 and lands on 4.
        QTest::newRow("0 hidden, down from 1 scans down from the last") << 6 << QList<int>{0, 5} << 1 << "d" << 4;
        QTest::newRow("last hidden, up wraps to 0") << 6 << QList<int>{5} << 4 << "u" << 0;
        QTest::newRow("both ends hidden, up wraps past both") << 6 << QList<int>{0, 5} << 4 << "u" << 1;
        QTest::newRow("both ends hidden, down wraps past both") << 6 << QList<int>{0, 5} << 1 << "d" << 4;
        // From 0 with 1, 2 and 4 hidden, the first up lands on 3 and the second on 5.
        QTest::newRow("several clicks keep skipping") << 8 << QList<int>{1, 2, 4} << 0 << "uu" << 5;
        // Only position 2 is offered, so one up click runs the whole list and comes back to 2.
        QTest::newRow("only one offered: a full turn comes back to it") << 5 << QList<int>{0, 1, 3, 4} << 2 << "u" << 2;
    }
    void stepping() {
        QFETCH(int, count);
        QFETCH(QList<int>, hidden);
        QFETCH(int, start);
        QFETCH(QString, clicks);
        QFETCH(int, shown);
        SelectorRig rig(count);
        for (int p : hidden) rig.hide(p);
        rig.placePreset(start);
        rig.clicks(clicks);
        // The state, the selector value, the preset text and its light grey colour must all agree,
        // and SelectorBusy must be cleared after stepping.
        QCOMPARE(PresetPosition(rig.s), shown);
        QCOMPARE(rig.v.selValue, shown);
        QCOMPARE(rig.v.preset, "S" + std::to_string(shown));
        QCOMPARE(rig.v.presetColor, int(PaletteLightGrey));
        QCOMPARE(rig.s.SelectorBusy, False);
    }

    // Two entries with one source number: each stays reachable by stepping,
    // each shows its own name, and the number stays the entry's.
    void entriesSharingANumberAreEachReached_data() {
        QTest::addColumn<QString>("click");
        QTest::addColumn<QList<int>>("visited");
        // Positions 2 and 5 share source number 3, and every position still appears in order
        // before the list wraps back to 0.
        QTest::newRow("up") << "u" << QList<int>{1, 2, 3, 4, 5, 6, 7, 0};
        QTest::newRow("down") << "d" << QList<int>{7, 6, 5, 4, 3, 2, 1, 0};
    }
    void entriesSharingANumberAreEachReached() {
        QFETCH(QString, click);
        QFETCH(QList<int>, visited);
        const std::vector<std::string> names = {"A0", "A1", "CAM-A", "A3", "A4", "CAM-B", "A6", "A7"};
        const std::vector<std::int16_t> numbers = {0, 1, 3, 4, 5, 3, 6, 7};
        SelectorRig rig(8);
        rig.s.SourceList = names;
        rig.s.SourceListNumbers = numbers;
        // For the shared number, position 2 writes SourcePosition[3] = 2 and position 5 then
        // overwrites it with 5. A lookup by number would therefore always land on 5, but stepping
        // must still reach 2.
        for (std::size_t k = 0; k < names.size(); ++k) rig.s.SourcePosition[static_cast<std::size_t>(numbers[k])] = static_cast<std::int16_t>(k);
        rig.s.SourcePositionTcp = rig.s.SourcePosition;
        rig.placePreset(0);
        for (const int position : visited) {
            rig.clicks(click);
            QCOMPARE(rig.v.selValue, position);
            QCOMPARE(rig.v.preset, names[static_cast<std::size_t>(position)]);
            // The preset carries the number of the entry it stands on, which is 3 at both position
            // 2 and position 5.
            QCOMPARE(rig.s.Preset.source, int(numbers[static_cast<std::size_t>(position)]));
        }
    }

    void salvosSharingANumberAreEachReached() {
        SelectorRig rig(4);
        rig.s.SalvoMode = True;
        rig.s.NumSalvos = 3;
        rig.s.SalvoNames = {"NEWS", "OPEN", "SPORT"};
        // NEWS and SPORT share number 2, and OPEN has number 0.
        rig.s.SalvoListNumbers = {2, 0, 2};
        rig.s.SalvoPosition = {1, -1, 2};
        rig.s.Preset.salvo = NoEntry;
        // The preset starts on salvo position 0, NEWS; the window is drawn before the clicks
        // begin.
        SetPresetToSalvoPosition(rig.s, 0);
        DrawMainWindow(rig.panel);
        // Up clicks pass through OPEN, SPORT and NEWS and end on OPEN again, so both salvos with
        // number 2 are reached.
        for (const char* name : {"OPEN", "SPORT", "NEWS", "OPEN"}) {
            rig.v.clickUp();
            QCOMPARE(rig.v.preset, std::string(name));
        }
        QCOMPARE(rig.v.selValue, 1);
    }

    void displayListShorterThanTheSourcesHidesTheRest() {
        SelectorRig rig(6);
        // With 6 sources, positions 1 and 0 hold numbers 4 and 5, beyond the four flags. Down from
        // 2 skips 1 and 0 and wraps to 5, which holds number 0.
        rig.s.DisplayListFlags = "1111";  // numbers 4 and 5 sit at positions 1 and 0
        rig.placePreset(2);
        rig.v.clickDown();
        QCOMPARE(PresetPosition(rig.s), 5);
        QCOMPARE(rig.v.preset, std::string("S5"));
    }

    // Position 1 is hidden by its name and position 2 by an inhibit, while position 3 carries
    // inhibit value 2. Up from 0 therefore reaches 3, or reaches 2 once HideInhibits is off.
    void hiddenReasonsAllSkip() {
        SelectorRig rig(6);
        rig.s.SourceList[1] = "{unused";
        rig.s.InhibitMap.set(0, rig.numberAt(2), 1);
        rig.s.InhibitMap.set(0, rig.numberAt(3), 2);  // not an inhibit
        rig.placePreset(0);
        rig.v.clickUp();
        QCOMPARE(PresetPosition(rig.s), 3);

        rig.s.HideInhibits = False;
        rig.placePreset(0);
        rig.v.clickUp();
        QCOMPARE(PresetPosition(rig.s), 2);
    }

    // Every flag is '0', so a click runs one full turn, finds no offered entry and puts the
    // selector back where it was.
    void nothingOfferedStopsAfterOneTurn() {
        SelectorRig rig(5);
        rig.s.DisplayListFlags = "00000";
        rig.placePreset(2);
        rig.v.clickUp();
        // The click is undone: the preset stays where it was.
        QCOMPARE(PresetPosition(rig.s), 2);
        QCOMPARE(rig.v.selValue, 2);
        QCOMPARE(rig.v.preset, std::string("S2"));
        QCOMPARE(rig.s.SelectorBusy, False);
        rig.v.clickDown();
        QCOMPARE(PresetPosition(rig.s), 2);
    }

    // NumSources claims 9 while the tables hold 4. Up from 3 is expected to wrap to 0 instead of
    // entering positions 4 to 8, which the tables lack.
    void sourceCountBeyondTheListStops() {
        SelectorRig rig(4);
        rig.s.NumSources = 9;  // a count the tables do not cover
        rig.v.selMax = 8;
        rig.placePreset(3);
        rig.v.clickUp();
        QCOMPARE(PresetPosition(rig.s), 0);
        QCOMPARE(rig.v.preset, std::string("S0"));
    }

    // While NoSystem is set, the selector value moves but Preset.source keeps its number, so once
    // NoSystem is cleared the preset maps back to position 3.
    void noSystemFreezesThePreset() {
        SelectorRig rig(6);
        rig.placePreset(3);
        rig.s.NoSystem = true;
        rig.v.clickUp();
        QCOMPARE(rig.v.selValue, 4);
        // The preset keeps the source it names for when the tables return.
        QCOMPARE(rig.s.Preset.source, rig.numberAt(3));
        rig.s.NoSystem = false;
        QCOMPARE(PresetPosition(rig.s), 3);
    }

    // A click made while SelectorBusy is set does not move the preset, as when the program moves
    // the selector itself.
    void programMovesAreFenced() {
        SelectorRig rig(6);
        rig.placePreset(3);
        rig.s.SelectorBusy = True;
        rig.v.clickUp();
        QCOMPARE(PresetPosition(rig.s), 3);
        QCOMPARE(rig.v.preset, std::string("S3"));
    }

    void keyEntry_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // The key text is the selector value plus 2, zero-padded to three digits: 0 gives "Key
        // 002" and 254 gives "Key 256".
        QTest::newRow("lowest") << 0 << "Key 002";
        QTest::newRow("two digits") << 97 << "Key 099";
        QTest::newRow("three digits") << 98 << "Key 100";
        QTest::newRow("highest") << 254 << "Key 256";
    }
    void keyEntry() {
        QFETCH(int, value);
        QFETCH(QString, text);
        SelectorRig rig(6);
        rig.s.SalvoMode = True;
        rig.s.SalvoKeyEntry = True;
        rig.s.DisplayListFlags = "000000";  // no source rule applies to keys
        rig.v.selMax = 254;
        // Starts the selector at a value other than `value`, so the set below is a change.
        rig.v.selValue = value == 0 ? 1 : 0;
        rig.v.setSelectorValue(value);
        QCOMPARE(QString::fromStdString(rig.v.preset), text);
        QCOMPARE(PresetPosition(rig.s), value);
    }

    // --- showing the routed source ---
    void displayWithoutPresetTouchesOnlyTheSourceWindow() {
        SelectorRig rig(6);
        rig.placePreset(1);
        rig.route(rig.numberAt(4));
        DisplayCurrentInput(rig.panel, false);
        QCOMPARE(rig.v.input, std::string("S4"));
        QCOMPARE(rig.v.preset, std::string("S1"));
        QCOMPARE(PresetPosition(rig.s), 1);
        QCOMPARE(rig.v.selValue, 1);
        QCOMPARE(rig.v.selMax, 5);
        QCOMPARE(rig.s.SelectorBusy, False);
    }

    // With true, the preset and selector follow the routed source even though it is hidden, and
    // the range is reset from 254 to count − 1 = 5.
    void displayWithPresetMovesPresetAndSelector() {
        SelectorRig rig(6);
        rig.v.selMax = 254;  // left over from key entry
        rig.placePreset(1);
        rig.hide(4);  // the routed source is shown even when it is not offered
        rig.route(rig.numberAt(4));
        DisplayCurrentInput(rig.panel, true);
        QCOMPARE(rig.v.input, std::string("S4"));
        QCOMPARE(rig.v.preset, std::string("S4"));
        QCOMPARE(PresetPosition(rig.s), 4);
        QCOMPARE(rig.v.selValue, 4);
        QCOMPARE(rig.v.selMax, 5);
        QCOMPARE(rig.s.SelectorBusy, False);
    }

    // Where the preset goes after the tables changed: it stays while its
    // source is offered, else moves to the routed source if that is offered,
    // else to the first offered entry; a routed source it was placed on
    // earlier does not keep it once the tables hide that source.
    void presetAfterTablesChange_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("routed");
        QTest::addColumn<QList<int>>("hidden");
        QTest::addColumn<int>("expected");
        QTest::newRow("offered: stays") << 3 << 1 << QList<int>{2} << 3;
        QTest::newRow("hidden: onto the routed source") << 3 << 1 << QList<int>{3} << 1;
        QTest::newRow("hidden, routed hidden too: first offered") << 3 << 1 << QList<int>{0, 1, 3} << 2;
        // The preset sat on the routed position 1, which is now hidden, so it goes to the first
        // offered entry, position 0, and not back to 1.
        QTest::newRow("on the routed source, now hidden: first offered") << 1 << 1 << QList<int>{1} << 0;
    }
    void presetAfterTablesChange() {
        QFETCH(int, preset);
        QFETCH(int, routed);
        QFETCH(QList<int>, hidden);
        QFETCH(int, expected);
        SelectorRig rig(6);
        rig.placePreset(preset);
        rig.route(rig.numberAt(routed));
        for (int position : hidden) rig.hide(position);
        KeepPresetInTables(rig.s);
        QCOMPARE(PresetSourcePosition(rig.s), expected);
    }

    // Over TCP/IP the routed source is known once this connection's map is
    // in: a display before it keeps the preset to the tables instead of
    // placing it on what the map held before (or nothing at all).
    void displayBeforeTheMapKeepsThePresetToTheTables() {
        SelectorRig rig(6);
        rig.placePreset(2);
        rig.hide(2);
        rig.route(rig.numberAt(4));
        rig.s.PendingRequests = PendingXptMap;
        DisplayCurrentInput(rig.panel, true);
        QCOMPARE(PresetSourcePosition(rig.s), 0);  // the first offered, not the guess
        rig.s.PendingRequests = 0;
        DisplayCurrentInput(rig.panel, true);
        QCOMPARE(PresetSourcePosition(rig.s), 4);
    }

    void displayLookups_data() {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<Mutation>("change");
        QTest::addColumn<int>("routed");
        QTest::addColumn<QString>("shown");
        // Rig of 4: position k holds number 3 - k.
        const Mutation none = [](PanelState&) {};
        QTest::newRow("tcp: by the message's position map") << true << none << 2 << "S1";
        // Clearing SourcePositionTcp shows that a file-mode lookup does not use it.
        QTest::newRow("file: by SourcePosition") << false << Mutation([](PanelState& s) { s.SourcePositionTcp.clear(); }) << 2 << "S1";
        // Regression: the last source of a switcher without the OFF entry
        // sits wherever the name sort put it, not at its number.
        QTest::newRow("tcp: last real source without the OFF entry") << true << none << 3 << "S0";
        // With SourcePositionTcp too short to hold number 3, the entry at position 3, named "- OFF
        // -", is the one shown.
        QTest::newRow("tcp: OFF entry sits at its number")
            << true << Mutation([](PanelState& s) {
                   s.SwitcherType = SwitcherType1301;
                   s.SourcePositionTcp.resize(3);  // built before OFF was appended
                   s.SourceList[3] = "- OFF -";
               })
            << 3 << "- OFF -";
    }
    void displayLookups() {
        QFETCH(bool, tcp);
        QFETCH(Mutation, change);
        QFETCH(int, routed);
        QFETCH(QString, shown);
        SelectorRig rig(4);
        // Converts the test's bool into the state's own truth value.
        rig.s.TcpIpMode = toVb(tcp);
        change(rig.s);
        rig.route(routed);
        DisplayCurrentInput(rig.panel, true);
        QCOMPARE(QString::fromStdString(rig.v.input), shown);
        QCOMPARE(QString::fromStdString(rig.v.preset), shown);
    }

    // A crosspoint whose linked count equals its source count shows the linked destination
    // instead: DestPosition maps destination 7 to list entry 3, "VTR 2", drawn in red. The preset
    // stays where it was.
    void linkedDestinationShowsItsNameAndKeepsThePreset() {
        SelectorRig rig(6);
        rig.s.DestPosition.assign(256, 0);
        rig.s.DestPosition[7] = 3;
        rig.s.DestList[3] = "VTR 2";
        OutputRec& r = rig.s.Crosspoints[0];
        r.SourceCount = 2;
        r.LinkedCount = 2;
        r.LinkedDests[0] = 7;
        r.Reported = true;
        rig.placePreset(1);
        // Starting from -1 proves that the red colour was written by this call.
        rig.v.inputColor = -1;
        DisplayCurrentInput(rig.panel, true);
        QCOMPARE(rig.v.input, std::string("VTR 2"));
        QCOMPARE(rig.v.inputColor, int(PaletteRed));
        QCOMPARE(rig.v.preset, std::string("S1"));
        QCOMPARE(PresetPosition(rig.s), 1);
        QCOMPARE(rig.s.SelectorBusy, False);
    }

    // A routed source the tables do not have is never shown as the old
    // name: the window says it is not known, dimmed, and the preset stays.
    void displayOfSourcesTheTablesDoNotHave_data() {
        QTest::addColumn<Mutation>("change");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("dimmed");
        // Routed number 9999 is shown as "Ch. 10000", the number plus one, and dimmed.
        QTest::newRow("routed number beyond everything")
            << Mutation([](PanelState& s) { s.Crosspoints[0].Sources[0] = 9999; }) << "Ch. 10000" << true;
        // Routed number 1 is at position 2, and "S2" is still shown undimmed with every
        // SourcePosition entry zeroed.
        QTest::newRow("stale number-to-position map")
            << Mutation([](PanelState& s) { s.SourcePosition.assign(4, 0); }) << "S2" << false;
        // Regression: shown blank and undimmed, as if nothing were amiss.
        QTest::newRow("output beyond the crosspoints") << Mutation([](PanelState& s) { s.OutputChannel = 16384; }) << "" << true;
        QTest::newRow("linked destination unknown") << Mutation([](PanelState& s) {
            s.Crosspoints[0].LinkedCount = s.Crosspoints[0].SourceCount;
            s.Crosspoints[0].LinkedDests[0] = 500;
        }) << "" << true;
        // In salvo mode the Source window shows "Salvo Mode" undimmed.
        QTest::newRow("salvo mode owns the windows") << Mutation([](PanelState& s) { s.SalvoMode = True; }) << "Salvo Mode" << false;
    }
    void displayOfSourcesTheTablesDoNotHave() {
        QFETCH(Mutation, change);
        QFETCH(QString, shown);
        QFETCH(bool, dimmed);
        SelectorRig rig(4);
        // With the links confirmed, any dimming comes only from the row's change.
        rig.confirmed();
        rig.placePreset(0);
        // A leftover "before" would show if the window were not written.
        rig.v.input = "before";
        rig.route(1);
        change(rig.s);
        DisplayCurrentInput(rig.panel, false);
        QCOMPARE(QString::fromStdString(rig.v.input), shown);
        QCOMPARE(rig.v.inputDimmed, dimmed);
        // In salvo mode the preset window has its own text, so the preset check is skipped.
        if (isFalse(rig.s.SalvoMode)) QCOMPARE(rig.v.preset, std::string("S0"));
        QCOMPARE(rig.s.SelectorBusy, False);
    }

    // While NoSystem is set, both windows show the NoSystem text, and the preset keeps the number
    // of position 0 even though a route arrived.
    void displayDoesNothingWhileNoSystemShows() {
        SelectorRig rig(4);
        rig.placePreset(0);
        rig.s.NoSystem = true;
        rig.route(1);
        DisplayCurrentInput(rig.panel, true);
        QCOMPARE(rig.v.input, texts::NoSystem);
        QCOMPARE(rig.v.preset, texts::NoSystem);
        QCOMPARE(rig.s.Preset.source, rig.numberAt(0));
    }
};

// Runs without a GUI application; FakeView stands in for the window.
QTEST_GUILESS_MAIN(TestSelector)
#include "tst_Selector.moc"
