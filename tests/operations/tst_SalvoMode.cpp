#include "operations/SalvoMode.h"
#include "display/Selector.h"
#include "operations/Take.h"
#include "link/Connection.h"
#include "link/Inbound.h"
#include "support/Bytes.h"
#include "support/ControlledDestination.h"
#include "support/PresetAt.h"
#include "support/FakeSocket.h"
#include "support/FakeView.h"

#include <QtTest>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace routelet;
using routelet::test::PlacePresetAt;
using routelet::test::FakeView;

namespace {

// A TCP/IP panel with the link up, four sources (source 1 routed, at list
// position 2) and three salvos listed as Alpha, Bravo, Charlie with the
// salvo numbers 2, 0, 1. Salvo 1 (Charlie, list position 2) carries key 3.
struct SalvoRig {
    PanelState s;
    FakeView v;
    test::FakeSocket socket;  // a connected server, so executes go out
    Panel panel{s, v, &socket};

    SalvoRig() {
        InitPanelState(s);
        s.TcpIpMode = True;
        s.SwitcherLinkOk = True;
        s.PendingRequests = 0;  // every table is in
        s.NumSources = 4;
        s.SourceList = {"Cam 1", "Cam 2", "VT 1", "VT 2"};
        s.SourceListNumbers = {3, 2, 1, 0};
        s.SourcePositionTcp = {3, 2, 1, 0};
        s.SourcePosition = {3, 2, 1, 0};
        s.DisplayListFlags = "1111";
        s.InhibitMap.resize(s.NumDestinations, 4);
        s.Crosspoints[0].Sources[0] = 1;
        s.Crosspoints[0].SourceCount = 1;
        s.Crosspoints[0].Reported = true;
        s.CrosspointMapRead = true;  // the map is in also where a test turns to File Mode
        test::NameControlledDestination(s);

        s.NumSalvos = 3;
        s.SalvoNames = {"Alpha", "Bravo", "Charlie"};
        s.SalvoListNumbers = {2, 0, 1};
        s.SalvoPosition = {1, 2, 0};
        s.SalvoKeys = {0, 3, 0};
        s.SalvoKeysCurrent = true;  // the salvo events of this connection are in

        v.input = "VT 1";
        v.preset = "Cam 1";
        v.selMax = 3;
        v.onSelectorChanged = [this] { StepSelector(panel); };
    }

    bool resultTimerOn() const { return v.timerEnabled(MainTimer::SalvoMsg); }
    std::string menuCaption() const {
        auto it = v.menuCaptions.find(MainMenu::SalvoMode);
        return it == v.menuCaptions.end() ? std::string() : it->second;
    }
    // Salvo mode on, preset on Charlie, Take: key entry for salvo 1.
    void enterKeyEntry() {
        ToggleSalvoMode(panel);
        v.clickDown();  // wraps from Alpha to Charlie
        Take(panel);
    }
    void expectCrosspointMode() const {
        QCOMPARE(s.SalvoMode, False);
        QCOMPARE(s.SalvoKeyEntry, False);
        QCOMPARE(menuCaption(), std::string("Salvo &Mode"));
        QCOMPARE(v.input, std::string("VT 1"));
        QCOMPARE(v.preset, std::string("VT 1"));
        QCOMPARE(PresetPosition(s), 2);
        QCOMPARE(v.selValue, 2);
        QCOMPARE(v.selMax, 3);
    }
};

}  // namespace

class TestSalvoMode : public QObject {
    Q_OBJECT
private slots:
    void switchingOnShowsTheFirstSalvo() {
        SalvoRig rig;
        rig.v.selValue = 3;
        PlacePresetAt(rig.s, 3);
        ToggleSalvoMode(rig.panel);
        QCOMPARE(rig.s.SalvoMode, True);
        QCOMPARE(rig.menuCaption(), std::string("Crosspoint &Mode"));
        QCOMPARE(rig.v.input, std::string("Salvo Mode"));
        QCOMPARE(rig.v.inputColor, int(PaletteRed));
        QCOMPARE(rig.v.preset, std::string("Alpha"));
        QCOMPARE(rig.v.presetColor, int(PaletteLightGrey));
        QCOMPARE(PresetPosition(rig.s), 0);
        QCOMPARE(rig.v.selValue, 0);
        QCOMPARE(rig.v.selMax, 2);
        QCOMPARE(rig.s.SelectorBusy, False);
    }

