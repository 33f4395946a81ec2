// The panel controls a destination only while the switcher's tables hold it
// in use. One found withdrawn (at start-up, at a connection's set-up, or while
// the panel runs) is reported with "Channel Error" and not controlled, nor
// replaced by another, until a valid one is chosen: status panel 2 says
// "(None)", a Take sends nothing, the windows show the tables, and the
// configured destination stays saved. The Source window names a last known
// source only when the switcher's state reported one.
#include "display/ChannelError.h"
#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "files/Config.h"
#include "files/NetworkFiles.h"
#include "link/Connection.h"
#include "link/Inbound.h"
#include "operations/DestinationList.h"
#include "operations/RefreshCycle.h"
#include "operations/Startup.h"
#include "operations/Take.h"
#include "display/TakeConfirmation.h"
#include "support/Bytes.h"
#include "support/FakeClock.h"
#include "support/FakeSocket.h"
#include "support/FakeView.h"
#include "support/NdfFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <functional>

using namespace routelet;
using namespace routelet::test;

namespace {

using Names = std::vector<std::pair<std::string, int>>;

std::string nameTable(int type, const Names& entries) {
    std::string data{static_cast<char>(type), static_cast<char>(8)};
    data += num14(static_cast<int>(entries.size())) + num14(0);
    for (const auto& [name, number] : entries) data += name8(name) + num14(number);
    return framed(0xFC, data);
}

// A full crosspoint map, one untagged entry (source, level 0) per destination.
std::string crosspointMap(const std::vector<int>& sources) {
    std::string data(1, '\0');
    data += num14(static_cast<int>(sources.size())) + num14(0);
    for (const int source : sources) data += num14(1) + std::string(1, '\0') + num14(source) + num14(0);
    return framed(0xF6, data);
}

Names destinations(int count, int placeholderAt = -1) {
    Names names;
    for (int d = 0; d < count; ++d) names.push_back({d == placeholderAt ? ChannelPlaceholder : "DST" + std::to_string(d), d});
    return names;
}

const Names Sources{{"SRC0", 0}, {"SRC1", 1}, {"SRC2", 2}, {"SRC3", 3}, {"SRC4", 4}, {"SRC5", 5}, {"SRC6", 6}, {"SRC7", 7}};

// The configured destination as the configuration file holds it (0-based).
std::int32_t savedOutputChannel(const std::string& appDir) {
    PanelState reread;
    InitPanelState(reread);
    reread.AppDir = appDir;
    FakeView quiet;
    Panel scratch{reread, quiet};
    if (!ReadIniFile(scratch)) return -1;
    return reread.OutputChannel;
}

// A TCP/IP panel connected to a server; the operator answers the login and
// the setup dialog as each test says.
struct TcpPanel {
    QTemporaryDir appDir;
    PanelState s;
    FakeView v;
    FakeSocket socket;
    FakeClock clock;
    Panel panel{s, v, &socket, &clock};

    explicit TcpPanel(int outputChannel) {
        InitPanelState(s);
        s.AppDir = appDir.path().toStdString() + "/";
        s.TcpIpMode = True;
        s.SocketConnected = True;
        s.OutputChannel = outputChannel;
        s.DisplayListFlags = "11111111";
        v.onSelectorChanged = [this] { StepSelector(panel); };
    }
    // The switcher link comes up and the tables arrive; without a map, the
    // map is held back.
    void tables(const Names& dests, const std::vector<int>* map) {
        SetSwitcherLink(panel, true);
        ProcessAlphaTable(panel, nameTable(10, Sources));
        ProcessAlphaTable(panel, nameTable(20, dests));
        ProcessAlphaTable(panel, nameTable(50, {}));
        if (map) ProcessCrosspointMap(panel, crosspointMap(*map));
        s.PendingRequests &= PendingXptMap;  // the inhibit map and salvos play no part here
    }
    void reconnect() {
        SetSwitcherLink(panel, false);
        s.LinkInitialised = False;
        s.PendingRequests = PendingAll;
        socket.sent.clear();
    }
    bool takeSends() {
        socket.sent.clear();
        PlacePreset("SRC2");
        Take(panel);
        return socket.sent.find('\xFE') != std::string::npos;
    }
    void PlacePreset(const std::string& name) {
        for (int p = 0; p < SourceEntryCount(s); ++p)
            if (s.SourceList[static_cast<std::size_t>(p)] == name8(name)) SetPresetToSourcePosition(s, p);
        DrawMainWindow(panel);
    }
};

// The operator's answer to the channel error's dialogs.
enum class Answer { LoginCancelled, SetupCancelled };
void answer(FakeView& v, PanelState& s, Answer a) {
    v.onLogin = [&s, a](const std::string&) { s.LoginOk = toVb(a != Answer::LoginCancelled); };
    v.onSetup = [](const std::string&) {};  // Cancel: nothing applied
}

void verifyControlsNone(const FakeView& v) {
    QCOMPARE(v.status[2], texts::DestControlledNone);
    QCOMPARE(v.input, std::string());
    QVERIFY(v.inputDimmed);
    QCOMPARE(v.inputDescription, std::string("No destination controlled"));
    QVERIFY(v.preset != texts::NoSystem && !v.preset.empty());  // the tables are shown
}

// A File-Mode panel started on the small switcher (4 destinations) with the
// configuration saying `output` (1-based) and a login password.
struct FilePanel {
    QTemporaryDir appDir;
    ServerDir dir;
    PanelState s;
    FakeView v;
    Panel panel{s, v};

