#include "link/Dispatcher.h"

#include "link/ByteManipulation.h"
#include "link/Connection.h"
#include "link/MessageBounds.h"
#include "link/RxDrain.h"
#include "support/Bytes.h"
#include "support/FakeLink.h"

#include <QtTest>

using namespace routelet;
using namespace routelet::test;

namespace {

// Switcher-type message for type 1301: an easy effect to watch.
const std::string SwitcherTypeMessage1301 = "E5 01 00 00 15 0A 00 00 20 FF";

// Salvo events for `salvos` salvos of `events` records each; salvo k has key
// k. `extra` data bytes follow the records, where the layout has none.
std::string salvoEvents(int salvos, int events, int extra) {
    std::string data = hex("00") + num14(salvos) + num14(0);
    for (int k = 0; k < salvos; ++k) data += num14(k) + num14(events) + std::string(std::size_t(events) * 13, '\x01');
    return framed(0xEB, data + std::string(std::size_t(extra), '\x02'));
}

// An inhibit map of `blocks` destinations with `runs` runs of one source
// each, and `extra` bytes after them.
std::string inhibitMap(int blocks, int runs, int extra) {
    std::string data = hex("00") + num14(blocks) + num14(0);
    for (int d = 0; d < blocks; ++d) {
        data += num14(runs);
        data.append(std::size_t(runs) * 2, '\0');
        for (std::size_t r = data.size() - std::size_t(runs) * 2; r < data.size(); r += 2) data[r] = '\x41';
    }
    return framed(0xF8, data + std::string(std::size_t(extra), '\x02'));
}

// The password prompt is modal: the decoder keeps running behind it.
class ModalPromptView : public FakeView {
public:
    Panel* panel = nullptr;
    bool nestedTook = false;
    void showServerPasswordPrompt() override {
        FakeView::showServerPasswordPrompt();
        nestedTook = ProcessCommand(*panel);
    }
};

}  // namespace

class TestDispatcher : public QObject {
    Q_OBJECT
private slots:
    void cutting_data() {
        QTest::addColumn<QString>("received");
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("tookOnLastCall");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("answered");
        QTest::addColumn<int>("switcherType");

        QTest::newRow("empty buffer") << "" << 1 << false << "" << "" << 0;
        QTest::newRow("data bytes only are emptied") << "01 02 7F" << 1 << true << "" << "" << 0;
        QTest::newRow("data bytes before a poll") << "01 02 F5" << 1 << true << "" << "F4" << 0;
        QTest::newRow("poll answered") << "F5" << 1 << true << "" << "F4" << 0;
        QTest::newRow("F3 taken and ignored") << "F3 F5" << 1 << true << "F5" << "" << 0;
        QTest::newRow("unfinished message waits") << "FC 0A 05" << 3 << false << "FC 0A 05" << "" << 0;
        QTest::newRow("poll inside an unfinished message waits")
            << "FC 0A 05 F5" << 2 << false << "FC 0A 05 F5" << "" << 0;
        QTest::newRow("end byte behind the poll: cut before it, poll handled")
            << "FC 0A 05 F5 FF" << 1 << true << "FF" << "F4" << 0;
        QTest::newRow("then the stray end byte is dropped") << "FC 0A 05 F5 FF" << 2 << true << "" << "F4" << 0;
        QTest::newRow("255 where a command is expected") << "FF F5" << 1 << true << "F5" << "" << 0;
        QTest::newRow("framed message") << QString::fromStdString(SwitcherTypeMessage1301) << 1 << true << "" << "" << 1301;
        QTest::newRow("two messages, first call") << QString::fromStdString(SwitcherTypeMessage1301 + " F5") << 1 << true << "F5"
                                                  << "" << 1301;
        QTest::newRow("two messages, two calls") << QString::fromStdString(SwitcherTypeMessage1301 + " F5") << 2 << true << ""
                                                 << "F4" << 1301;
        QTest::newRow("message cut short by another")
            << QString::fromStdString("FE 01 02 " + SwitcherTypeMessage1301) << 1 << true << "" << "" << 1301;
        QTest::newRow("message without a handler dropped") << "E8 01 01 FF F5" << 1 << true << "F5" << "" << 0;
        QTest::newRow("E9 dropped") << "E9 00 FF" << 1 << true << "" << "" << 0;
        QTest::newRow("wrong checksum taken off but ignored")
            << "E5 01 00 00 15 0A 00 00 21 FF" << 1 << true << "" << "" << 0;
    }
    void cutting() {
        QFETCH(QString, received);
        QFETCH(int, calls);
        QFETCH(bool, tookOnLastCall);
        QFETCH(QString, left);
        QFETCH(QString, answered);
        QFETCH(int, switcherType);
        FakeLink link;
        link.state.RxBuffer = hex(received.toStdString());
        bool took = false;
        for (int i = 0; i < calls; ++i) took = ProcessCommand(link.panel);
        QCOMPARE(took, tookOnLastCall);
        QCOMPARE(link.pending(), left.toStdString());
        QCOMPARE(link.sent(), answered.toStdString());
        QCOMPARE(int(link.state.SwitcherType), switcherType);
    }

