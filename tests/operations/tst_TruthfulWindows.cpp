// The windows and the route agree: after the switcher's tables change, go
// away or come back, a Take sends what the Preset window shows or nothing,
// and the windows show the switcher's current state. Each case runs the
// panel's own handlers against the recording view.
#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "files/NetworkFiles.h"
#include "link/Connection.h"
#include "link/Inbound.h"
#include "operations/PresetChoices.h"
#include "operations/RefreshCycle.h"
#include "operations/SalvoMode.h"
#include "operations/Take.h"
#include "support/Bytes.h"
#include "support/FakeSocket.h"
#include "support/FakeView.h"
#include "support/NdfFixtures.h"

#include <QtTest>

#include <fstream>
#include <functional>

using namespace routelet;
using namespace routelet::test;

namespace {

std::string nameTable(int type, const std::vector<std::pair<std::string, int>>& entries) {
    std::string data{static_cast<char>(type), static_cast<char>(8)};
    data += num14(static_cast<int>(entries.size())) + num14(0);
    for (const auto& [name, number] : entries) data += name8(name) + num14(number);
    return framed(0xFC, data);
}

std::string salvoEvents(const std::vector<int>& keys) {
    std::string data(1, '\0');
    data += num14(static_cast<int>(keys.size())) + num14(0);
    for (const int key : keys) data += num14(key) + num14(0);
    return framed(0xEB, data);
}

std::string takeMessage(int source, int destination) { return framed(0xFE, num14(1028) + num14(source) + num14(destination)); }

// A TCP/IP panel with the link up and its tables in: sources Alpha1..Alpha4
// (numbers 0..3), destination 0 controlled, fed from source 0; salvos ALL
// (no key) and LOCK (key 3).
struct TcpPanel {
    PanelState s;
    FakeView v;
    FakeSocket socket;
    Panel panel{s, v, &socket};

    TcpPanel() {
        InitPanelState(s);
        s.TcpIpMode = True;
        s.SocketConnected = True;
        s.DisplayListFlags = "1111";
        v.onSelectorChanged = [this] { StepSelector(panel); };
        linkUpWithTables({0, 0});
    }
    void linkUpWithTables(const std::vector<int>& keys) {
        SetSwitcherLink(panel, true);
        ProcessAlphaTable(panel, nameTable(10, {{"Alpha1", 0}, {"Alpha2", 1}, {"Alpha3", 2}, {"Alpha4", 3}}));
        ProcessAlphaTable(panel, nameTable(20, {{"PGM", 0}, {"MON", 1}}));
        ProcessAlphaTable(panel, nameTable(50, {{"ALL", 0}, {"LOCK", 1}}));
        ReceiveSalvoEvents(panel, salvoEvents(keys));
        ProcessTake(panel, takeMessage(0, 0));
    }
    void dropAndReconnectWithoutTables() {
        SetSwitcherLink(panel, false);
        SetSwitcherLink(panel, true);
        socket.sent.clear();
    }
    void choose(const std::string& name) {
        for (const PresetChoice& c : PresetChoices(s))
            if (c.name == name8(name)) MovePresetTo(panel, c.position);
    }
    // The source of the crosspoint change sent, or -1 when none went out.
    int sentSource() const {
        const auto at = socket.sent.find('\xFE');
        if (at == std::string::npos || socket.sent.size() < at + 5) return -1;
        return static_cast<unsigned char>(socket.sent[at + 3]) + 128 * static_cast<unsigned char>(socket.sent[at + 4]);
    }
    bool salvoExecuted() const { return socket.sent.find('\xEA') != std::string::npos; }
};

}  // namespace

