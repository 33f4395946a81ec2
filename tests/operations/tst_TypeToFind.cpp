// Reaching an entry by its name: which entries may become the preset, the
// name matching, and type-to-find on the selector, over the panel's logic
// alone (a recording view stands in for the main window).
#include "operations/NameMatch.h"
#include "operations/PresetChoices.h"
#include "operations/SalvoMode.h"
#include "display/Selector.h"
#include "operations/TypeToFind.h"
#include "support/FakeView.h"
#include "support/PresetAt.h"

#include <QtTest>

using namespace routelet;
using routelet::test::PlacePresetAt;
using routelet::test::FakeView;

namespace {

// A panel in crosspoint mode whose sources are `names`, all offered unless a
// test hides them, with the selector wired to StepSelector. List positions
// run in reverse source-number order, so a mix-up of the two shows.
struct FindRig {
    PanelState s;
    FakeView v;
    // The panel is built from s and v, so these two members must stay declared before it; members
    // are initialised in declaration order.
    Panel panel{s, v};
    TypeToFind search;

    explicit FindRig(const std::vector<std::string>& names) {
        InitPanelState(s);
        const int count = static_cast<int>(names.size());
        s.NumSources = count;
        s.SourceList = names;
        s.SourceListNumbers.clear();
        // For the eight Studio names, position 0 holds source 7 and position 7 holds source 0. A
        // test that indexes by position where a source number is needed then picks the wrong
        // entry.
        for (int p = 0; p < count; ++p) s.SourceListNumbers.push_back(static_cast<std::int16_t>(count - 1 - p));
        // The inhibit map is sized for every destination against each source, and starts with
        // nothing inhibited.
        s.InhibitMap.resize(s.NumDestinations, count);
        // The flags are indexed by source number, not list position, which is why
        // hideByDisplayList goes through numberAt.
        s.DisplayListFlags.assign(static_cast<std::size_t>(count), '1');
        // The selector's range is 0 to count - 1, one step per list position.
        v.selMax = count - 1;
        v.input = "routed";
        // Selector moves made by TypeToFind come back through StepSelector, as the main window's
        // would. The lambda captures this, so a rig must not be copied or moved.
        v.onSelectorChanged = [this] { StepSelector(panel); };
    }
    // Maps a list position to its source number. For Studio, position 1 (CAM 2) gives 8 - 1 - 1 =
    // 6.
    int numberAt(int position) const { return s.SourceListNumbers[static_cast<std::size_t>(position)]; }
    void hideByDisplayList(int position) { s.DisplayListFlags[static_cast<std::size_t>(numberAt(position))] = '0'; }
    // Only the current output channel's row is marked, so the entry is inhibited for that
    // destination alone.
    void inhibit(int position) { s.InhibitMap.set(s.OutputChannel, numberAt(position), 1); }
    void placePreset(int position) {
        // Both the panel state and the fake view are set, so the selector and the shown name agree
        // with the preset before any typing.
        PlacePresetAt(s, position);
        v.selValue = position;
        v.preset = s.SourceList[static_cast<std::size_t>(position)];
    }
    // Types each character of `keys` as one key press, `gapMs` apart.
    void type(const QString& keys, std::int64_t startMs = 10'000, std::int64_t gapMs = 100) {
        // Successive keys are stamped startMs, startMs + gapMs, and so on; the gap decides whether
        // a key continues the text or starts a new search.
        std::int64_t now = startMs;
        for (QChar c : keys) {
            // Each character goes in as its own one-character UTF-32 string, as a single key press
            // would.
            search.typed(panel, QString(c).toStdU32String(), now);
            now += gapMs;
        }
    }
};

// Names are single-byte: "\xC9" is a capital E with an acute accent.
const std::vector<std::string> Studio = {"CAM 1", "CAM 2", "{SPARE", "VTR 1", "cam 3", "  GFX", "VTR 2", "\xC9" "clair"};

// Keeps only the list positions, so expected results can be written as plain lists.
std::vector<int> positionsOf(const std::vector<PresetChoice>& choices) {
    std::vector<int> positions;
    for (const PresetChoice& c : choices) positions.push_back(c.position);
    return positions;
}

}  // namespace