    std::string app() const { return appDir.path().toStdString() + "/"; }
    explicit FilePanel(int output, const std::string& password = "secret") {
        dir.writeSmallSwitcher();
        PanelState settings;
        InitPanelState(settings);
        settings.AppDir = app();
        settings.ServerPath = dir.path();
        settings.OutputChannel = output - 1;
        settings.UserName = "op";
        settings.UserPassword = password;
        settings.TimeOutCycles = 3;
        if (!WriteIniFile(settings)) qFatal("cannot write the configuration");
    }
    void start() { StartUp(panel, app()); }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) FileModeTick(panel);
    }
    bool takeWrites() {
        std::filesystem::remove(dir.file("xpt00001.wcf"));
        const std::vector<int> offered = OfferedSourcePositions(s);
        if (!offered.empty()) SetPresetToSourcePosition(s, offered.front());
        Take(panel);
        return std::filesystem::exists(dir.file("xpt00001.wcf"));
    }
    int channelErrors() const {
        int n = 0;
        for (const auto& m : v.messages) n += m.title == "Channel Error";
        return n;
    }
};

using Records = std::vector<std::vector<int>>;

}  // namespace

Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Records)

class TestControlledDestination : public QObject {
    Q_OBJECT
private slots:
    // TCP/IP: the configured destination is not in use at a connection's
    // set-up, and the operator does not choose another.
    void tcpSetUpWithAWithdrawnDestinationControlsNone_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("placeholderAt");
        QTest::addColumn<Answer>("answer");
        QTest::newRow("renamed, login cancelled") << 4 << 2 << Answer::LoginCancelled;
        QTest::newRow("renamed, setup cancelled") << 4 << 2 << Answer::SetupCancelled;
        QTest::newRow("beyond the table, login cancelled") << 2 << -1 << Answer::LoginCancelled;
    }
    void tcpSetUpWithAWithdrawnDestinationControlsNone() {
        QFETCH(int, count);
        QFETCH(int, placeholderAt);
        QFETCH(Answer, answer);
        TcpPanel p(2);
        ::answer(p.v, p.s, answer);
        const std::vector<int> map(static_cast<std::size_t>(count), 6);
        p.tables(destinations(count, placeholderAt), &map);
        TcpPollTick(p.panel);
        QCOMPARE(p.v.messages.size(), std::size_t(1));
        QCOMPARE(p.v.messages[0].title, std::string("Channel Error"));
        QVERIFY(p.v.messages[0].text.rfind("Ch. 3 is", 0) == 0);
        verifyControlsNone(p.v);
        QVERIFY(!p.takeSends());
        QVERIFY(WriteIniFile(p.s));
        QCOMPARE(savedOutputChannel(p.s.AppDir), 2);  // the configured destination is kept

        // the next connection finds it in use again: it is controlled
        p.reconnect();
        const std::vector<int> fullMap{6, 6, 6, 6};
        p.tables(destinations(4), &fullMap);
        TcpPollTick(p.panel);
        QCOMPARE(p.v.messages.size(), std::size_t(1));
        QCOMPARE(p.v.status[2], texts::destControlled("DST2    "));
        QCOMPARE(p.v.input, name8("SRC6"));
        QVERIFY(p.takeSends());
    }

    // TCP/IP: the destination table shrinks under the controlled destination
    // while connected; when it grows back, the panel still controls none, and
    // a later connection shows only what a map reported, never a record's
    // start-up value as a "last known source".
    void tcpDestinationTableShrinksWhileConnected() {
        TcpPanel p(3);
        ::answer(p.v, p.s, Answer::LoginCancelled);
        const std::vector<int> map{6, 6, 6, 6};
        p.tables(destinations(4), &map);
        TcpPollTick(p.panel);
        QCOMPARE(p.v.input, name8("SRC6"));
        QVERIFY(p.v.messages.empty());

        // a Take waits for its confirmation as the destination goes
        QVERIFY(p.takeSends());
        QCOMPARE(p.v.takeLabel, texts::TakePending);
        ProcessAlphaTable(p.panel, nameTable(20, destinations(2)));
        QVERIFY(!p.takeSends());  // at once, before the tick reports it
        TcpPollTick(p.panel);
        QCOMPARE(p.v.messages.size(), std::size_t(1));
        QVERIFY(p.v.messages[0].text.rfind("Ch. 4 is", 0) == 0);
        verifyControlsNone(p.v);
        // the wait ends without a verdict: nothing is shown for that destination
        p.clock.advance(TakeDeadlineTcp * 2);
        TakeWatchTick(p.panel);
        QCOMPARE(p.v.takeLabel, std::string());
        TcpPollTick(p.panel);
        QCOMPARE(p.v.messages.size(), std::size_t(1));  // reported once

        ProcessAlphaTable(p.panel, nameTable(20, destinations(4)));
        TcpPollTick(p.panel);
        verifyControlsNone(p.v);
        QVERIFY(!p.takeSends());

        // a new connection checks it afresh once its tables are all in
        p.reconnect();
        p.tables(destinations(4), nullptr);
        TcpPollTick(p.panel);
        verifyControlsNone(p.v);
        ProcessCrosspointMap(p.panel, crosspointMap({6, 6, 6, 5}));
        TcpPollTick(p.panel);
        QCOMPARE(p.v.status[2], texts::destControlled("DST3    "));
        QCOMPARE(p.v.input, name8("SRC5"));
        QVERIFY(!p.v.inputDimmed);
        QCOMPARE(p.v.messages.size(), std::size_t(1));
    }

    // The Source window says "Last known source" only of a source that was
    // reported: not before the first map, nor while the server's password
    // prompt waits on a first connection.
    void lastKnownSourceOnlyWhenReported() {
        TcpPanel p(1);
        DrawMainWindow(p.panel);  // connected, nothing received (the password prompt's time)
        QCOMPARE(p.v.input, std::string());
        QVERIFY(p.v.inputDimmed);
        QVERIFY(p.v.inputDescription.rfind("Last known", 0) != 0);

        p.tables(destinations(4), nullptr);  // the map held back
        TcpPollTick(p.panel);
        QCOMPARE(p.v.input, std::string());
        QVERIFY(p.v.inputDescription.rfind("Last known", 0) != 0);

        ProcessCrosspointMap(p.panel, crosspointMap({6, 4, 6, 6}));
        QCOMPARE(p.v.input, name8("SRC4"));
        p.reconnect();
        p.tables(destinations(4), nullptr);
        QCOMPARE(p.v.input, name8("SRC4"));  // reported on the connection before
        QVERIFY(p.v.inputDimmed);
        QVERIFY(p.v.inputDescription.rfind("Last known source; not confirmed since ", 0) == 0);
    }

    // File Mode start-up: the configured destination is beyond the names;
    // the operator cancels the login twice. The next cycle shows the tables,
    // the panel controls none and the configured destination stays saved.
    void fileStartUpWithAnInvalidDestinationAndCancelledLogins() {
        FilePanel p(6);
        p.v.onLogin = [&](const std::string&) { p.s.LoginOk = False; };
        // The refresh timer goes on under the message box, as under any
        // modal window: cycles complete before the box is answered.
        p.v.onMessage = [&](const RecordedMessage& m) {
            if (m.title == "Error Reading File") p.ticks(2);
        };
        p.start();
        QCOMPARE(p.v.events, (std::vector<std::string>{"message:Channel Error", "login:", "message:Error Reading File",
                                                       "login:"}));
        QCOMPARE(p.v.input, texts::NoSystem);
        p.ticks(1);
        verifyControlsNone(p.v);
        QCOMPARE(p.v.windowCaption, texts::CaptionConnected);
        QCOMPARE(p.channelErrors(), 1);
        QVERIFY(!p.takeWrites());
        Unload_Program(p.panel);
        QCOMPARE(savedOutputChannel(p.app()), 5);
    }

    // File Mode while running: the names withdraw the controlled destination.
    void fileNamesWithdrawTheControlledDestination_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("placeholderAt");
        QTest::newRow("fewer destinations") << 3 << -1;
        QTest::newRow("renamed as not in use") << 4 << 3;
    }
    void fileNamesWithdrawTheControlledDestination() {
        QFETCH(int, count);
        QFETCH(int, placeholderAt);
        FilePanel p(4, "");
        p.v.onLogin = [&](const std::string&) { p.s.LoginOk = True; };
        p.v.onSetup = [](const std::string&) {};  // Cancel
        p.start();
        p.ticks(1);
        QCOMPARE(p.v.status[2], texts::destControlled(name8("OUT 3")));
        QVERIFY(p.takeWrites());

        std::vector<Channel> dests;
        for (int d = 0; d < count; ++d) dests.push_back({d == placeholderAt ? ChannelPlaceholder : "OUT " + std::to_string(d), d});
        const std::vector<Channel> sources{{"CAM 4", 3}, {"CAM 1", 0}, {"CAM 2", 1}, {"CAM 3", 2},
                                           {"VTR 1", 4}, {"VTR 2", 5}, {"GFX", 6}, {"BARS", 7}};
        p.dir.write("lalpha.ndf", LalphaFile(1201, sources, dests));
        p.ticks(1);
        QCOMPARE(p.channelErrors(), 1);
        QVERIFY(p.v.messages.back().text.rfind("Ch. 4 is", 0) == 0);
        QCOMPARE(p.v.events.back(), std::string("setup:Initial"));
        verifyControlsNone(p.v);
        QVERIFY(!p.takeWrites());
        p.ticks(3);
        QCOMPARE(p.channelErrors(), 1);
        QCOMPARE(p.s.MissedCycles, 0);
        QCOMPARE(p.s.OutputChannel, 3);
    }

    // File Mode: a crosspoint map with fewer records than the controlled
    // destination, and a routed source of -1, leave the Source window dimmed
    // with nothing named; the cycles still complete.
    void fileMapThatDoesNotDescribeTheDestination_data() {
        QTest::addColumn<Records>("records");
        QTest::addColumn<QString>("description");
        QTest::newRow("fewer records") << Records{{1}, {2}}
                                       << "No source reported for the destination yet";
        QTest::newRow("source -1") << Records{{1}, {2}, {3}, {-1}}
                                   << "Routed source not in the switcher's tables";
    }
    void fileMapThatDoesNotDescribeTheDestination() {
        QFETCH(Records, records);
        QFETCH(QString, description);
        FilePanel p(4, "");
        p.start();
        p.ticks(1);
        p.dir.write("lxptmap.ndf", LxptmapFile(2, records));
        p.ticks(3);
        QCOMPARE(p.s.MissedCycles, 0);
        QVERIFY(p.v.messages.empty());
        QCOMPARE(p.v.input, std::string());
        QVERIFY(p.v.inputDimmed);
        QCOMPARE(QString::fromStdString(p.v.inputDescription), description);
        QCOMPARE(p.v.windowCaption, texts::CaptionConnected);
    }

    // File Mode start-up read that fails after the names: both windows say
    // "NoSystem" until a cycle reads every table; a cycle that reads the
    // names and then misses a file does not show them.
    void fileStartUpFailingAfterTheNames_data() {
        QTest::addColumn<QString>("missing");
        QTest::newRow("crosspoint map") << "lxptmap.ndf";
        QTest::newRow("inhibit map") << "linhbt.ndf";
        QTest::newRow("status") << "Status.ndf";
    }
    void fileStartUpFailingAfterTheNames() {
        QFETCH(QString, missing);
        FilePanel p(1, "");
        p.dir.remove(missing.toStdString());
        p.start();
        QCOMPARE(p.v.input, texts::NoSystem);
        p.ticks(2);
        QCOMPARE(p.v.input, texts::NoSystem);
        QCOMPARE(p.v.preset, texts::NoSystem);
        QVERIFY(!p.takeWrites());

        p.dir.writeSmallSwitcher();
        p.ticks(1);
        QCOMPARE(p.v.input, name8("CAM 2"));
        QVERIFY(!p.v.inputDimmed);
        QCOMPARE(p.v.status[2], texts::destControlled(name8("OUT 0")));
    }

    // The setup dialog offers only destinations the panel accepts, and OK
    // refuses one that is not in use.
    void setupOffersOnlyDestinationsInUse() {
        PanelState s;
        InitPanelState(s);
        s.TcpIpMode = True;
        s.SwitcherLinkOk = True;
        s.LinkInitialised = True;
        s.PendingRequests = 0;
        s.NumDestinations = 4;
        s.DestList = {"DST0", ChannelPlaceholder, "{spare}", "DST3", "DST9"};
        s.DestListNumbers = {0, 1, 2, 3, 9};
        std::vector<std::string> offered;
        for (const DestinationEntry& e : ActivationDestinations(s)) offered.push_back(e.text);
        QCOMPARE(offered, (std::vector<std::string>{"DST0   (ch 1)", "DST3   (ch 4)"}));
        QVERIFY(DestinationInUse(s, 3));
        QVERIFY(!DestinationInUse(s, 1));
        QVERIFY(!DestinationInUse(s, 9));
    }
};

QTEST_GUILESS_MAIN(TestControlledDestination)
#include "tst_ControlledDestination.moc"