    void messageArrivingInPiecesIsTakenWhole() {
        FakeLink link;
        const std::string table = framed(0xFC, hex("0A 05") + num14(1) + num14(0) + "ABCDE" + num14(0));
        link.state.RxBuffer = table.substr(0, 3);  // FC 0A 05
        QVERIFY(!ProcessCommand(link.panel));
        for (std::size_t at = 3; at + 1 < table.size(); ++at) {
            link.state.RxBuffer += table.substr(at, 1);
            QVERIFY(!ProcessCommand(link.panel));
            QCOMPARE(RxPending(link.state).size(), at + 1);
        }
        link.state.RxBuffer += table.substr(table.size() - 1);
        QVERIFY(ProcessCommand(link.panel));
        QVERIFY(link.state.RxBuffer.empty());
        QCOMPARE(link.state.SourceList, std::vector<std::string>{"ABCDE"});
    }

    void linkStateMessagesAnswerThePollCount() {
        FakeLink link;
        link.state.ServerLinkState = True;
        link.state.UnansweredPolls = 7;
        link.state.RxBuffer = hex("F4");
        QVERIFY(ProcessCommand(link.panel));
        QCOMPARE(link.state.UnansweredPolls, 0);
        // The link was already up: no new table request.
        QVERIFY(link.socket.writes.empty());

        link.state.ServerLinkState = False;
        link.state.UnansweredPolls = 9;
        const auto sourcesBefore = link.state.SourceList;
        link.state.RxBuffer = hex("F1");
        QVERIFY(ProcessCommand(link.panel));
        QCOMPARE(link.state.UnansweredPolls, 0);
        // Already down: the tables are left alone.
        QCOMPARE(link.state.SourceList, sourcesBefore);
        QVERIFY(link.socket.writes.empty());
    }

