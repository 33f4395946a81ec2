// The take label and the dimmed Source window, driven end to end through the
// panel's own routines: Take sends the command, the link handlers and the
// refresh cycle hear the switcher, and a fake clock runs the deadlines.
#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "display/TakeConfirmation.h"
#include "files/NetworkFiles.h"
#include "link/ByteManipulation.h"
#include "link/Connection.h"
#include "link/Inbound.h"
#include "operations/RefreshCycle.h"
#include "operations/Startup.h"
#include "operations/Take.h"
#include "support/FakeClock.h"
#include "support/ControlledDestination.h"
#include "support/PresetAt.h"
#include "support/FakeSocket.h"
#include "support/FakeView.h"
#include "support/NdfFixtures.h"
#include "support/TraceCapture.h"

#include <QtTest>

#include <algorithm>
#include <memory>

using namespace routelet;
using namespace routelet::test;
using std::chrono::milliseconds;

namespace {

const std::string Pending = "Take pending";
const std::string Confirmed = "Take confirmed";
const std::string NotConfirmed = "Take NOT confirmed";

enum class Mode { Tcp, File };
// What the switcher does after the Take.
enum class Server { ConfirmsAtOnce, ConfirmsLate, Never, RoutesAnother, RewritesUnchanged, DropsLink };

// The controlled destination 0 is fed from source 1; the preset sits on list
// position 0, source 3. Both rigs use the same numbers.
constexpr int Destination = 0;
constexpr int SourceBefore = 1;
constexpr int TakenSource = 3;
constexpr int OtherSource = 5;

// A panel with the link up and every table in, in one of the two link modes,
// on a fake clock. step() advances the clock by one refresh period and runs
// what the panel's timers would run.
class Rig {
public:
    static constexpr milliseconds Period{100};

    explicit Rig(Mode mode) : mode_(mode) {
        InitPanelState(s);
        if (mode == Mode::File)
            startFileMode();
        else
            startTcpMode();
        DrawMainWindow(panel);
    }

    void take() { Take(panel); }

    void serverRoutes(int source) {
        if (mode_ == Mode::File) {
            dir.write("lxptmap.ndf", LxptmapFile(++mapCounter_, {{source}, {2}, {3}, {4}}));
            return;
        }
        std::string message(1, '\xFE');
        AppendNumber14(message, 1028);
        AppendNumber14(message, source);
        AppendNumber14(message, Destination);
        AppendTrailer(message);
        ProcessTake(panel, message);
    }

    // The server rewrites its map for another destination's sake: the
    // controlled destination still shows its earlier source.
    void serverRewritesMapUnchanged() {
        if (mode_ == Mode::File) {
            dir.write("lxptmap.ndf", LxptmapFile(++mapCounter_, {{SourceBefore}, {6}, {3}, {4}}));
            return;
        }
        std::string map("\xF6\x00", 2);
        AppendNumber14(map, 1);
        AppendNumber14(map, Destination);
        AppendNumber14(map, 1);  // one entry
        map.push_back(0);        // status byte
        AppendNumber14(map, SourceBefore);
        AppendNumber14(map, 0);
        AppendTrailer(map);
        ProcessCrosspointMap(panel, map);
    }

    void serverDrops() {
        if (mode_ == Mode::File)
            dir.remove("Status.ndf");
        else
            OnSocketClosed(panel);
    }

    void serverBack() {
        if (mode_ == Mode::File) dir.write("Status.ndf", StatusFile(1));
    }

    void step() {
        clock.advance(Period);
        tick();
    }

    // What the panel's timers run at the clock's present time.
    void tick() {
        if (mode_ == Mode::File) FileCheckTick(panel);
        TakeWatchTick(panel);
        DrawMainWindow(panel);
    }

    long long elapsedMs() const { return std::chrono::duration_cast<milliseconds>(clock.current - start_).count(); }

