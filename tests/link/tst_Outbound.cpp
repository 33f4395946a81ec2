/*
 * Checks the routines that build and send panel messages against the exact bytes a FakeLink's
 * socket receives. It also checks how SendToSwitcher copes with a socket that is missing,
 * disconnected, backlogged or taking only part of a message. Expected bytes are hex strings.
 * Longer messages end in a checksum byte and FF, and 14-bit numbers go out as two seven-bit bytes,
 * low byte first, so source 300 becomes 2C 02.
 */
#include "link/Outbound.h"

#include "support/Bytes.h"
#include "support/FakeLink.h"

#include <QtTest>

using namespace routelet;
using namespace routelet::test;

class TestOutbound : public QObject {
    Q_OBJECT
private slots:
    void tableRequest_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("bytes");
        QTest::newRow("all tables") << 21376 << "F2 00 27 01 00 00 00 00 00 00 00 28 FF";
        QTest::newRow("inhibit map") << 4096 << "F2 00 20 00 00 00 00 00 00 00 00 20 FF";
        QTest::newRow("crosspoint map") << 128 << "F2 00 01 00 00 00 00 00 00 00 00 01 FF";
    }
    void tableRequest() {
        QFETCH(int, mask);
        QFETCH(QString, bytes);
        FakeLink link;
        // A request already awaited, so the test can show that the new mask is ORed in rather than
        // replacing it.
        link.state.PendingRequests = 1;
        SendInfoRequest(link.panel, mask);
        QCOMPARE(link.sent(), bytes.toStdString());
        QCOMPARE(link.state.PendingRequests, mask | 1);  // added to what was awaited
    }

    void crosspointChange_data() {
        QTest::addColumn<int>("switcherType");
        QTest::addColumn<int>("numSources");
        QTest::addColumn<int>("destination");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<bool>("offEntry");  // the source list ends with "- OFF -"
        // 300 is sent as 2C 02 and 5 as 05 00. The checksum 3F is the low seven bits of
        // 04+08+2C+02+05+00.
        QTest::newRow("source 300 to destination 5") << 1201 << 400 << 5 << 300 << "FE 04 08 2C 02 05 00 3F FF" << false;
        // With the last entry named OffSourceName on a 1301, the source goes out as 7F 7F and the
        // leading bytes as 00 08. The checksum is 0x10B, masked to 0B.
        QTest::newRow("OFF entry on a 1301") << 1301 << 41 << 5 << 40 << "FE 00 08 7F 7F 05 00 0B FF" << true;
        QTest::newRow("last source on a 1201 is ordinary") << 1201 << 41 << 5 << 40 << "FE 04 08 28 00 05 00 39 FF" << false;
        // The type came after the names: no OFF entry, so a real source.
        QTest::newRow("last source of a 1301 listed without OFF is ordinary")
            << 1301 << 41 << 5 << 40 << "FE 04 08 28 00 05 00 39 FF" << false;
        // 16383 is the largest value that fits two seven-bit bytes (7F 7F); one more is refused
        // with nothing sent.
        QTest::newRow("largest destination") << 1201 << 41 << 16383 << 0 << "FE 04 08 00 00 7F 7F 0A FF" << false;
        QTest::newRow("destination 16384 is not sent") << 1201 << 41 << 16384 << 0 << "" << false;
        QTest::newRow("negative source is not sent") << 1201 << 41 << 0 << -1 << "" << false;
    }
    void crosspointChange() {
        QFETCH(int, switcherType);
        QFETCH(int, numSources);
        QFETCH(int, destination);
        QFETCH(int, source);
        QFETCH(QString, bytes);
        QFETCH(bool, offEntry);
        FakeLink link;
        link.state.SwitcherType = static_cast<std::int16_t>(switcherType);
        link.state.NumSources = numSources;
        // Source lists sized to NumSources so lookups by source stay in range; the names
        // themselves do not matter.
        link.state.SourceList.assign(static_cast<std::size_t>(numSources), "SRC");
        link.state.SourceListNumbers.resize(static_cast<std::size_t>(numSources));
        if (offEntry) link.state.SourceList.back() = OffSourceName;
        SendCrosspointChange(link.panel, destination, source);
        QCOMPARE(link.sent(), bytes.toStdString());
    }

    void salvoExecute() {
        FakeLink link;
        link.state.SalvoSent = 3;
        // The test expects the SalvoSent counter to read 16383 after the execute goes out.
        SendSalvoExecute(link.panel, link.state.SalvoSent);
        QCOMPARE(link.sent(), std::string("EA 64 03 00 67 FF"));
        QCOMPARE(link.state.SalvoSent, std::int16_t(16383));
    }

    void login_data() {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QString>("bytes");
        // The checksum 29 is the low seven bits of 03+61+62+63, so the length byte is counted.
        QTest::newRow("three characters") << QByteArray("abc") << "80 00 03 61 62 63 29 FF";
        QTest::newRow("empty (the prompt's Cancel)") << QByteArray() << "80 00 00 00 FF";
        // 01+E9 is EA, masked to 6A; the byte is sent unconverted.
        QTest::newRow("Latin-1 as it is") << QByteArray("\xE9") << "80 00 01 E9 6A FF";
        QTest::newRow("zero bytes left out") << QByteArray("a\0b", 3) << "80 00 03 61 62 46 FF";
    }
    void login() {
        QFETCH(QByteArray, password);
        QFETCH(QString, bytes);
        FakeLink link;
        SendServerPassword(link.panel, password.toStdString());
        QCOMPARE(link.sent(), bytes.toStdString());
    }

    // A byte 255 in the login message ends it: neither the length byte nor
    // a password byte may be 255. Such passwords are refused where they are
    // entered; the sender sends nothing for one that gets here.
    void longestPassword() {
        FakeLink link;
        SendServerPassword(link.panel, std::string(254, 'a'));
        // 80, 00, the length byte, 254 password bytes, the checksum and FF make 259 bytes.
        QCOMPARE(link.socket.sent.size(), std::size_t(259));
        QCOMPARE(static_cast<unsigned char>(link.socket.sent[2]), 254u);
        for (const std::string& unsendable : {std::string(255, 'a'), std::string(256, 'a'), std::string("a\xFF" "b")}) {
            link.socket.sent.clear();
            SendServerPassword(link.panel, unsendable);
            // Nothing at all may go out for these, not even the header.
            QVERIFY(link.socket.sent.empty());
        }
    }

    void poll() {
        FakeLink link;
        SendPoll(link.panel);
        // A poll is the single byte F5, with no checksum and no end byte.
        QCOMPARE(link.sent(), std::string("F5"));
    }

    void nothingGoesOutWithoutAConnection() {
        FakeLink link;
        link.socket.connected = false;
        std::int16_t salvo = 3;
        QVERIFY(!SendToSwitcher(link.panel, hex("F5")));
        SendPoll(link.panel);
        SendCrosspointChange(link.panel, 1, 1);
        SendSalvoExecute(link.panel, salvo);
        SendServerPassword(link.panel, "x");
        // Checked on writes, not just on sent bytes, so no write was even attempted.
        QVERIFY(link.socket.writes.empty());

        // A Panel with a null socket pointer must also be refused without writing.
        Panel noSocket{link.state, link.view, nullptr};
        QVERIFY(!SendToSwitcher(noSocket, hex("F5")));
    }

    void partlyTakenMessageIsFinishedNotRepeated() {
        FakeLink link;
        // The socket accepts 3 bytes, then 2, then the rest. Each write must continue where the
        // last one stopped, so the 9 bytes arrive once, in three writes.
        link.socket.takeLimits = {3, 2, 100};
        QVERIFY(SendToSwitcher(link.panel, hex("FE 04 08 2C 02 05 00 3F FF")));
        QCOMPARE(link.sent(), std::string("FE 04 08 2C 02 05 00 3F FF"));
        QCOMPARE(link.socket.writes.size(), std::size_t(3));
    }

    void refusedMessageIsDropped() {
        FakeLink link;
        // The first write accepts nothing.
        link.socket.takeLimits = {0};
        QVERIFY(!SendToSwitcher(link.panel, hex("F5")));
        QVERIFY(link.socket.sent.empty());
        // A refused message is tried once and then dropped, not retried.
        QCOMPARE(link.socket.writes.size(), std::size_t(1));
        QVERIFY(SendToSwitcher(link.panel, hex("F5")));  // the next one goes out
    }

    void socketTakingTooLittleIsGivenUpInBoundedTime() {
        FakeLink link;
        // One byte per write; sending 100000 bytes this way must end in failure after fewer than
        // 1000 attempts.
        link.socket.takeLimits.assign(100000, 1);
        QVERIFY(!SendToSwitcher(link.panel, std::string(100000, '\x01')));
        QVERIFY(link.socket.writes.size() < 1000);
    }

    void serverThatStoppedReadingIsNotWaitedFor() {
        FakeLink link;
        // 1 << 20 bytes already waiting in the socket make the send fail before any write.
        link.socket.backlog = 1 << 20;
        QVERIFY(!SendToSwitcher(link.panel, hex("F5")));
        QVERIFY(link.socket.writes.empty());
    }
};

QTEST_GUILESS_MAIN(TestOutbound)
#include "tst_Outbound.moc"
