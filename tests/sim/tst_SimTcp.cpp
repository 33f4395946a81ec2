// The TCP/IP half against real sockets on 127.0.0.1: answers to polls and
// table requests, takes and salvos reported to every panel, the login, and
// garbage that must change nothing.
#include "ServerMessages.h"
#include "SimTestHelpers.h"
#include "Simulator.h"
#include "TcpServer.h"

#include <QRandomGenerator>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace sim;
using simtest::hex;
using simtest::toHex;

namespace {

// Milliseconds each wait in these tests allows; the table-burst test waits ten times as long.
constexpr int Timeout = 5000;

// A panel's end of the connection, collecting everything it is sent.
struct Client {
    // readyRead is connected before connectToHost, so no early bytes are missed. Each read appends
    // to received, which only grows until a test clears it.
    explicit Client(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            const wire::Bytes bytes = simtest::fromQt(socket.readAll());
            received.insert(received.end(), bytes.begin(), bytes.end());
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // Parses hex text such as "F5" with simtest::hex before writing it.
    void send(const QString& bytes) { send(hex(bytes)); }
    void send(const wire::Bytes& bytes)
    {
        socket.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    // True when the last bytes received equal tail, whatever came before them.
    bool endsWith(const wire::Bytes& tail) const
    {
        return received.size() >= tail.size() && std::equal(tail.begin(), tail.end(), received.end() - static_cast<std::ptrdiff_t>(tail.size()));
    }

    QTcpSocket socket;
    wire::Bytes received;
};

struct TcpFixture {
    // The password is set before attach and listen, so even the first panel meets the login. The
    // server listens on port 0, and clients connect to whatever server.port() reports.
    explicit TcpFixture(const std::u16string& password = {})
        : model(simtest::smallSwitcher()), simulator(model, [this](const QString& line) { printed << line; })
    {
        server.setPassword(password);
        simulator.attach(&server);
        QString error;
        listening = server.listen(QHostAddress::LocalHost, 0, error);
    }
    // Waits until panelCount rises above its earlier value, so the server has registered the panel
    // before the test sends anything. Returns nullptr after Timeout, which every caller checks.
    std::unique_ptr<Client> connect()
    {
        const int before = server.panelCount();
        auto client = std::make_unique<Client>(server.port());
        if (!QTest::qWaitFor([&] { return server.panelCount() > before; }, Timeout))
            return nullptr;
        return client;
    }

    SwitcherModel model;
    QStringList printed;
    Simulator simulator;
    // server is built from the same model as simulator, after it, because it is declared later.
    TcpServer server{model};
    bool listening = false;
};

// The full answer to RequestAll, in this order: switcher type, source names, destination names,
// crosspoint map, inhibit map over every destination, salvo names, salvo events.
wire::Bytes allTables(const SwitcherModel& m)
{
    wire::Bytes out;
    for (const wire::Bytes& part : {msg::switcherType(m), msg::sourceNames(m), msg::destinationNames(m),
                                    msg::crosspointMap(m), msg::inhibitMap(m, 0, m.destinationCount()),
                                    msg::salvoNames(m), msg::salvoEvents(m)})
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The table request whose complete answer is allTables.
const QString RequestAll = QStringLiteral("F2 00 27 01 00 00 00 00 00 00 00 28 FF");

} // namespace

class tst_SimTcp : public QObject {
    Q_OBJECT

private slots:
    void pollIsAnsweredWithTheLinkState()
    {
        TcpFixture f;
        QVERIFY(f.listening);
        auto panel = f.connect();
        QVERIFY(panel);
        panel->send("F5");
        // While the link is up, a poll is answered with F4.
        QTRY_COMPARE_WITH_TIMEOUT(toHex(panel->received), QStringLiteral("F4"), Timeout);

        f.simulator.setLink(false); // pushed to the panel at once
        // After the link goes down, the pushed F1 arrives and every later poll is answered with F1
        // as well.
        QTRY_COMPARE_WITH_TIMEOUT(toHex(panel->received), QStringLiteral("F4 F1"), Timeout);
        panel->send("F5");
        QTRY_COMPARE_WITH_TIMEOUT(toHex(panel->received), QStringLiteral("F4 F1 F1"), Timeout);

        // The device query reaches the panel as 81 64 64 FF, and the panel's deviceAnswer is
        // logged.
        f.simulator.sendDeviceQuery();
        QTRY_COMPARE_WITH_TIMEOUT(toHex(panel->received), QStringLiteral("F4 F1 F1 81 64 64 FF"), Timeout);
        panel->send(msg::deviceAnswer());
        QTRY_VERIFY_WITH_TIMEOUT(f.printed.last().contains("answered the device query"), Timeout);
    }

    // Paused, the server keeps the connection but answers nothing, pushes
    // nothing; resumed, it answers what waited.
    void pausedServerKeepsTheConnectionButIsSilent()
    {
        TcpFixture f;
        QVERIFY(f.listening);
        auto panel = f.connect();
        QVERIFY(panel);
        // While paused, a poll and a link change bring nothing within 200 ms, yet the socket stays
        // connected and the panel is still counted.
        f.simulator.setPaused(true);
        panel->send("F5");
        f.simulator.setLink(false);
        QTest::qWait(200);
        QVERIFY(panel->received.empty());
        QCOMPARE(panel->socket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(f.server.panelCount(), 1);

        f.simulator.setPaused(false);
        // Exactly one F1 arrives after resuming.
        QTRY_COMPARE_WITH_TIMEOUT(toHex(panel->received), QStringLiteral("F1"), Timeout);
    }

    void tableRequestIsAnsweredTypeFirstThenNamesThenMaps()
    {
        TcpFixture f;
        auto panel = f.connect();
        QVERIFY(panel);
        panel->send(RequestAll);
        const wire::Bytes expected = allTables(f.model);
        // Waiting for the full size first lets the whole reply arrive; comparing hex strings then
        // shows where it differs.
        QTRY_COMPARE_WITH_TIMEOUT(panel->received.size(), expected.size(), Timeout);
        QCOMPARE(toHex(panel->received), toHex(expected));

        panel->received.clear();
        panel->send("F2 00 20 00 00 00 00 00 00 00 00 20 FF"); // inhibit map alone
        wire::Bytes inhibitOnly = msg::switcherType(f.model);
        const wire::Bytes map = msg::inhibitMap(f.model, 0, f.model.destinationCount());
        inhibitOnly.insert(inhibitOnly.end(), map.begin(), map.end());
        // A request for the inhibit map alone is still answered with the switcher type first, then
        // only the map.
        QTRY_COMPARE_WITH_TIMEOUT(toHex(panel->received), toHex(inhibitOnly), Timeout);
    }

    void takesAndSalvosAreReportedToEveryPanel()
    {
        TcpFixture f;
        auto first = f.connect();
        QVERIFY(first);
        auto second = f.connect();
        QVERIFY(second);

        first->send(wire::finish(hex("FE 04 08 02 00 01 00"))); // source 2 to destination 1
        const wire::Bytes take = hex("FE 04 08 02 00 01 00 0F FF");
        // The same take report reaches both panels, the sender included, and the log names the
        // sender "panel 1".
        QTRY_COMPARE_WITH_TIMEOUT(toHex(second->received), toHex(take), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(toHex(first->received), toHex(take), Timeout);
        QCOMPARE(f.model.routedSource(1), 2);
        QVERIFY(f.printed.contains(QStringLiteral("take: CAM 3 (2) -> PVW (1) [panel 1]")));

        second->received.clear();
        second->send("FE 00 08 7F 7F 00 00 06 FF"); // OFF to destination 0
        // The OFF take is reported with source 03, the small switcher's off source number.
        QTRY_COMPARE_WITH_TIMEOUT(toHex(second->received), QStringLiteral("FE 00 08 03 00 00 00 0B FF"), Timeout);
        QCOMPARE(f.model.routedSource(0), SwitcherModel::NoSource);

        second->received.clear();
        second->send("EA 64 00 00 64 FF"); // salvo 0 routes source 1 to destination 0
        // The salvo is reported to panels as an ordinary take of source 1 to destination 0.
        QTRY_COMPARE_WITH_TIMEOUT(toHex(second->received), QStringLiteral("FE 04 08 01 00 00 00 0D FF"), Timeout);
        QCOMPARE(f.model.routedSource(0), 1);

        f.simulator.dropConnections();
        QTRY_COMPARE_WITH_TIMEOUT(f.server.panelCount(), 0, Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(first->socket.state(), QAbstractSocket::UnconnectedState, Timeout);
    }

    void refusedTakesChangeNothing_data()
    {
        QTest::addColumn<QString>("message");
        // The bad-checksum row differs from the take accepted in
        // takesAndSalvosAreReportedToEveryPanel only in the byte before FF: 0E instead of 0F.
        QTest::newRow("bad checksum") << "FE 04 08 02 00 01 00 0E FF";
        QTest::newRow("no such source") << "FE 04 08 09 00 01 00 16 FF";
        QTest::newRow("unknown take mode") << "FE 05 08 02 00 01 00 10 FF";
        QTest::newRow("salvo out of range") << "EA 64 09 00 6D FF";
    }

    void refusedTakesChangeNothing()
    {
        QFETCH(QString, message);
        TcpFixture f;
        auto panel = f.connect();
        QVERIFY(panel);
        panel->send(message);
        // The poll follows the bad message, so an exact "F4" proves the bad message drew no reply.
        // Both routes keep their start values.
        panel->send("F5");
        QTRY_COMPARE_WITH_TIMEOUT(toHex(panel->received), QStringLiteral("F4"), Timeout);
        QCOMPARE(f.model.routedSource(1), 1);
        QCOMPARE(f.model.routedSource(0), 0);
    }

    void loginGuardsTablesAndTakes()
    {
        TcpFixture f(u"abc");
        auto panel = f.connect();
        QVERIFY(panel);
        const wire::Bytes request = msg::passwordRequest();
        // With a password set, the request for it is sent as soon as the panel connects.
        QTRY_COMPARE_WITH_TIMEOUT(toHex(panel->received), toHex(request), Timeout);

        panel->send(RequestAll); // held until the login
        panel->send(wire::finish(hex("FE 04 08 02 00 01 00")));
        panel->send(wire::finish(hex("80 00 03 61 62 64"))); // wrong
        panel->send("F5");
        // Before login the poll is answered, but the wrong password and the take change nothing.
        // The log never shows the attempted password.
        QTRY_COMPARE_WITH_TIMEOUT(toHex(panel->received), toHex(request) + " F4", Timeout);
        QCOMPARE(f.model.routedSource(1), 1);
        QVERIFY(f.printed.join('\n').contains("wrong password"));
        QVERIFY(!f.printed.join('\n').contains("abd"));

        panel->received.clear();
        // The right password releases the held table request, so exactly allTables arrives and
        // nothing for the earlier take.
        panel->send(wire::finish(hex("80 00 03 61 62 63")));
        const wire::Bytes tables = allTables(f.model);
        QTRY_COMPARE_WITH_TIMEOUT(panel->received.size(), tables.size(), Timeout);
        QCOMPARE(toHex(panel->received), toHex(tables));
        QVERIFY(f.printed.contains(QStringLiteral("panel 1 logged in")));
    }

    void thirdWrongPasswordClosesTheConnection()
    {
        TcpFixture f(u"abc");
        auto panel = f.connect();
        QVERIFY(panel);
        // MaxWrongLogins cancels in a row close the connection, and the panel count drops to 0.
        for (int attempt = 0; attempt < TcpServer::MaxWrongLogins; ++attempt)
            panel->send("80 00 00 00 FF"); // the prompt's Cancel
        QTRY_COMPARE_WITH_TIMEOUT(panel->socket.state(), QAbstractSocket::UnconnectedState, Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(f.server.panelCount(), 0, Timeout);
    }

    void garbageIsIgnoredAndTheLinkSurvives()
    {
        TcpFixture f;
        auto panel = f.connect();
        QVERIFY(panel);
        // The fixed seed makes the 64 KiB of junk the same on every run.
        QRandomGenerator random(1234);
        wire::Bytes junk(64 * 1024);
        for (auto& b : junk)
            b = static_cast<std::uint8_t>(random.bounded(256));
        panel->send(junk);
        panel->send(wire::Bytes(10000, 0xFC)); // command bytes without an end
        panel->send("FF 81 64 64 FF"); // a device query after it all
        // The device answer must end the received bytes, and the connection must survive all of
        // the junk.
        QTRY_VERIFY_WITH_TIMEOUT(panel->endsWith(msg::deviceAnswer()), Timeout);
        QCOMPARE(panel->socket.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(f.server.panelCount(), 1);
    }

    // Connections beyond the limit are closed at once; a place that frees up
    // is taken by the next panel.
    void panelsBeyondTheLimitAreRefused()
    {
        TcpFixture f;
        f.server.setMaxPanels(2);
        auto first = f.connect();
        auto second = f.connect();
        QVERIFY(first && second);
        // A bare Client is used because connect() would wait for a count that never rises. The
        // server closes it and logs exactly one refusal.
        Client third(f.server.port());
        QTRY_COMPARE_WITH_TIMEOUT(third.socket.state(), QAbstractSocket::UnconnectedState, Timeout);
        QCOMPARE(f.server.panelCount(), 2);
        QVERIFY(f.printed.filter(QStringLiteral("refused a connection")).size() == 1);
        // Once the first panel leaves, the count falls to 1, and a new panel is accepted and
        // answered.
        first->socket.disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(f.server.panelCount(), 1, Timeout);
        auto fourth = f.connect();
        QVERIFY(fourth);
        fourth->send("F5");
        QTRY_VERIFY_WITH_TIMEOUT(fourth->endsWith({msg::LinkUp}), Timeout);
    }

    // A panel that asks for the tables over and over without reading the
    // answers is not read from while its replies pile up; the server stays
    // responsive to other panels, and every request is answered once the
    // panel reads again.
    void panelThatTakesNoRepliesIsNotReadFrom()
    {
        // A 1000 × 1000 model makes each full reply large, so 300 replies far exceed what the
        // greedy reader takes in.
        SwitcherModel model(1000, 1000, SwitcherModel::TypeWithOff);
        QStringList printed;
        Simulator simulator(model, [&printed](const QString& line) { printed << line; });
        TcpServer server{model};
        simulator.attach(&server);
        QString error;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0, error));

        QTcpSocket greedy;
        // The 64 KiB read buffer limits how much QTcpSocket pulls from the system, so unread
        // replies back up toward the server.
        greedy.setReadBufferSize(64 * 1024);
        greedy.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(greedy.waitForConnected(Timeout));
        constexpr int requests = 300;
        QByteArray burst;
        for (int i = 0; i < requests; ++i)
            burst += QByteArray::fromHex(RequestAll.toLatin1().replace(' ', ""));
        greedy.write(burst);
        QTRY_VERIFY_WITH_TIMEOUT(!printed.filter(QStringLiteral("not taking its replies")).isEmpty(), Timeout);

        Client other(server.port());
        // Another panel is still answered while the greedy one is stalled.
        other.send("F5");
        QTRY_VERIFY_WITH_TIMEOUT(other.endsWith({msg::LinkUp}), Timeout);

        const auto expected = static_cast<qint64>(allTables(model).size()) * requests;
        // A read buffer size of 0 removes the limit. All bytes are then read and must equal 300
        // full replies exactly, none lost and none added.
        greedy.setReadBufferSize(0);
        qint64 received = 0;
        QVERIFY(QTest::qWaitFor([&] {
            received += greedy.readAll().size();
            return received >= expected;
        }, 10 * Timeout));
        QCOMPARE(received, expected);
    }
};

QTEST_GUILESS_MAIN(tst_SimTcp)
#include "tst_SimTcp.moc"
