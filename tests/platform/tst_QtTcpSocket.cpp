// The Qt socket adapter against a real server on 127.0.0.1.
#include "platform/QtTcpSocket.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <limits>

using routelet::platform::QtTcpSocket;

namespace {

// Records the adapter's events in order.
struct Recorder {
    QtTcpSocket socket;
    // Event names in the order the callbacks ran.
    QStringList events;
    std::string received;

    Recorder() {
        socket.onConnected = [this] { events << "connected"; };
        socket.onDataArrival = [this] {
            // Each arrival is drained with no size limit, so received holds every byte in the
            // order it came.
            received += socket.readAvailable(std::numeric_limits<std::size_t>::max());
            events << "data";
        };
        socket.onClosed = [this] { events << "closed"; };
    }
};

// Port 0 lets the system pick a free port; once the probe closes, nothing in this test listens
// there, so a connect to it is refused.
quint16 unusedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace

class TestQtTcpSocket : public QObject {
    Q_OBJECT
private slots:
    // The rows expect only four dotted numeric parts, each 0..255, with no blanks, and a port from
    // 1 to 65535.
    void rejectsWhatIsNoServerAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::newRow("empty") << "" << 1250;
        QTest::newRow("unconfigured 0.0.0.0") << "0.0.0.0" << 1250;
        QTest::newRow("three parts") << "10.1.2" << 1250;
        QTest::newRow("five parts") << "10.1.2.3.4" << 1250;
        QTest::newRow("part above 255") << "10.1.256.3" << 1250;
        QTest::newRow("host name") << "localhost" << 1250;
        QTest::newRow("trailing blank") << "127.0.0.1 " << 1250;
        QTest::newRow("empty part") << "127..0.1" << 1250;
        QTest::newRow("port 0") << "127.0.0.1" << 0;
        QTest::newRow("port above 65535") << "127.0.0.1" << 70000;
        QTest::newRow("negative port") << "127.0.0.1" << -1;
    }
    void rejectsWhatIsNoServerAddress() {
        QFETCH(QString, address);
        QFETCH(int, port);
        Recorder r;
        QVERIFY(!r.socket.connectToHost(address.toStdString(), port));
        // The pause gives any queued callback time to run, so an empty event list shows nothing
        // was raised.
        QTest::qWait(20);
        QVERIFY(r.events.isEmpty());
        QVERIFY(!r.socket.isConnected());
    }

    // Reading a socket that was never opened, or has been closed, finds
    // nothing and makes Qt print no warning (a start without a link did).
    void readingAClosedSocketIsQuiet() {
        // Any Qt warning matching this pattern during the test makes it fail.
        QTest::failOnWarning(QRegularExpression("device not open"));
        QtTcpSocket socket;
        QCOMPARE(socket.readAvailable(1024), std::string());
        socket.close();
        QCOMPARE(socket.readAvailable(1024), std::string());
    }

    // A reader that takes part of what arrived finds the rest still there,
    // and a sender faster than the reader is held back by the network, not
    // buffered without bound.
    void readsNoMoreThanAskedAndHoldsTheSenderBack() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QtTcpSocket socket;
        QVERIFY(socket.connectToHost("127.0.0.1", server.serverPort()));
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket* peer = server.nextPendingConnection();
        // 64 MiB, so much that after half a second the peer must still hold unsent bytes, as the
        // next check requires.
        const QByteArray flood(64 * 1024 * 1024, '\x01');
        peer->write(flood);
        QTest::qWait(500);  // the sender writes as far as the network lets it
        QVERIFY(peer->bytesToWrite() > 0);
        // Asking for 3 bytes gives exactly 3 even though far more are waiting.
        QCOMPARE(socket.readAvailable(3).size(), std::size_t(3));
        std::size_t received = 3;
        // Reads up to 1 MiB per poll until the total reaches 67108864 bytes, or fails after 30
        // seconds.
        QVERIFY(QTest::qWaitFor([&] {
            received += socket.readAvailable(1024 * 1024).size();
            return received == static_cast<std::size_t>(flood.size());
        }, 30000));
    }

    void connectsAndDeliversDataBeforeTheClose() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        Recorder r;
        QVERIFY(r.socket.connectToHost("127.0.0.1", server.serverPort()));
        // The exact list checks that connecting raised one event and nothing else.
        QTRY_COMPARE(r.events, QStringList{"connected"});
        QVERIFY(r.socket.isConnected());
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket* peer = server.nextPendingConnection();

        peer->write("\xF4\xF1 tail");
        peer->flush();
        // The disconnect follows the flush so the data is on its way before the close.
        peer->disconnectFromHost();
        QTRY_VERIFY(r.events.contains("closed"));
        QCOMPARE(r.received, std::string("\xF4\xF1 tail"));
        // Data events must all come before the single closed event.
        QCOMPARE(r.events.last(), QString("closed"));
        QCOMPARE(r.events.count("closed"), 1);
        QVERIFY(!r.socket.isConnected());
    }

    void refusedAttemptReportsClosedOnce() {
        Recorder r;
        // connectToHost returns true because the attempt started; the refusal arrives later as a
        // single closed event with no connected before it.
        QVERIFY(r.socket.connectToHost("127.0.0.1", unusedPort()));
        QTRY_COMPARE(r.events, QStringList{"closed"});
        // The extra wait catches a second closed event, which would break the comparison below.
        QTest::qWait(50);
        QCOMPARE(r.events, QStringList{"closed"});
    }

    void ownCloseRaisesNoEvent() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        Recorder r;
        QVERIFY(r.socket.connectToHost("127.0.0.1", server.serverPort()));
        QTRY_COMPARE(r.events, QStringList{"connected"});
        // Closing from this side raises no closed event, and writing afterwards returns -1.
        r.socket.close();
        QTest::qWait(50);
        QCOMPARE(r.events, QStringList{"connected"});
        QVERIFY(!r.socket.isConnected());
        QCOMPARE(r.socket.write("\xF5"), std::int64_t(-1));
    }

    void writesReachThePeer() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        Recorder r;
        QVERIFY(r.socket.connectToHost("127.0.0.1", server.serverPort()));
        QTRY_VERIFY(r.socket.isConnected());
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket* peer = server.nextPendingConnection();

        // The explicit length makes the string hold exactly the one byte.
        const std::string poll("\xF5", 1);
        QCOMPARE(r.socket.write(poll), std::int64_t(1));
        QTRY_VERIFY(peer->bytesAvailable() > 0);
        QCOMPARE(peer->readAll(), QByteArray("\xF5"));
    }

    void newAttemptDropsTheOldConnectionQuietly() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        Recorder r;
        QVERIFY(r.socket.connectToHost("127.0.0.1", server.serverPort()));
        QTRY_COMPARE(r.events, QStringList{"connected"});
        // Reconnecting while connected gives a second connected event, and the dropped connection
        // raises no closed event.
        QVERIFY(r.socket.connectToHost("127.0.0.1", server.serverPort()));
        QTRY_COMPARE(r.events, (QStringList{"connected", "connected"}));
        QTest::qWait(50);
        QCOMPARE(r.events.count("closed"), 0);
    }
};

QTEST_GUILESS_MAIN(TestQtTcpSocket)
#include "tst_QtTcpSocket.moc"
