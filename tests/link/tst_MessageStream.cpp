// The inhibit map and the salvo events decoded as they arrive: however much a
// message claims, the panel holds its tables plus a bounded buffer, gives the
// memory back when the message or the connection ends, and a message cut
// short or left unfinished changes nothing.
#include "link/ByteManipulation.h"
#include "link/Connection.h"
#include "link/Dispatcher.h"
#include "link/RxDrain.h"
#include "support/Bytes.h"
#include "support/FakeLink.h"
#include "support/TraceCapture.h"

#include <QtTest>

using namespace routelet;
using namespace routelet::test;
using namespace std::string_literals;

namespace {

constexpr int Destinations = 240;

// An inhibit map of every destination, each a full block of 16383 runs
// (about 7.9 MB); destination 7 has source 0 inhibited.
std::string wideInhibitMap() {
    std::string data = "\x00"s + num14(Destinations) + num14(0);
    for (int d = 0; d < Destinations; ++d) {
        data += num14(16383) + hex(d == 7 ? "41 00" : "01 00");
        data.append(std::size_t{16382} * 2, '\0');
    }
    return framed(0xF8, data);
}

// `salvos` salvos of `records` event records each; salvo k has key k % 5.
std::string salvoEvents(int salvos, int records) {
    std::string data = "\x00"s + num14(salvos) + num14(0);
    for (int k = 0; k < salvos; ++k) data += num14(k % 5) + num14(records) + std::string(std::size_t(records) * 13, '\x01');
    return framed(0xEB, data);
}

void prepareMaps(FakeLink& link) {
    link.state.NumSources = 4;
    link.state.NumDestinations = Destinations;
    link.state.InhibitMap.resize(Destinations, 4);
    link.state.PendingRequests = PendingInhibitMap | PendingSalvos;
}

// Delivers the bytes through the socket as the data-arrival event and the
// decode timer take them; returns the most the receive buffer held.
std::size_t deliver(FakeLink& link, const std::string& bytes) {
    link.socket.incoming = bytes;
    OnSocketDataArrival(link.panel);
    std::size_t mostHeld = 0;
    for (int tick = 0; tick < 1000000 && link.view.timerEnabled(MainTimer::Decode); ++tick) {
        mostHeld = std::max(mostHeld, link.state.RxBuffer.size());
        DecodeTick(link.panel);
    }
    return mostHeld;
}

bool streamHoldsNothing(const RxStream& st) {
    return !st.active && st.staged.rows() == 0 && st.keys.capacity() == 0 && st.head.capacity() <= 15;
}

}  // namespace