class TestTypeToFind : public QObject {
    Q_OBJECT
private slots:
    // The choices follow the selector's own offering rule in crosspoint mode,
    // offer every salvo in salvo selection and nothing in key entry.
    void choicesFollowTheMode() {
        FindRig rig(Studio);
        rig.hideByDisplayList(1);
        rig.inhibit(3);
        // Position 1 is hidden and 3 inhibited. Position 2, "{SPARE", is never offered, so 1, 2
        // and 3 are missing.
        QCOMPARE(positionsOf(PresetChoices(rig.s)), (std::vector<int>{0, 4, 5, 6, 7}));
        // Index 1 of the choices is list position 4, not position 1.
        QCOMPARE(PresetChoices(rig.s)[1].name, std::string("cam 3"));

        rig.s.SalvoMode = True;
        rig.s.SalvoNames = {"ALL CAM", "VTR PLAY", "stale"};
        rig.s.SalvoListNumbers = {0, 1, 2};
        rig.s.NumSalvos = 2;  // the table may hold more names than salvos
        // Only the first NumSalvos entries count; the third name is ignored.
        QCOMPARE(positionsOf(PresetChoices(rig.s)), (std::vector<int>{0, 1}));
        QCOMPARE(PresetChoices(rig.s)[1].name, std::string("VTR PLAY"));

        rig.s.SalvoKeyEntry = True;
        QVERIFY(PresetChoices(rig.s).empty());
        // Key entry has no named choices at all, and its kind says so.
        QCOMPARE(PresetChoiceKindOf(rig.s), PresetChoiceKind::None);
    }

    // A choice taken earlier is refused once the tables or the mode changed.
    void staleChoicesAreRefused() {
        FindRig rig(Studio);
        // The choices are 0, 1, 3, ..., so index 2 is position 3.
        const PresetChoice vtr = PresetChoices(rig.s)[2];
        QCOMPARE(vtr.name, std::string("VTR 1"));
        QVERIFY(IsStillPresetChoice(rig.s, PresetChoiceKind::Sources, vtr));
        // The choice still carries its position, but the name there no longer matches, so it is
        // refused.
        rig.s.SourceList[3] = "VTR 9";  // a new name table
        QVERIFY(!IsStillPresetChoice(rig.s, PresetChoiceKind::Sources, vtr));
        rig.s.SourceList[3] = "VTR 1";
        rig.hideByDisplayList(3);
        QVERIFY(!IsStillPresetChoice(rig.s, PresetChoiceKind::Sources, vtr));
        rig.s.DisplayListFlags.assign(Studio.size(), '1');
        // Position 3 falls outside a list of two sources.
        rig.s.NumSources = 2;
        QVERIFY(!IsStillPresetChoice(rig.s, PresetChoiceKind::Sources, vtr));
        rig.s.NumSources = static_cast<int>(Studio.size());
        rig.s.SalvoMode = True;
        // Everything else is restored; only the mode differs from when the choice was taken.
        QVERIFY(!IsStillPresetChoice(rig.s, PresetChoiceKind::Sources, vtr));
    }