class TestTruthfulWindows : public QObject {
    Q_OBJECT
private slots:
    // A server that comes back without its tables: both windows say
    // "NoSystem" and a Take sends nothing, in every mode; once the tables
    // are back, a Take sends what the Preset window shows.
    void takeWithoutTablesSendsNothing_data() {
        QTest::addColumn<std::function<void(TcpPanel&)>>("prepare");
        QTest::newRow("crosspoint preset") << std::function<void(TcpPanel&)>([](TcpPanel& p) { p.choose("Alpha2"); });
        QTest::newRow("salvo key entry") << std::function<void(TcpPanel&)>([](TcpPanel& p) {
            ReceiveSalvoEvents(p.panel, salvoEvents({0, 3}));
            ToggleSalvoMode(p.panel);
            p.choose("LOCK");
            Take(p.panel);
            QVERIFY(isTrue(p.s.SalvoKeyEntry));
            MovePresetTo(p.panel, 2);  // "Key 004": the right key
        });
    }
    void takeWithoutTablesSendsNothing() {
        QFETCH(std::function<void(TcpPanel&)>, prepare);
        TcpPanel p;
        prepare(p);
        p.dropAndReconnectWithoutTables();
        Take(p.panel);
        QVERIFY(p.socket.sent.empty());
        QCOMPARE(p.v.preset, texts::NoSystem);
        QCOMPARE(p.v.input, texts::NoSystem);
        QCOMPARE(p.v.takeLabel, std::string());
        QVERIFY(isFalse(p.s.SalvoKeyEntry));

        p.linkUpWithTables({0, 3});
        if (!isFalse(p.s.SalvoMode)) ToggleSalvoMode(p.panel);
        Take(p.panel);
        const int position = p.sentSource() < 0 ? -1 : ListPositionOfSource(p.s, p.sentSource());
        QVERIFY(position >= 0);
        QCOMPARE(p.v.preset, p.s.SourceList.at(static_cast<std::size_t>(position)));
    }

    // Salvo keys belong to the connection they came with: a salvo of the
    // new server is not executed with the old server's keys.
    void salvoKeysOfAnEarlierConnectionAreNotUsed() {
        TcpPanel p;  // both salvos run without a key on the first server
        SetSwitcherLink(p.panel, false);
        SetSwitcherLink(p.panel, true);
        ProcessAlphaTable(p.panel, nameTable(10, {{"Alpha1", 0}, {"Alpha2", 1}, {"Alpha3", 2}, {"Alpha4", 3}}));
        ProcessAlphaTable(p.panel, nameTable(50, {{"ALL", 0}, {"LOCK", 1}}));
        ToggleSalvoMode(p.panel);
        p.choose("LOCK");
        p.socket.sent.clear();
        Take(p.panel);
        QVERIFY(!p.salvoExecuted());
        QVERIFY(isFalse(p.s.SalvoKeyEntry));

        SalvoMsgTick(p.panel);
        ReceiveSalvoEvents(p.panel, salvoEvents({0, 3}));  // now LOCK carries key 3
        ToggleSalvoMode(p.panel);
        p.choose("LOCK");
        Take(p.panel);
        QVERIFY(!p.salvoExecuted());
        QVERIFY(isTrue(p.s.SalvoKeyEntry));
        QCOMPARE(p.v.input, name8("LOCK"));
    }

    // After a link down the windows belong to "NoSystem" whatever the mode;
    // salvo mode's "Salvo Mode" is never dimmed as a last known source.
    void salvoModeTextsFollowTheState() {
        TcpPanel p;
        SetSwitcherLink(p.panel, false);
        ToggleSalvoMode(p.panel);
        ToggleSalvoMode(p.panel);
        QCOMPARE(p.v.input, texts::NoSystem);
        ToggleSalvoMode(p.panel);
        QCOMPARE(p.v.input, texts::NoSystem);
        QVERIFY(!p.v.inputDimmed);

        p.linkUpWithTables({0, 0});
        p.s.SocketConnected = False;  // nothing confirms the tables now
        DrawMainWindow(p.panel);
        QCOMPARE(p.v.input, std::string("Salvo Mode"));
        QVERIFY(!p.v.inputDimmed);
        ToggleSalvoMode(p.panel);
        QCOMPARE(p.v.input, name8("Alpha1"));
        QVERIFY(p.v.inputDimmed);
    }