    void steppingShowsEverySalvo() {
        SalvoRig rig;
        rig.s.SalvoNames[1] = "{Bravo";  // salvos are never skipped
        rig.s.DisplayListFlags = "0000";
        ToggleSalvoMode(rig.panel);
        rig.v.clickUp();
        QCOMPARE(rig.v.preset, std::string("{Bravo"));
        QCOMPARE(PresetPosition(rig.s), 1);
        rig.v.clickUp();
        rig.v.clickUp();
        QCOMPARE(rig.v.preset, std::string("Alpha"));
        rig.v.clickDown();
        QCOMPARE(rig.v.preset, std::string("Charlie"));
    }

    void switchingOffShowsTheRoutedSource() {
        SalvoRig rig;
        ToggleSalvoMode(rig.panel);
        rig.v.clickUp();
        ToggleSalvoMode(rig.panel);
        rig.expectCrosspointMode();
    }

    void firstSalvoOnlyInSalvoMode() {
        SalvoRig rig;
        DisplayFirstSalvo(rig.panel);
        QCOMPARE(rig.v.input, std::string("VT 1"));
        QCOMPARE(rig.v.preset, std::string("Cam 1"));
    }

    void salvoWithoutKeyExecutesAndReturns() {
        SalvoRig rig;
        ToggleSalvoMode(rig.panel);  // Alpha: salvo 2, no key
        Take(rig.panel);
        QCOMPARE(rig.v.preset, std::string("Executed"));
        QCOMPARE(rig.v.input, std::string("Salvo Mode"));
        QCOMPARE(rig.s.SalvoSent, std::int16_t(16383));  // set by the execute request
        QVERIFY(rig.resultTimerOn());
        QCOMPARE(rig.s.SalvoMode, True);

        SalvoMsgTick(rig.panel);
        QVERIFY(!rig.resultTimerOn());
        rig.expectCrosspointMode();
    }

    void keyEntryBegins() {
        SalvoRig rig;
        rig.enterKeyEntry();
        QCOMPARE(rig.s.SalvoKeyEntry, True);
        QCOMPARE(rig.s.SalvoSent, std::int16_t(1));
        QCOMPARE(rig.v.input, std::string("Charlie"));
        QCOMPARE(rig.v.preset, std::string("Key 002"));
        QCOMPARE(rig.v.selMax, 254);
        QCOMPARE(rig.v.selValue, 0);
        QVERIFY(!rig.resultTimerOn());
        rig.v.clickUp();
        QCOMPARE(rig.v.preset, std::string("Key 003"));
        rig.v.clickDown();
        rig.v.clickDown();
        QCOMPARE(rig.v.preset, std::string("Key 256"));
    }