    // The longest message each command's layout allows, from the counts
    // that have arrived; counts still to come are taken at their largest.
    void longestMessageByLayout_data() {
        QTest::addColumn<QString>("front");
        QTest::addColumn<qulonglong>("longest");
        constexpr qulonglong largestCount = 16383;
        QTest::newRow("poll") << "F5" << 1ULL;
        QTest::newRow("take") << "FE" << 9ULL;
        QTest::newRow("switcher type") << "E5 01" << 10ULL;
        QTest::newRow("device query") << "81" << 5ULL;
        QTest::newRow("password request") << "F2 02" << 13ULL;
        QTest::newRow("names: 3 of 8 characters") << "FC 0A 08 03 00" << 39ULL;
        QTest::newRow("names: count still to come") << "FC 0A 08 03" << 9 + largestCount * 10;
        QTest::newRow("names: poll where the count goes") << "FC 0A 05 F5" << 9 + largestCount * 7;
        QTest::newRow("crosspoints: 2 tagged three-number blocks") << "F6 4A 02 00" << 8ULL + 2 * (3 + 64 * 7);
        QTest::newRow("crosspoints: 1 plain block") << "F6 01 01 00" << 8ULL + 1 * (3 + 64 * 4);
        QTest::newRow("crosspoints: mode still to come") << "F6" << 8 + largestCount * (3 + 64 * 7);
        QTest::newRow("inhibits: both blocks' runs in")
            << "F8 00 02 00 00 00 01 00 45 01 00 00" << qulonglong(6 + 4 + 2 + 2);
        QTest::newRow("inhibits: second block still to come")
            << "F8 00 02 00 00 00 01 00 45 01" << qulonglong(10 + (2 + 2 * largestCount) + 2);
        QTest::newRow("inhibits: runs count cut short by a poll") << "F8 00 02 00 00 00 F5 00" << 6ULL;
        QTest::newRow("salvo events: 2 salvos in")
            << "EB 00 02 00 00 00 03 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 05 00 00 00"
            << qulonglong(6 + (4 + 13) + 4 + 2);
        QTest::newRow("salvo events: events still to come")
            << "EB 00 02 00 00 00 03 00" << qulonglong(6 + 2 * (4 + 13 * largestCount) + 2);
        QTest::newRow("command without a handler") << "E8 01 02" << 65536ULL;
    }
    void longestMessageByLayout() {
        QFETCH(QString, front);
        QFETCH(qulonglong, longest);
        QCOMPARE(qulonglong(LongestMessage(hex(front.toStdString()))), longest);
    }

    // Whether a message is applied depends on its bytes alone, not on how
    // the network cuts them up: the same messages, delivered at once and in
    // chunks, with the decoder draining between chunks.
    // A streamed message cut short while no end byte has arrived: the
    // messages behind it wait for theirs as they do when the bytes come one
    // by one. Regression: taken at once, the run behind was dropped and the
    // last inhibit map begun.
    void cutShortStreamedMessageWithoutAnEndByte() {
        const std::string bytes = hex("F8 00 D8 F8 F8");
        FakeLink atOnce;
        atOnce.state.RxBuffer = bytes;
        while (ProcessCommand(atOnce.panel)) {
        }
        FakeLink oneByOne;
        for (char b : bytes) {
            oneByOne.state.RxBuffer += b;
            while (ProcessCommand(oneByOne.panel)) {
            }
        }
        QCOMPARE(atOnce.pending(), oneByOne.pending());
        QCOMPARE(atOnce.state.RxStreamed.active, oneByOne.state.RxStreamed.active);
        QCOMPARE(atOnce.pending(), std::string("D8 F8 F8"));
    }

    void applicationDoesNotDependOnPackets_data() {
        QTest::addColumn<int>("chunk");  // 0: everything at once
        QTest::newRow("at once") << 0;
        QTest::newRow("1 MiB chunks") << 1024 * 1024;
        QTest::newRow("64 KiB chunks") << 64 * 1024;
    }
    void applicationDoesNotDependOnPackets() {
        QFETCH(int, chunk);
        const std::vector<std::string> cases = {
            salvoEvents(600, 1000, 0),   // 7.8 MB, longer than any crosspoint map
            inhibitMap(8, 16383, 0),     // runs walked across chunks
            salvoEvents(3, 2, 4),        // regression: bytes after the layout are ignored, not the message
            inhibitMap(2, 3, 2),         // runs that do not fill the message
        };
        const std::vector<bool> applied = {true, true, true, false};
        for (std::size_t i = 0; i < cases.size(); ++i) {
            FakeLink link;
            link.state.PendingRequests = PendingAll;
            link.state.NumDestinations = 256;
            link.state.InhibitMap.resize(256, 4);
            const std::string& message = cases[i];
            const std::size_t step = chunk == 0 ? message.size() : static_cast<std::size_t>(chunk);
            for (std::size_t at = 0; at < message.size(); at += step) {
                link.state.RxBuffer.append(message, at, step);
                while (ProcessCommand(link.panel)) {
                }
                QVERIFY(RxPending(link.state).size() < std::max<std::size_t>(LongestMessage(RxPending(link.state)), 1));
            }
            const bool salvoCleared = (link.state.PendingRequests & PendingSalvos) == 0;
            const bool inhibitCleared = (link.state.PendingRequests & PendingInhibitMap) == 0;
            QVERIFY2((salvoCleared || inhibitCleared) == applied[i], qPrintable(QString("case %1").arg(i)));
            QVERIFY(link.state.RxBuffer.empty());
        }
    }

