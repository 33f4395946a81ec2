#include "link/Dispatcher.h"

#include "link/ByteManipulation.h"
#include "support/Bytes.h"
#include "support/FakeLink.h"

#include <QtTest>

using namespace routelet;
using namespace routelet::test;

namespace {

// Switcher-type message for type 1301: an easy effect to watch.
const std::string SwitcherTypeMessage1301 = "E5 01 00 00 15 0A 00 00 20 FF";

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

    void endlessMessageWithoutEndByteIsDropped() {
        FakeLink link;
        const std::string chunk(64 * 1024, '\x01');
        link.state.RxBuffer = hex("F6");
        std::size_t largest = 0;
        std::size_t delivered = 1;
        while (delivered < MaxMessageBytes + 2 * chunk.size()) {
            link.state.RxBuffer += chunk;
            delivered += chunk.size();
            ProcessCommand(link.panel);
            largest = std::max(largest, RxPending(link.state).size());
        }
        QVERIFY(largest < MaxMessageBytes + chunk.size());
        QVERIFY(RxPending(link.state).size() < 2 * chunk.size());
        // The link carries on with what follows.
        link.state.RxBuffer += hex("F5");
        while (ProcessCommand(link.panel)) {
        }
        QCOMPARE(link.sent(), std::string("F4"));
    }

    void oversizedMessageIsDroppedUpToTheNextCommandByte() {
        FakeLink link;
        link.state.RxBuffer = hex("F6") + std::string(MaxMessageBytes, '\x01') + hex("F5 02");
        QVERIFY(ProcessCommand(link.panel));
        QCOMPARE(link.sent(), std::string("F4"));
        QCOMPARE(link.pending(), std::string("02"));
    }

    void largestMessageStillWaitsForItsEnd() {
        FakeLink link;
        link.state.RxBuffer = hex("F6") + std::string(MaxMessageBytes - 2, '\x01');
        QVERIFY(!ProcessCommand(link.panel));
        QCOMPARE(RxPending(link.state).size(), MaxMessageBytes - 1);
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
        QVERIFY(message.size() > MaxMessageBytes);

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