    void nameStartsWith_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same case") << "CAM 1" << "CAM" << true;
        QTest::newRow("other case") << "CAM 1" << "cam 1" << true;
        QTest::newRow("not at the start") << "CAM 1" << "AM" << false;
        QTest::newRow("longer than the name") << "CAM" << "CAM 1" << false;
        QTest::newRow("name's leading blanks ignored") << "  GFX" << "gf" << true;
        QTest::newRow("typed leading blanks ignored") << "GFX" << " g" << true;
        // The name is stored in Latin-1 and the prefix in UTF-32; accented capitals and small
        // letters still match.
        QTest::newRow("Latin-1 letters fold") << "Éclair" << "éC" << true;
        // These two differ by the same offset as a Latin-1 case pair but are not letters, so they
        // must not fold.
        QTest::newRow("multiplication sign is no capital") << QString::fromUtf8("\u00d7") << QString::fromUtf8("\u00f7") << false;
        QTest::newRow("beyond Latin-1 never matches") << "CAM" << QString::fromUtf8("\u0421") << false;
        QTest::newRow("empty prefix") << "CAM" << "" << true;
    }
    void nameStartsWith() {
        QFETCH(QString, name);
        QFETCH(QString, prefix);
        QFETCH(bool, matches);
        // Panel names are single-byte, hence the Latin-1 conversion of the name; the prefix goes
        // in as typed, in UTF-32.
        QCOMPARE(NameStartsWith(name.toLatin1().toStdString(), prefix.toStdU32String()), matches);
    }

    void filterKeepsListOrder() {
        const NameFilter filter({"CAM 1", "VTR 1", "cam 3", "\xC9" "clair", "GFX"});
        // Unlike NameStartsWith, the filter matches anywhere in the name: "am" sits inside "CAM 1"
        // and "cam 3".
        QCOMPARE(filter.matching(U"am"), (std::vector<int>{0, 2}));
        // The typed leading blank is kept here, so " 1" finds the two names ending in " 1".
        QCOMPARE(filter.matching(U" 1"), (std::vector<int>{0, 1}));
        QCOMPARE(filter.matching(U"ÉCL"), (std::vector<int>{3}));
        // An empty text keeps every name, still in list order.
        QCOMPARE(filter.matching(U""), (std::vector<int>{0, 1, 2, 3, 4}));
        QCOMPARE(filter.matching(U"\u0421"), (std::vector<int>{}));
        QCOMPARE(filter.matching(U"xyz"), (std::vector<int>{}));
    }

    // Preset after typing, crosspoint mode, Studio's names.
    void typing_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("expected");
        QTest::newRow("first letter: next match after the preset") << 0 << "v" << 100 << 3;
        QTest::newRow("fresh search skips the preset itself") << 0 << "c" << 100 << 1;
        // "c" from position 7 wraps to 0 ("Éclair" is no C name); "ca" and "cam" still match
        // there, so it stays.
        QTest::newRow("text grows: stays while it matches") << 7 << "cam" << 100 << 0;
        // "c" moves from 0 to 1, which keeps matching up to "cam ". "cam 3" no longer does, so the
        // search moves on to 4.
        QTest::newRow("text grows: moves on when the preset stops matching") << 0 << "cam 3" << 100 << 4;
        QTest::newRow("case and padding do not matter") << 0 << "Gf" << 100 << 5;
        // From 6, the only later position, 7, is no C name, so the search wraps to 0.
        QTest::newRow("wraps past the end") << 6 << "ca" << 100 << 0;
        QTest::newRow("repeated key steps through its matches") << 0 << "vv" << 100 << 6;
        // v goes to 3, then 6, then wraps back to 3.
        QTest::newRow("repeated key wraps") << 0 << "vvv" << 100 << 3;
        QTest::newRow("no match: nothing moves") << 0 << "x" << 100 << 0;
        QTest::newRow("blanks alone move nothing") << 0 << "  " << 100 << 0;
        QTest::newRow("blanks then a letter") << 0 << " g" << 100 << 5;
        // "v" reaches 3; "vx" matches nothing, and a failed search leaves the preset where it is.
        QTest::newRow("no match after a match: stays") << 0 << "vx" << 100 << 3;
        QTest::newRow("placeholder name never reached") << 0 << "{" << 100 << 0;
        // At a gap of 1000 ms "g" is a new search and reaches "  GFX"; at 999 ms the text becomes
        // "vg", which matches nothing.
        QTest::newRow("a pause of a second starts afresh") << 0 << "vg" << 1000 << 5;
        QTest::newRow("shorter pause continues the text") << 0 << "vg" << 999 << 3;
        QTest::newRow("Latin-1 name") << 0 << "é" << 100 << 7;
    }
    void typing() {
        QFETCH(int, start);
        QFETCH(QString, keys);
        QFETCH(int, gapMs);
        QFETCH(int, expected);
        FindRig rig(Studio);
        rig.placePreset(start);
        rig.type(keys, 10'000, gapMs);
        // The panel state, the selector and the shown name must all agree on the result.
        QCOMPARE(PresetPosition(rig.s), expected);
        QCOMPARE(rig.v.selValue, expected);
        QCOMPARE(rig.v.preset, Studio[static_cast<std::size_t>(expected)]);
    }

    void notOfferedSourcesAreNeverReached() {
        FindRig rig(Studio);
        rig.hideByDisplayList(1);  // CAM 2
        rig.inhibit(4);            // cam 3
        rig.placePreset(0);
        // CAM 2 is hidden and cam 3 inhibited, so the only offered C name is the preset itself.
        rig.type("c");
        QCOMPARE(PresetPosition(rig.s), 0);  // the only offered C name is the preset
        // This starts ten seconds after the last key, so it is a fresh search, not a continuation.
        rig.type("cam 2", 20'000);
        QCOMPARE(PresetPosition(rig.s), 0);
        rig.s.HideInhibits = False;  // inhibits offered again
        // Once inhibits are shown again, cam 3 at position 4 can be reached.
        rig.type("cam 3", 30'000);
        QCOMPARE(PresetPosition(rig.s), 4);
    }

    void nothingMovesWithoutSwitcherData() {
        FindRig rig(Studio);
        rig.placePreset(0);
        rig.s.NoSystem = true;
        rig.type("v");
        // The preset still holds the source at position 0, not a position number.
        QCOMPARE(rig.s.Preset.source, rig.numberAt(0));
        QCOMPARE(rig.v.selValue, 0);
    }

    void salvoSelectionSearchesSalvoNames() {
        FindRig rig(Studio);
        rig.s.TcpIpMode = True;
        rig.s.SalvoNames = {"ALL CAM", "VTR PLAY", "CAM WIDE"};
        rig.s.SalvoListNumbers = {0, 1, 2};
        rig.s.SalvoKeys = {0, 3, 0};
        rig.s.NumSalvos = 3;
        ToggleSalvoMode(rig.panel);
        // "ALL CAM" contains "ca" only inside its name, so the prefix search lands on "CAM WIDE".
        rig.type("ca");
        QCOMPARE(PresetPosition(rig.s), 2);
        QCOMPARE(rig.v.preset, std::string("CAM WIDE"));
        QCOMPARE(rig.s.SalvoSent, NoSalvoSent);  // a preset change, never an execute
    }

    void keyEntryTakesDigits_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one digit") << "4" << 100 << "Key 004";
        QTest::newRow("two digits") << "12" << 100 << "Key 012";
        // Keys run from 2 to 256, per the cases below. Larger numbers show as the largest key and
        // smaller ones as the smallest.
        QTest::newRow("capped at the largest key") << "999" << 100 << "Key 256";
        QTest::newRow("below the smallest key") << "0" << 100 << "Key 002";
        QTest::newRow("leading zeros") << "007" << 100 << "Key 007";
        // "1" shows as the smallest key. After the 1500 ms pause, "2" starts a new number rather
        // than making 12.
        QTest::newRow("a pause starts a new number") << "12" << 1500 << "Key 002";
        QTest::newRow("a letter moves nothing") << "5a" << 100 << "Key 005";
    }
    void keyEntryTakesDigits() {
        QFETCH(QString, keys);
        QFETCH(int, gapMs);
        QFETCH(QString, shown);
        FindRig rig(Studio);
        rig.s.TcpIpMode = True;
        rig.s.SwitcherLinkOk = True;
        rig.s.SalvoNames = {"VTR PLAY"};
        rig.s.SalvoListNumbers = {0};
        rig.s.SalvoKeys = {3};
        rig.s.SalvoKeysCurrent = true;
        rig.s.NumSalvos = 1;
        ToggleSalvoMode(rig.panel);
        SalvoTake(rig.panel);  // key entry begins
        QCOMPARE(rig.v.preset, std::string("Key 002"));
        rig.type(keys, 10'000, gapMs);
        QCOMPARE(QString::fromStdString(rig.v.preset), shown);
        // The selector position is the key number minus 2, so Key 002 is position 0.
        QCOMPARE(rig.v.selValue, shown.mid(4).toInt() - 2);
    }
};

QTEST_GUILESS_MAIN(TestTypeToFind)
#include "tst_TypeToFind.moc"