    // Bytes a connection left undecoded when it ended never act on the next
    // one, however it ended and whatever they hold: no answer, no login, no
    // table, no take; nor do they finish a message the new connection
    // continues. The new connection's own messages are handled as ever.
    void bytesOfAnEndedConnectionNeverActOnTheNext_data() {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("later");
        QTest::addColumn<QString>("answered");
        QTest::addColumn<int>("switcherType");
        QTest::addColumn<int>("source3");  // Crosspoints(3).Sources(0)
        const QString passwordRequest = "F2 02 00 00 00 00 00 00 00 00 00 02 FF";
        const QString take = "FE 04 08 02 00 03 00 11 FF";  // source 2 to destination 3
        QTest::newRow("its poll is not answered") << "F5" << "closed" << "" << "" << 0 << 0;
        QTest::newRow("its poll answer asks for no tables") << "F4" << "closed" << "" << "" << 0 << 0;
        QTest::newRow("its password request sends no login") << passwordRequest << "closed" << "" << "" << 0 << 0;
        QTest::newRow("its take is not applied") << take << "closed" << "" << "" << 0 << 0;
        QTest::newRow("its switcher type is not applied")
            << QString::fromStdString(SwitcherTypeMessage1301) << "closed" << "" << "" << 0 << 0;
        QTest::newRow("operator's Disconnect: its poll is not answered") << "F5" << "disconnected" << "" << "" << 0 << 0;
        QTest::newRow("connected again at once: its poll is not answered") << "F5" << "connect again" << "" << "" << 0 << 0;
        QTest::newRow("the new connection's poll is answered") << "FE 00 08" << "closed" << "F5" << "F4" << 0 << 0;
        QTest::newRow("new bytes do not finish its message") << "FE 00 08 02 00" << "closed" << "03 00 00 FF F5" << "F4" << 0 << 0;
        QTest::newRow("the same bytes over one connection make a take") << "" << "closed" << take << "" << 0 << 2;
    }
    void bytesOfAnEndedConnectionNeverActOnTheNext() {
        QFETCH(QString, earlier);
        QFETCH(QString, end);
        QFETCH(QString, later);
        QFETCH(QString, answered);
        QFETCH(int, switcherType);
        QFETCH(int, source3);
        FakeLink link;
        link.state.IpPassword = "pw";
        link.state.NumDestinations = 4;
        link.state.Crosspoints.assign(4, OutputRec{});
        link.state.RxBuffer = hex(earlier.toStdString());  // read, not yet decoded
        link.socket.connected = false;
        if (end == "closed")
            OnSocketClosed(link.panel);
        else if (end == "disconnected")
            DisconnectFromServer(link.panel);
        else
            ConnectToServer(link.panel);
        DecodeTick(link.panel);  // the decode timer runs on while the next attempt is under way
        link.socket.connected = true;
        OnSocketConnected(link.panel);
        link.socket.incoming = hex(later.toStdString());
        OnSocketDataArrival(link.panel);
        while (!link.state.RxBuffer.empty() && ProcessCommand(link.panel)) {
        }
        QCOMPARE(link.sent(), answered.toStdString());
        QCOMPARE(int(link.state.SwitcherType), switcherType);
        QCOMPARE(int(link.state.Crosspoints[3].Sources[0]), source3);
        QCOMPARE(link.state.ServerLinkState, False);
        QVERIFY(link.view.events.end() == std::find(link.view.events.begin(), link.view.events.end(), "serverpassword"));
        QCOMPARE(link.pending(), std::string());
    }