    void keyTake_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("selectorValue");
        QTest::addColumn<QString>("result");
        QTest::newRow("key 3 at selector 2 (shows 004)") << 3 << 2 << "Executed";
        QTest::newRow("key 3 at selector 1 (shows 003)") << 3 << 1 << "Failed";
        QTest::newRow("key 3 at selector 3") << 3 << 3 << "Failed";
        QTest::newRow("key 255 at the last value") << 255 << 254 << "Executed";
        QTest::newRow("key 256 cannot be reached") << 256 << 254 << "Failed";
        QTest::newRow("negative key cannot be reached") << -3 << 0 << "Failed";
    }
    void keyTake() {
        QFETCH(int, key);
        QFETCH(int, selectorValue);
        QFETCH(QString, result);
        SalvoRig rig;
        rig.s.SalvoKeys[1] = static_cast<std::int16_t>(key);
        rig.enterKeyEntry();
        rig.v.setSelectorValue(selectorValue);
        QCOMPARE(rig.v.selValue, selectorValue);
        Take(rig.panel);
        QCOMPARE(QString::fromStdString(rig.v.preset), result);
        // The keyed salvo's name stays beside its result.
        QCOMPARE(rig.v.input, std::string("Charlie"));
        QCOMPARE(rig.s.SalvoKeyEntry, False);
        QCOMPARE(rig.s.SalvoSent, std::int16_t(16383));
        QVERIFY(rig.resultTimerOn());

        SalvoMsgTick(rig.panel);
        rig.expectCrosspointMode();
    }

    void noSalvosTakeLeavesSalvoMode_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no salvo table yet") << QStringList(256, QString()) << "";
        QTest::newRow("server reports no salvos") << QStringList{"No Salvos"} << "No Salvos";
    }
    void noSalvosTakeLeavesSalvoMode() {
        QFETCH(QStringList, names);
        QFETCH(QString, shown);
        SalvoRig rig;
        rig.s.NumSalvos = 0;
        rig.s.SalvoNames.clear();
        for (const QString& n : names) rig.s.SalvoNames.push_back(n.toStdString());
        ToggleSalvoMode(rig.panel);
        QCOMPARE(QString::fromStdString(rig.v.preset), shown);
        QCOMPARE(rig.v.selMax, 0);
        rig.v.clickUp();
        QCOMPARE(QString::fromStdString(rig.v.preset), shown);

        Take(rig.panel);
        rig.expectCrosspointMode();
        QVERIFY(!rig.resultTimerOn());
    }

    void leavingDuringKeyEntryMakesTheNextTakeACrosspoint() {
        QTemporaryDir dir;
        SalvoRig rig;
        rig.s.TcpIpMode = False;  // so the crosspoint take leaves a file to look at
        rig.s.SwitcherType = 1201;
        rig.s.ServerPath = dir.path().toStdString() + "/";
        rig.enterKeyEntry();
        ToggleSalvoMode(rig.panel);
        rig.expectCrosspointMode();

        Take(rig.panel);
        std::ifstream in(std::filesystem::path(rig.s.ServerPath + "xpt00001.wcf"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QCOMPARE(bytes, std::string("\x01\x00", 2));  // routed source 1 to destination 0
        QVERIFY(!rig.resultTimerOn());
    }

    // After a switcher link down the salvo names are a stand-in until the
    // server sends them again; the source names may come first. A salvo
    // Take meanwhile executes nothing: the stand-in names no salvo.
    void salvoTakeBeforeTheSalvoNamesReturnSendsNothing() {
        SalvoRig rig;
        SetSwitcherLink(rig.panel, false);
        SetSwitcherLink(rig.panel, true);
        rig.s.NoSystem = false;  // the source names are back
        rig.s.SalvoKeysCurrent = true;  // and so are the salvo events
        rig.s.SalvoMode = True;
        rig.s.Preset.salvo = 2;  // Alpha, before the link went down
        rig.socket.sent.clear();
        Take(rig.panel);
        QVERIFY(rig.socket.sent.find('\xEA') == std::string::npos);
    }

    void takeWithLinkDownDoesNothing() {
        SalvoRig rig;
        rig.enterKeyEntry();
        rig.s.SwitcherLinkOk = False;
        rig.v.setSelectorValue(2);
        Take(rig.panel);
        QCOMPARE(rig.s.SalvoKeyEntry, True);
        QCOMPARE(rig.v.preset, std::string("Key 004"));
        QVERIFY(!rig.resultTimerOn());
    }

    // Regression: leaving salvo mode while a result shows must not have the
    // result timer switch salvo mode back on.
    void resultCutShortStaysInCrosspointMode() {
        SalvoRig rig;
        ToggleSalvoMode(rig.panel);
        Take(rig.panel);
        ToggleSalvoMode(rig.panel);
        QVERIFY(!rig.resultTimerOn());
        SalvoMsgTick(rig.panel);  // a tick already on its way
        rig.expectCrosspointMode();
    }

    // Regression: after a key result the preset still holds the key value;
    // a Take during the result display must not execute the salvo at that
    // list position.
    void takeWhileResultShowsDoesNothing() {
        SalvoRig rig;
        rig.enterKeyEntry();
        rig.v.setSelectorValue(1);  // list position 1: Bravo, salvo 0, no key
        Take(rig.panel);
        QCOMPARE(rig.v.preset, std::string("Failed"));
        Take(rig.panel);
        QCOMPARE(rig.v.preset, std::string("Failed"));
        QCOMPARE(rig.s.SalvoSent, std::int16_t(16383));
        QCOMPARE(rig.s.SalvoMode, True);
    }

    // Regression: whenever the first salvo is shown anew during key entry,
    // key entry ends and the salvo chosen before can no longer be executed.
    void firstSalvoShownAnewEndsKeyEntry_data() {
        QTest::addColumn<int>("cause");
        QTest::newRow("salvo table arrives") << 0;
        QTest::newRow("set-up after a reconnect") << 1;
        QTest::newRow("shown directly") << 2;
    }
    void firstSalvoShownAnewEndsKeyEntry() {
        QFETCH(int, cause);
        SalvoRig rig;
        rig.enterKeyEntry();
        QCOMPARE(rig.s.SalvoKeyEntry, True);
        switch (cause) {
        case 0: {
            // the same three salvos (names cut to five characters), sorted by name on arrival
            std::string data{char(50), char(5)};
            data += test::num14(3) + test::num14(0);
            for (const auto& [name, number] : {std::pair<std::string, int>{"Bravo", 0}, {"Charl", 1}, {"Alpha", 2}})
                data += name + test::num14(number);
            ProcessAlphaTable(rig.panel, test::framed(0xFC, data));
            break;
        }
        case 1:
            rig.s.PendingRequests = 0;
            rig.s.LinkInitialised = False;
            rig.s.NumDestinations = 1;
            rig.s.DestList = {"PGM"};
            rig.s.DestListNumbers = {0};
            TcpPollTick(rig.panel);
            break;
        default: DisplayFirstSalvo(rig.panel);
        }
        QCOMPARE(rig.v.input, std::string("Salvo Mode"));
        QCOMPARE(rig.v.preset, std::string("Alpha"));
        QCOMPARE(rig.s.SalvoKeyEntry, False);
        QCOMPARE(rig.s.SalvoSent, NoSalvoSent);
        QCOMPARE(rig.v.selMax, 2);

        rig.v.clickUp();
        QCOMPARE(rig.v.preset, std::string("Bravo"));
        rig.v.clickUp();  // Charlie, the salvo chosen before: it asks for its key again
        rig.socket.sent.clear();
        Take(rig.panel);
        QCOMPARE(rig.v.preset, std::string("Key 002"));
        QCOMPARE(rig.s.SalvoSent, std::int16_t(1));
        QVERIFY(rig.socket.sent.empty());
    }

    // Salvo events may count more salvos than the salvo table named: the
    // selector runs over the named ones only, so the preset always names the
    // salvo Take executes.
    void eventsCountingMoreSalvosThanNamed() {
        SalvoRig rig;
        std::string events = std::string(1, '\0') + test::num14(5) + test::num14(0);
        for (int k = 0; k < 5; ++k) events += test::num14(0) + test::num14(0);
        ReceiveSalvoEvents(rig.panel, test::framed(0xEB, events));
        QCOMPARE(rig.s.NumSalvos, 5);
        ToggleSalvoMode(rig.panel);
        QCOMPARE(rig.v.selMax, 2);
        const std::vector<std::pair<std::string, std::string>> steps = {
            {"Bravo", "EA 64 00 00 64 FF"}, {"Charlie", ""}, {"Alpha", "EA 64 02 00 66 FF"}};
        for (const auto& [name, execute] : steps) {
            rig.v.clickUp();
            QCOMPARE(rig.v.preset, name);
            if (execute.empty()) continue;
            rig.socket.sent.clear();
            Take(rig.panel);
            QCOMPARE(test::toHex(rig.socket.sent), execute);
            SalvoMsgTick(rig.panel);  // back to crosspoint mode
            ToggleSalvoMode(rig.panel);
            for (int k = 0; k < 3 && rig.v.preset != name; ++k) rig.v.clickUp();
        }
    }

    // A salvo table whose first entry read is not the first: the entries
    // before it are not salvos, so salvo mode neither shows nor executes them.
    void salvoTableFromALaterFirstEntry() {
        SalvoRig rig;
        std::string table{50, 4};
        table += test::num14(4) + test::num14(2);
        table += std::string(12, '\0');  // entries 0 and 1: never read
        table += std::string("Live") + test::num14(3) + std::string("News") + test::num14(2);
        ProcessAlphaTable(rig.panel, test::framed(0xFC, table));
        rig.s.SalvoKeys = {0, 0, 0, 0};
        ToggleSalvoMode(rig.panel);
        QCOMPARE(rig.v.preset, std::string("Live"));
        QCOMPARE(rig.v.selMax, 1);
        rig.v.clickUp();
        QCOMPARE(rig.v.preset, std::string("News"));
        rig.v.clickUp();
        QCOMPARE(rig.v.preset, std::string("Live"));
        Take(rig.panel);
        QCOMPARE(test::toHex(rig.socket.sent), std::string("EA 64 03 00 67 FF"));
    }

    void salvoUnknownToTheKeyTableFails() {
        SalvoRig rig;
        rig.s.SalvoKeys.resize(2);  // salvo 2 (Alpha) has no key entry
        ToggleSalvoMode(rig.panel);
        Take(rig.panel);
        QCOMPARE(rig.v.preset, std::string("Failed"));
        QCOMPARE(rig.s.SalvoKeyEntry, False);
        QVERIFY(rig.resultTimerOn());
    }
};

QTEST_GUILESS_MAIN(TestSalvoMode)
#include "tst_SalvoMode.moc"