    ServerDir dir;
    PanelState s;
    FakeView v;
    FakeSocket socket;
    FakeClock clock;
    Panel panel{s, v, &socket, &clock};

private:
    void startFileMode() {
        s.ServerPath = dir.path();
        s.TimeOutCycles = 3;
        s.RefreshRate = static_cast<std::int32_t>(Period.count());
        dir.writeSmallSwitcher(1201);
        if (!ReadServerFiles(panel)) throw std::runtime_error("start-up read failed");
        FileModeTick(panel);
        PlacePresetAt(s, 0);  // list position 0 holds source 3
    }

    void startTcpMode() {
        s.TcpIpMode = True;
        s.SocketConnected = True;
        s.ServerLinkState = True;
        s.SwitcherLinkOk = True;
        s.PendingRequests = 0;
        s.NumSources = 8;
        s.NumDestinations = 4;
        s.SourceList.clear();
        s.SourceListNumbers.clear();
        s.SourcePositionTcp.assign(8, 0);
        for (int k = 0; k < 8; ++k) {
            const int number = (k + 3) % 8;  // position 0 holds source 3
            s.SourceList.push_back("SRC " + std::to_string(number));
            s.SourceListNumbers.push_back(static_cast<std::int16_t>(number));
            s.SourcePositionTcp[static_cast<std::size_t>(number)] = static_cast<std::int16_t>(k);
        }
        s.Crosspoints.assign(4, OutputRec{});
        s.Crosspoints[0].Sources[0] = SourceBefore;
        s.Crosspoints[0].SourceCount = 1;
        s.Crosspoints[0].Reported = true;
        test::NameControlledDestination(s);
        PlacePresetAt(s, 0);
        v.input = "SRC 1";
    }

    Mode mode_;
    int mapCounter_ = 1;
    Clock::TimePoint start_ = clock.current;
};

struct Checkpoint {
    int atMs;
    std::string label;
};

}  // namespace

Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(Server)
Q_DECLARE_METATYPE(std::vector<Checkpoint>)
Q_DECLARE_METATYPE(std::vector<std::string>)

class TestTakeConfirmation : public QObject {
    Q_OBJECT
private slots:
    // The label's texts over ten seconds after a Take, sampled at each
    // refresh period. Deadlines: 2000 ms over TCP/IP; in File Mode three
    // periods of 100 ms plus 2 s, 2300 ms. The server acts at `actMs`.
    void labelOverTime_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<Server>("server");
        QTest::addColumn<int>("actMs");
        QTest::addColumn<std::vector<Checkpoint>>("checkpoints");
        QTest::addColumn<std::vector<std::string>>("labels");

        using C = std::vector<Checkpoint>;
        using L = std::vector<std::string>;
        QTest::newRow("tcp, confirms at once") << Mode::Tcp << Server::ConfirmsAtOnce << 100
            << C{{0, Pending}, {100, Confirmed}, {5000, Confirmed}, {5100, ""}} << L{Pending, Confirmed, ""};
        QTest::newRow("tcp, confirms late") << Mode::Tcp << Server::ConfirmsLate << 3000
            << C{{1900, Pending}, {2000, NotConfirmed}, {2900, NotConfirmed}, {3000, Confirmed}, {7900, Confirmed}, {8000, ""}}
            << L{Pending, NotConfirmed, Confirmed, ""};
        QTest::newRow("tcp, never") << Mode::Tcp << Server::Never << 0
            << C{{1900, Pending}, {2000, NotConfirmed}, {10000, NotConfirmed}} << L{Pending, NotConfirmed};
        QTest::newRow("tcp, routes another source") << Mode::Tcp << Server::RoutesAnother << 500
            << C{{400, Pending}, {500, NotConfirmed}, {10000, NotConfirmed}} << L{Pending, NotConfirmed};
        QTest::newRow("tcp, earlier source shown again") << Mode::Tcp << Server::RewritesUnchanged << 500
            << C{{500, Pending}, {1900, Pending}, {2000, NotConfirmed}} << L{Pending, NotConfirmed};
        QTest::newRow("tcp, link drops while pending") << Mode::Tcp << Server::DropsLink << 500
            << C{{500, Pending}, {1900, Pending}, {2000, NotConfirmed}} << L{Pending, NotConfirmed};