    // File Mode: names rewritten under the preset. The preset stays on its
    // source while the names have it, or moves to the routed source; a Take
    // writes the number of the source the Preset window names.
    void fileModeNamesChangeUnderThePreset_data() {
        QTest::addColumn<QString>("rewrite");
        QTest::addColumn<QString>("presetAfter");
        QTest::newRow("same sources, reverse order, no destinations") << "reverse" << "SRC 4";
        QTest::newRow("fewer sources: the preset's is gone") << "fewer" << "SRC 1";
    }
    void fileModeNamesChangeUnderThePreset() {
        QFETCH(QString, rewrite);
        QFETCH(QString, presetAfter);
        ServerDir dir;
        PanelState s;
        FakeView v;
        Panel panel{s, v};
        InitPanelState(s);
        s.ServerPath = dir.path();
        dir.write("lalpha.ndf", LalphaFile(1201, NumberedChannels("SRC ", 6), NumberedChannels("OUT ", 2)));
        dir.write("lxptmap.ndf", LxptmapFile(1, {{1}, {2}}));
        dir.write("linhbt.ndf", LinhbtFile(2, 6, "000000000000"));
        dir.write("Status.ndf", StatusFile(1));
        QVERIFY(ReadServerFiles(panel));
        s.DisplayListFlags = "111111";
        FileModeTick(panel);
        MovePresetTo(panel, 4);
        QCOMPARE(v.preset, name8("SRC 4"));

        std::vector<Channel> sources = NumberedChannels("SRC ", 6);
        if (rewrite == "reverse") {
            std::reverse(sources.begin(), sources.end());
            dir.write("lalpha.ndf", LalphaFile(1201, sources, {}));
        } else {
            sources.resize(3);
            dir.write("lalpha.ndf", LalphaFile(1201, sources, NumberedChannels("OUT ", 2)));
        }
        FileModeTick(panel);
        QCOMPARE(QString::fromStdString(v.preset), QString::fromStdString(name8(presetAfter.toStdString())));
        Take(panel);
        std::ifstream in(s.ServerPath + "xpt00001.wcf", std::ios::binary);
        const int written = in.get();
        const int position = ListPositionOfSource(s, written);
        QVERIFY(position >= 0);
        QCOMPARE(v.preset, s.SourceList.at(static_cast<std::size_t>(position)));
    }

    // File Mode, 1201: the names grow; the selector, the finder and
    // type-to-find offer the same entries, all of them reachable.
    void growingNamesAreReachable() {
        ServerDir dir;
        PanelState s;
        FakeView v;
        Panel panel{s, v};
        InitPanelState(s);
        s.ServerPath = dir.path();
        dir.write("lalpha.ndf", LalphaFile(1201, NumberedChannels("IN ", 16), NumberedChannels("OUT ", 2)));
        dir.write("lxptmap.ndf", LxptmapFile(1, {{1}, {2}}));
        dir.write("linhbt.ndf", LinhbtFile(2, 16, std::string(32, '0')));
        dir.write("Status.ndf", StatusFile(1));
        s.DisplayListFlags.clear();  // every source shown, padded as the names grow
        QVERIFY(ReadServerFiles(panel));
        dir.write("lalpha.ndf", LalphaFile(1201, NumberedChannels("IN ", 40), NumberedChannels("OUT ", 2)));
        FileModeTick(panel);
        QCOMPARE(v.selMax, 39);
        const std::vector<PresetChoice> choices = PresetChoices(s);
        QCOMPARE(choices.size(), std::size_t(40));
        MovePresetTo(panel, choices.at(35).position);
        QCOMPARE(v.preset, name8("IN 35"));
        QCOMPARE(v.selValue, choices.at(35).position);
    }

    // Control bytes in a name are shown, the other characters kept.
    void controlBytesInNamesShowVisibly() {
        TcpPanel p;
        ProcessAlphaTable(p.panel, nameTable(10, {{std::string("\0CAM", 4), 0}, {"Alpha2", 1}}));
        QCOMPARE(p.v.input, std::string("^@CAM    "));
    }
};

QTEST_GUILESS_MAIN(TestTruthfulWindows)
#include "tst_TruthfulWindows.moc"