    // The socket is read no faster than the decoder takes the bytes: a
    // flood is held to the longest message at the front plus a margin, and
    // the memory goes back once it has been decoded.
    void floodIsHeldToTheLongestMessage_data() {
        QTest::addColumn<QByteArray>("flood");
        QTest::addColumn<qulonglong>("held");
        QTest::newRow("data bytes") << QByteArray(16 * 1024 * 1024, '\x01') << qulonglong(RxHoldMargin);
        const std::string widestMap = hex("F6 4A") + num14(16383) + num14(0);
        QTest::newRow("the widest crosspoint map, never ended")
            << (QByteArray::fromStdString(widestMap) + QByteArray(12 * 1024 * 1024, '\x01'))
            << qulonglong(LongestMessage(widestMap) + RxHoldMargin);
    }
    void floodIsHeldToTheLongestMessage() {
        QFETCH(QByteArray, flood);
        QFETCH(qulonglong, held);
        FakeLink link;
        link.socket.incoming = flood.toStdString() + hex("FF F5");
        OnSocketDataArrival(link.panel);
        std::size_t mostHeld = 0;
        for (int tick = 0; tick < 100000 && link.view.timerEnabled(MainTimer::Decode); ++tick) {
            mostHeld = std::max(mostHeld, RxPending(link.state).size());
            DecodeTick(link.panel);
        }
        QVERIFY(link.socket.incoming.empty());
        QVERIFY(link.state.RxBuffer.empty());
        QVERIFY2(mostHeld <= held, qPrintable(QString::number(mostHeld)));
        QVERIFY(link.socket.largestRead <= held);
        QVERIFY(link.state.RxBuffer.capacity() <= 64 * 1024);
        QCOMPARE(link.sent(), std::string("F4"));  // the poll behind the flood
    }

    // An inhibit map can be longer than any other message: a largest switcher
    // with 1 % of its cells inhibited sends about twice the longest
    // crosspoint map. Arriving in pieces, it is still taken whole.
    void inhibitMapLongerThanAnyOtherMessageIsTaken() {
        FakeLink link;
        constexpr int Blocks = 240;
        link.state.NumSources = 4;
        link.state.NumDestinations = Blocks;
        link.state.InhibitMap.resize(Blocks, 4);
        link.state.PendingRequests = PendingInhibitMap;
        std::string blocks;
        for (int d = 0; d < Blocks; ++d) {
            blocks += num14(16383) + hex(d == 7 ? "41 00" : "01 00");  // destination 7: source 0 inhibited
            for (int run = 1; run < 16383; ++run) blocks += hex("00 00");
        }
        const std::string message = framed(0xF8, std::string(1, '\0') + num14(Blocks) + num14(0) + blocks);
        QVERIFY(message.size() > 8 + std::size_t{16383} * (3 + 64 * 7));  // longer than the widest crosspoint map

        const std::size_t chunk = 64 * 1024;
        for (std::size_t at = 0; at < message.size(); at += chunk) {
            link.state.RxBuffer.append(message, at, chunk);
            while (ProcessCommand(link.panel)) {
            }
        }
        QCOMPARE(link.state.PendingRequests, 0);
        QCOMPARE(link.state.InhibitMap.at(7, 0), std::int16_t(1));
        QCOMPARE(link.state.InhibitMap.at(6, 0), std::int16_t(0));
    }

    void decoderRunsAgainWhileThePromptIsUp() {
        PanelState state;
        InitPanelState(state);
        ModalPromptView view;
        FakeSocket socket;
        Panel panel{state, view, &socket};
        view.panel = &panel;
        state.RxBuffer = hex("F2 02 00 00 00 00 00 00 00 00 00 02 FF F5 F3");
        QVERIFY(ProcessCommand(panel));
        QVERIFY(view.nestedTook);  // the poll behind the request was handled meanwhile
        QCOMPARE(toHex(socket.sent), std::string("F4"));
        QCOMPARE(toHex(std::string(RxPending(state))), std::string("F3"));
    }
};

QTEST_GUILESS_MAIN(TestDispatcher)
#include "tst_Dispatcher.moc"