        QTest::newRow("file, confirms at once") << Mode::File << Server::ConfirmsAtOnce << 100
            << C{{0, Pending}, {100, Confirmed}, {5000, Confirmed}, {5100, ""}} << L{Pending, Confirmed, ""};
        QTest::newRow("file, confirms late") << Mode::File << Server::ConfirmsLate << 3000
            << C{{2200, Pending}, {2300, NotConfirmed}, {2900, NotConfirmed}, {3000, Confirmed}, {7900, Confirmed}, {8000, ""}}
            << L{Pending, NotConfirmed, Confirmed, ""};
        QTest::newRow("file, never") << Mode::File << Server::Never << 0
            << C{{2200, Pending}, {2300, NotConfirmed}, {10000, NotConfirmed}} << L{Pending, NotConfirmed};
        QTest::newRow("file, routes another source") << Mode::File << Server::RoutesAnother << 500
            << C{{400, Pending}, {500, NotConfirmed}, {10000, NotConfirmed}} << L{Pending, NotConfirmed};
        QTest::newRow("file, map rewritten, earlier source") << Mode::File << Server::RewritesUnchanged << 500
            << C{{500, Pending}, {2200, Pending}, {2300, NotConfirmed}} << L{Pending, NotConfirmed};
        QTest::newRow("file, server lost while pending") << Mode::File << Server::DropsLink << 500
            << C{{500, Pending}, {2200, Pending}, {2300, NotConfirmed}} << L{Pending, NotConfirmed};
    }

    void labelOverTime() {
        QFETCH(Mode, mode);
        QFETCH(Server, server);
        QFETCH(int, actMs);
        QFETCH(std::vector<Checkpoint>, checkpoints);
        QFETCH(std::vector<std::string>, labels);

        Rig r(mode);
        r.take();
        auto next = checkpoints.begin();
        if (next != checkpoints.end() && next->atMs == 0) {
            QCOMPARE(r.v.takeLabel, next->label);
            ++next;
        }
        while (r.elapsedMs() < 10000) {
            r.clock.advance(Rig::Period);
            if (r.elapsedMs() == actMs) {
                switch (server) {
                    case Server::ConfirmsAtOnce:
                    case Server::ConfirmsLate: r.serverRoutes(TakenSource); break;
                    case Server::RoutesAnother: r.serverRoutes(OtherSource); break;
                    case Server::RewritesUnchanged: r.serverRewritesMapUnchanged(); break;
                    case Server::DropsLink: r.serverDrops(); break;
                    case Server::Never: break;
                }
            }
            r.tick();
            if (next != checkpoints.end() && r.elapsedMs() == next->atMs) {
                QVERIFY2(r.v.takeLabel == next->label,
                         qPrintable(QString("at %1 ms: \"%2\"").arg(next->atMs).arg(QString::fromStdString(r.v.takeLabel))));
                ++next;
            }
        }
        QVERIFY(next == checkpoints.end());
        QCOMPARE(r.v.takeLabels, labels);
    }

    // A confirmation arriving after the deadline still counts, but only for
    // the Take that is waited for: the next Take starts a new wait, and a
    // take message for another destination confirms nothing.
    void nextTakeStartsNewWait() {
        Rig r(Mode::Tcp);
        r.take();
        for (int i = 0; i < 25; ++i) r.step();
        QCOMPARE(r.v.takeLabel, NotConfirmed);

        PlacePresetAt(r.s, 2);  // source 5
        r.take();
        QCOMPARE(r.v.takeLabel, Pending);
        // The earlier Take carried out late is no news for this one.
        r.serverRoutes(TakenSource);
        QCOMPARE(r.v.takeLabel, Pending);
        r.serverRoutes(OtherSource + 1);  // someone else's route
        QCOMPARE(r.v.takeLabel, NotConfirmed);

        r.take();
        std::string toOtherDestination(1, '\xFE');
        AppendNumber14(toOtherDestination, 1028);
        AppendNumber14(toOtherDestination, 5);
        AppendNumber14(toOtherDestination, 2);
        AppendTrailer(toOtherDestination);
        ProcessTake(r.panel, toOtherDestination);
        QCOMPARE(r.v.takeLabel, Pending);
        r.serverRoutes(5);
        QCOMPARE(r.v.takeLabel, Confirmed);
    }

    // Each Take is judged from the state at its own press: a route another
    // operator made while an earlier Take was overdue is no news for the
    // next Take.
    void takeAfterAnOverdueOneStartsFromItsOwnPress_data() {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("tcp") << Mode::Tcp;
        QTest::newRow("file") << Mode::File;
    }
    void takeAfterAnOverdueOneStartsFromItsOwnPress() {
        QFETCH(Mode, mode);
        Rig r(mode);
        r.take();
        for (int i = 0; i < 25; ++i) r.step();
        QCOMPARE(r.v.takeLabel, NotConfirmed);
        r.serverRoutes(OtherSource);  // another operator
        for (int i = 0; i < 3; ++i) r.step();
        QCOMPARE(r.v.takeLabel, NotConfirmed);

        PlacePresetAt(r.s, ListPositionOfSource(r.s, SourceBefore));
        r.take();
        r.v.takeLabels.clear();
        r.serverRoutes(OtherSource);  // the server tells again what is routed
        for (int i = 0; i < 5; ++i) r.step();
        QCOMPARE(r.v.takeLabel, Pending);
        r.serverRoutes(SourceBefore);
        for (int i = 0; i < 2; ++i) r.step();
        QCOMPARE(r.v.takeLabel, Confirmed);
        QVERIFY(std::find(r.v.takeLabels.begin(), r.v.takeLabels.end(), NotConfirmed) == r.v.takeLabels.end());
    }

    // On a switcher without "- OFF -" nothing routed is no source of the
    // list: a Take of the source whose number stood for it, which the server
    // ignores, is not confirmed.
    void takeFromNothingRoutedIsNotConfirmedByIt_data() {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("tcp") << Mode::Tcp;
        QTest::newRow("file") << Mode::File;
    }
    void takeFromNothingRoutedIsNotConfirmedByIt() {
        QFETCH(Mode, mode);
        Rig r(mode);
        if (mode == Mode::File) {
            r.dir.write("lxptmap.ndf", LxptmapFile(9, {{}, {2}, {3}, {4}}));
        } else {
            std::string map("\xF6\x00", 2);
            AppendNumber14(map, 1);
            AppendNumber14(map, Destination);
            AppendNumber14(map, 0);  // no entries
            map.push_back(0);
            AppendTrailer(map);
            ProcessCrosspointMap(r.panel, map);
        }
        r.step();
        QCOMPARE(r.v.input, texts::NothingRoutedShown);
        QVERIFY(r.v.inputDimmed);
        PlacePresetAt(r.s, ListPositionOfSource(r.s, 7));  // the last source, 7 of 8
        r.take();
        QCOMPARE(r.v.takeLabel, Pending);
        for (int i = 0; i < 30; ++i) r.step();
        QCOMPARE(r.v.takeLabels, (std::vector<std::string>{Pending, NotConfirmed}));
    }

    // "Take confirmed" vouches for what the Source window shows: it goes when
    // the window moves on, and salvo mode, which takes the window over, ends
    // a crosspoint Take's wait without a verdict.
    void labelFollowsTheSourceWindow_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("after");
        QTest::newRow("tcp, another source routed after the confirmation") << Mode::Tcp << "another route";
        QTest::newRow("file, another source routed after the confirmation") << Mode::File << "another route";
        QTest::newRow("tcp, the link drops after the confirmation") << Mode::Tcp << "drop";
        QTest::newRow("file, the server is lost after the confirmation") << Mode::File << "drop";
        QTest::newRow("tcp, salvo mode while pending") << Mode::Tcp << "salvo mode";
        QTest::newRow("file, setup gives the panel another destination while pending") << Mode::File << "destination";
    }
    void labelFollowsTheSourceWindow() {
        QFETCH(Mode, mode);
        QFETCH(QString, after);
        Rig r(mode);
        r.take();
        if (after == "salvo mode") {
            r.s.SalvoMode = True;
        } else if (after == "destination") {
            r.s.OutputChannel = 1;
        } else {
            r.step();
            r.serverRoutes(TakenSource);
            r.tick();
            QCOMPARE(r.v.takeLabel, Confirmed);
            if (after == "another route") r.serverRoutes(OtherSource);
            if (after == "drop") r.serverDrops();
        }
        for (int i = 0; i < 10; ++i) r.step();
        QCOMPARE(r.v.takeLabel, std::string());
        for (int i = 0; i < 30; ++i) r.step();
        QCOMPARE(r.v.takeLabel, std::string());  // no late "NOT confirmed"
    }

    // A 1301's "- OFF -" is numbered after the real sources: once the count
    // grows, that number is a real source, whose route confirms no Take of OFF.
    void offTakeIsNotConfirmedByTheSourceItsNumberBecame() {
        Rig r(Mode::Tcp);
        r.s.SwitcherType = 1301;
        // Eight real sources and "- OFF -", whose position is its number.
        const auto setSources = [&r](int real) {
            r.s.NumSources = real + 1;
            r.s.SourceList.resize(8);
            r.s.SourceListNumbers.resize(8);
            r.s.SourcePositionTcp.resize(8);
            for (int number = 8; number < real; ++number) {
                r.s.SourceList.push_back("SRC " + std::to_string(number));
                r.s.SourceListNumbers.push_back(static_cast<std::int16_t>(number));
                r.s.SourcePositionTcp.push_back(static_cast<std::int16_t>(number));
            }
            r.s.SourceList.push_back(OffSourceName);
            r.s.SourceListNumbers.push_back(static_cast<std::int16_t>(real));
        };
        setSources(8);
        PlacePresetAt(r.s, 8);
        r.take();
        QCOMPARE(r.v.takeLabel, Pending);
        setSources(12);  // the switcher grew: 8 is a real source now
        r.serverRoutes(8);
        QCOMPARE(QString::fromStdString(r.v.input), QString("SRC 8"));
        QCOMPARE(r.v.takeLabel, NotConfirmed);
    }

    // A Take of the source already routed may bring no news over TCP/IP (the
    // switcher has nothing to change): the window still showing it,
    // confirmed, at the deadline confirms it.
    void takeOfTheRoutedSourceConfirmsAtTheDeadline() {
        Rig r(Mode::Tcp);
        PlacePresetAt(r.s, 6);  // source 1, the routed one
        r.take();
        for (int i = 0; i < 25; ++i) r.step();
        QCOMPARE(r.v.takeLabels, (std::vector<std::string>{Pending, Confirmed}));
    }

    // Over TCP/IP a Take waits for this connection's names: the ones held
    // may be another server's, or defaults no server sent.
    void tcpTakeWaitsForTheNames_data() {
        QTest::addColumn<int>("pending");
        QTest::newRow("source names awaited") << PendingSourceNames;
        QTest::newRow("destination names awaited") << PendingDestNames;
    }
    void tcpTakeWaitsForTheNames() {
        QFETCH(int, pending);
        Rig r(Mode::Tcp);
        r.s.PendingRequests = pending;
        r.s.LastDestinationNumber = NoEntry;  // no name kept from an earlier connection
        r.take();
        QVERIFY(r.socket.sent.empty());
        QVERIFY(!r.s.Confirmation.waiting);
        r.s.PendingRequests = 0;
        r.take();
        QVERIFY(!r.socket.sent.empty());
    }

    // A Take of the 1301's "- OFF -" goes out as 16383; the server may report
    // that number back or the last source's: both confirm it.
    void offSourceConfirms_data() {
        QTest::addColumn<int>("reported");
        QTest::newRow("the wire's OFF number") << 16383;
        QTest::newRow("the last source") << 7;
    }

    void offSourceConfirms() {
        QFETCH(int, reported);
        Rig r(Mode::Tcp);
        // The 1301's list ends with "- OFF -", numbered after the real
        // sources: source 7 moves to the end of the list under that name.
        r.s.SwitcherType = 1301;
        std::swap(r.s.SourceList[4], r.s.SourceList[7]);
        std::swap(r.s.SourceListNumbers[4], r.s.SourceListNumbers[7]);
        r.s.SourceList[7] = OffSourceName;
        PlacePresetAt(r.s, 7);
        r.take();
        QCOMPARE(r.v.takeLabel, Pending);
        r.serverRoutes(reported);
        QCOMPARE(r.v.takeLabel, Confirmed);
    }

    // Nothing sent, nothing to wait for: the label keeps what it shows.
    void takeThatSentNothingLeavesLabel_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("why");
        QTest::newRow("tcp, link down") << Mode::Tcp << "link down";
        QTest::newRow("tcp, socket refuses") << Mode::Tcp << "socket refuses";
        QTest::newRow("file, link down") << Mode::File << "link down";
        QTest::newRow("file, command file not written") << Mode::File << "unwritable";
    }

    void takeThatSentNothingLeavesLabel() {
        QFETCH(Mode, mode);
        QFETCH(QString, why);
        Rig r(mode);
        r.take();  // an earlier Take, confirmed
        r.step();
        r.serverRoutes(TakenSource);
        r.tick();
        QCOMPARE(r.v.takeLabel, Confirmed);
        r.v.takeLabels.clear();

        if (why == "link down") r.s.SwitcherLinkOk = False;
        if (why == "socket refuses") r.socket.connected = false;
        PlacePresetAt(r.s, 2);  // source 5
        const std::string serverPath = r.s.ServerPath;
        if (why == "unwritable") r.s.ServerPath = serverPath + "gone/";
        r.take();
        r.s.ServerPath = serverPath;
        QVERIFY(!r.s.Confirmation.waiting);
        for (int i = 0; i < 30; ++i) r.step();
        // Whatever becomes of the earlier label, this Take never shows as
        // pending or refused.
        for (const std::string& label : r.v.takeLabels) QVERIFY2(label != Pending && label != NotConfirmed, label.c_str());
    }

    // File Mode: a Take of the source already routed leaves the server's map
    // as it was, counter and all; the next cycle that finds the source routed
    // confirms it.
    void fileTakeOfRoutedSourceConfirms() {
        Rig r(Mode::File);
        r.serverRoutes(TakenSource);
        for (int i = 0; i < 60; ++i) r.step();  // confirmed, and the label cleared
        QCOMPARE(r.v.takeLabel, std::string());
        r.v.takeLabels.clear();

        r.take();
        QCOMPARE(r.v.takeLabel, Pending);
        r.step();
        QCOMPARE(r.v.takeLabel, Confirmed);
        for (int i = 0; i < 30; ++i) r.step();
        QCOMPARE(r.v.takeLabels, (std::vector<std::string>{Pending, Confirmed}));
    }

    // The trace tells pending, confirmed with its delay, and not confirmed.
    void traceRecordsTheWait() {
        TraceCapture capture;
        Rig r(Mode::Tcp);
        r.take();
        for (int i = 0; i < 3; ++i) r.step();
        r.serverRoutes(TakenSource);
        PlacePresetAt(r.s, 2);  // source 5
        r.take();
        for (int i = 0; i < 20; ++i) r.step();

        const auto lines = capture.lines();
        auto has = [&](const std::string& text) {
            for (const auto& line : lines)
                if (line.find(text) != std::string::npos) return true;
            return false;
        };
        QVERIFY(has("take pending: source 3 to destination 0, confirmation due within 2000 ms"));
        QVERIFY(has("take confirmed: source 3 to destination 0 after 300 ms"));
        QVERIFY(has("take not confirmed: source 5 to destination 0: nothing within 2000 ms"));
    }

    // The Source window dims while nothing confirms the switcher's state,
    // naming the last cycle that read it (not the misses after it, nor the
    // cycle that declared the loss), and regains the colour the panel's logic
    // gives it afterwards.
    // Over TCP/IP the Source window rests on the names and the map: while
    // those are awaited it is dimmed; the inhibit map and the salvo events,
    // which may follow later, do not dim it.
    void tcpSourceDimsOnlyForTheTablesItShows_data() {
        QTest::addColumn<int>("pending");
        QTest::addColumn<bool>("dimmed");
        QTest::newRow("every table in") << 0 << false;
        QTest::newRow("inhibit map and salvo events awaited") << (PendingInhibitMap | PendingSalvos) << false;
        QTest::newRow("crosspoint map awaited") << PendingXptMap << true;
        QTest::newRow("source names awaited") << PendingSourceNames << true;
        QTest::newRow("destination names awaited") << PendingDestNames << true;
    }
    void tcpSourceDimsOnlyForTheTablesItShows() {
        QFETCH(int, pending);
        QFETCH(bool, dimmed);
        Rig r(Mode::Tcp);
        r.s.PendingRequests = pending;
        DrawMainWindow(r.panel);
        QCOMPARE(r.v.inputDimmed, dimmed);
    }

    void sourceDimsWhileServerLost() {
        Rig r(Mode::File);
        r.clock.clockText = "09:15:02";
        r.step();  // the last cycle that reads the server's state
        QVERIFY(!r.v.inputDimmed);
        const std::string shown = r.v.input;

        r.serverDrops();
        for (const char* at : {"09:15:03", "09:15:04", "09:15:05"}) {
            r.clock.clockText = at;
            r.step();  // a miss within the time-out
        }
        QVERIFY(!r.v.inputDimmed);
        r.clock.clockText = "09:15:06";
        r.step();  // the server is lost
        QVERIFY(r.v.inputDimmed);
        QCOMPARE(r.v.inputDescription, std::string("Last known source; not confirmed since 09:15:02"));
        QCOMPARE(r.v.input, shown);

        r.clock.clockText = "09:20:00";
        for (int i = 0; i < 10; ++i) r.step();
        QCOMPARE(r.v.inputDescription, std::string("Last known source; not confirmed since 09:15:02"));

        r.serverBack();
        r.step();
        QVERIFY(!r.v.inputDimmed);
        QCOMPARE(r.v.inputDescription, std::string());
        QCOMPARE(r.v.inputColor, int(PaletteRed));
    }

    void sourceDimsWhileSwitcherLinkDown() {
        Rig r(Mode::File);
        r.dir.write("Status.ndf", StatusFile(0));
        r.step();
        QCOMPARE(r.v.status[1], std::string("Serial Link (NC) "));
        QVERIFY(r.v.inputDimmed);
        r.dir.write("Status.ndf", StatusFile(1));
        r.step();
        QVERIFY(!r.v.inputDimmed);
    }

    // Over TCP/IP the source is confirmed only with the link up and every
    // table in; "NoSystem" is never dimmed.
    void tcpSourceConfidence() {
        Rig r(Mode::Tcp);
        QVERIFY(!r.v.inputDimmed);
        r.s.PendingRequests = PendingDestNames;  // tables asked for again
        r.step();
        QVERIFY(r.v.inputDimmed);
        r.s.PendingRequests = 0;
        r.step();
        QVERIFY(!r.v.inputDimmed);

        r.s.PendingRequests = PendingAll;
        r.step();
        QVERIFY(r.v.inputDimmed);
        r.serverDrops();  // the window shows "NoSystem" at once, undimmed
        QCOMPARE(r.v.input, std::string("NoSystem"));
        QVERIFY(!r.v.inputDimmed);
        r.step();
        QVERIFY(!r.v.inputDimmed);
    }
};

QTEST_GUILESS_MAIN(TestTakeConfirmation)
#include "tst_TakeConfirmation.moc"