class TestMessageStream : public QObject {
    Q_OBJECT
private slots:
    // Regression: such messages were held whole until their end byte.
    void largeMessagesAreNeverHeldWhole_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("salvos");
        auto bytes = [](const std::string& m) { return QByteArray(m.data(), static_cast<qsizetype>(m.size())); };
        QTest::newRow("inhibit map, 7.9 MB") << bytes(wideInhibitMap()) << false;
        QTest::newRow("salvo events, 7.8 MB") << bytes(salvoEvents(600, 1000)) << true;
    }
    void largeMessagesAreNeverHeldWhole() {
        QFETCH(QByteArray, message);
        QFETCH(bool, salvos);
        FakeLink link;
        prepareMaps(link);
        const std::size_t mostHeld = deliver(link, message.toStdString() + hex("F5"));
        QVERIFY2(mostHeld <= RxHoldMargin, qPrintable(QString::number(mostHeld)));
        QVERIFY(link.socket.largestRead <= RxHoldMargin);
        QCOMPARE(link.sent(), std::string("F4"));  // the poll behind it
        QVERIFY(link.state.RxBuffer.capacity() <= 64 * 1024);
        QVERIFY(streamHoldsNothing(link.state.RxStreamed));
        if (salvos) {
            QCOMPARE(link.state.NumSalvos, 600);
            QCOMPARE(link.state.SalvoKeys.size(), std::size_t(600));
            QCOMPARE(link.state.SalvoKeys[599], std::int16_t(599 % 5));
            QCOMPARE(link.state.PendingRequests, PendingInhibitMap);
        } else {
            QCOMPARE(link.state.InhibitMap.at(7, 0), std::int16_t(1));
            QCOMPARE(link.state.InhibitMap.at(6, 0), std::int16_t(0));
            QCOMPARE(link.state.PendingRequests, PendingSalvos);
        }
    }

    // A message that ends other than as its layout says changes nothing,
    // wherever the bytes were cut.
    void unsoundMessageChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("sent");
        auto bytes = [](const std::string& m) { return QByteArray(m.data(), static_cast<qsizetype>(m.size())); };
        std::string map = wideInhibitMap();
        QTest::newRow("cut short by a poll") << bytes(map.substr(0, map.size() / 2) + hex("F5")) << "F4";
        std::string badSum = map;
        badSum[badSum.size() - 2] = static_cast<char>((badSum[badSum.size() - 2] + 1) & 127);
        QTest::newRow("wrong checksum") << bytes(badSum) << "";
        QTest::newRow("ended early") << bytes(map.substr(0, map.size() / 2) + hex("00 FF")) << "";
    }
    void unsoundMessageChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sent);
        FakeLink link;
        prepareMaps(link);
        link.state.InhibitMap.set(7, 3, 1);
        deliver(link, bytes.toStdString());
        QCOMPARE(link.state.InhibitMap.at(7, 0), std::int16_t(0));
        QCOMPARE(link.state.InhibitMap.at(7, 3), std::int16_t(1));
        QCOMPARE(link.state.PendingRequests & PendingInhibitMap, PendingInhibitMap);
        QCOMPARE(QString::fromStdString(link.sent()), sent);
        QVERIFY(streamHoldsNothing(link.state.RxStreamed));
    }

    // Regression: a message left unfinished kept its memory after the
    // connection ended, and after the next one began.
    void connectionEndGivesTheMemoryBack() {
        TraceCapture trace;
        FakeLink link;
        prepareMaps(link);
        const std::string map = wideInhibitMap();
        deliver(link, map.substr(0, map.size() / 2));
        QVERIFY(link.state.RxStreamed.active);
        QVERIFY(link.state.RxBuffer.empty());  // decoded as it came

        link.socket.connected = false;
        OnSocketClosed(link.panel);
        QVERIFY(streamHoldsNothing(link.state.RxStreamed));
        QCOMPARE(link.state.InhibitMap.at(7, 0), std::int16_t(0));
        QVERIFY(trace.text().find("left by a connection that has ended") != std::string::npos);

        // The rest of it, over a new connection, is not taken for a map.
        link.socket.connected = true;
        OnSocketConnected(link.panel);
        deliver(link, map.substr(map.size() / 2) + hex("F4"));
        QCOMPARE(link.state.InhibitMap.at(7, 0), std::int16_t(0));
        QVERIFY(link.state.RxBuffer.empty());
    }

    // The trace gives a streamed message one line: its first bytes, its
    // length and what it was.
    void longMessageIsTracedInOneLine() {
        TraceCapture trace;
        FakeLink link;
        prepareMaps(link);
        const std::string message = salvoEvents(600, 1000);
        deliver(link, message);
        const std::vector<std::string> lines = trace.lines();
        QCOMPARE(lines.size(), std::size_t(1));
        QVERIFY(lines[0].rfind("rx EB 00 58 04 00 00 00 00 68 07 01", 0) == 0);
        QVERIFY(lines[0].find(" ... (" + std::to_string(message.size()) + " bytes in all) | salvo events, 600 salvos") !=
                std::string::npos);
    }

    // The most salvos a message can name, fed as the socket delivers them:
    // one key is kept per salvo, the records never (the message of 16383
    // salvos of 16383 records, 3.5 GB, is taken in bench_link).
    void mostSalvosWithABoundedBuffer() {
        FakeLink link;
        prepareMaps(link);
        const std::string message = salvoEvents(16383, 100);
        constexpr std::size_t Piece = 64 * 1024;
        for (std::size_t at = 0; at < message.size(); at += Piece) {
            link.state.RxBuffer.append(message, at, Piece);
            while (ProcessCommand(link.panel)) {
            }
            QVERIFY(link.state.RxBuffer.empty());
            QVERIFY(link.state.RxStreamed.keys.capacity() <= 16383);
        }
        QCOMPARE(link.state.NumSalvos, 16383);
        QCOMPARE(link.state.SalvoKeys[16382], std::int16_t(16382 % 5));
        QCOMPARE(link.state.PendingRequests & PendingSalvos, 0);
        QVERIFY(streamHoldsNothing(link.state.RxStreamed));
    }
};

QTEST_GUILESS_MAIN(TestMessageStream)
#include "tst_MessageStream.moc"
