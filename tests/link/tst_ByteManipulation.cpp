/*
 * Checks the link byte helpers: 14-bit numbers held in two 7-bit bytes, the flag split from a run
 * byte, the checksum, the 32-bit mask layout, and the receive buffer kept in PanelState. The
 * buffer tests rely on TrimBuffer and DiscardFront advancing a consumed front, which RxPending and
 * FindEOM count from. The string itself is compacted only at times, and it gives back large
 * storage once emptied.
 */
#include "link/ByteManipulation.h"

#include "support/Bytes.h"

#include <QtTest>

using namespace routelet;
using routelet::test::hex;
using routelet::test::toHex;

class TestByteManipulation : public QObject {
    Q_OBJECT
private slots:
    void combineBytes_data() {
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("value");
        QTest::newRow("zero") << 0 << 0 << 0;
        // The low byte comes first and the high byte counts in 128s: 0x2C + 2 * 128 = 44 + 256 =
        // 300.
        QTest::newRow("300") << 0x2C << 0x02 << 300;
        // 127 + 127 * 128 = 16383, the most two 7-bit bytes hold.
        QTest::newRow("largest") << 127 << 127 << 16383;
        // 0x15 + 0x0A * 128 = 21 + 1280 = 1301.
        QTest::newRow("1301") << 0x15 << 0x0A << 1301;
    }
    void combineBytes() {
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(int, value);
        // CombineBytes must read the pair, and AppendNumber14 must build the same two bytes, low
        // byte first.
        QCOMPARE(CombineBytes(static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high)), value);
        std::string built;
        AppendNumber14(built, value);
        QCOMPARE(toHex(built), toHex(std::string{static_cast<char>(low), static_cast<char>(high)}));
    }

    void numbersThatDoNotFitAreRefused() {
        std::string built;
        QVERIFY_THROWS_EXCEPTION(LinkFault, AppendNumber14(built, 16384));
        QVERIFY_THROWS_EXCEPTION(LinkFault, AppendNumber14(built, -1));
        // A refused number appends nothing to the string.
        QVERIFY(built.empty());
    }

    void splitFlagBit_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("rest");
        // 0x45 is 0100 0101: bit 6 is the flag, and the low six bits give the length 5. In 0xC1,
        // bit 7 is dropped along with the flag.
        QTest::newRow("inhibited run, length 5") << 0x45 << 1 << 5;
        QTest::newRow("free run, length 63") << 0x3F << 0 << 63;
        QTest::newRow("bit 7 is cleared too") << 0xC1 << 1 << 1;
        QTest::newRow("bit 7 alone") << 0x80 << 0 << 0;
    }
    void splitFlagBit() {
        QFETCH(int, byte);
        QFETCH(int, flag);
        QFETCH(int, rest);
        auto b = static_cast<std::uint8_t>(byte);
        // SplitFlagBit returns the flag and leaves the remaining bits in b.
        QCOMPARE(int(SplitFlagBit(b)), flag);
        QCOMPARE(int(b), rest);
    }

    void calcChecksum_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("trailer");
        QTest::addColumn<int>("sum");
        // The first byte is left out of the sum, and so are trailer bytes at the end: 0x64 + 0x03
        // + 0x00 = 103. For the answer, a trailer of 2 drops 05 FF, leaving 04 + 01 = 5.
        QTest::newRow("salvo execute 3, as built") << QByteArray::fromHex("EA640300") << 0 << 103;
        QTest::newRow("device answer, received") << QByteArray::fromHex("81040105FF") << 2 << 5;
        // 0x64 + 0x64 = 200, and 200 mod 128 = 72.
        QTest::newRow("wraps at 128") << QByteArray::fromHex("FE6464") << 0 << 72;
        QTest::newRow("no data bytes") << QByteArray::fromHex("F200FF") << 2 << 0;
        QTest::newRow("command byte only") << QByteArray::fromHex("F2") << 0 << 0;
    }
    void calcChecksum() {
        QFETCH(QByteArray, message);
        QFETCH(int, trailer);
        QFETCH(int, sum);
        QCOMPARE(int(CalcChecksum(std::string_view(message.constData(), static_cast<std::size_t>(message.size())), trailer)),
                 sum);
    }

    void requestMaskGroups() {
        std::string built;
        AppendMask32(built, 21376);
        // The value is written as 7-bit groups, low first, in six bytes: 21376 = 167 * 128, giving
        // 00, then 167 mod 128 = 0x27, then 01. For 0x7FFFFFFF, four full groups of 0x7F are
        // followed by the remaining three bits as 07.
        QCOMPARE(toHex(built), std::string("00 27 01 00 00 00"));
        built.clear();
        AppendMask32(built, 0x7FFFFFFF);
        QCOMPARE(toHex(built), std::string("7F 7F 7F 7F 07 00"));
    }

    void trimBufferTakesFromTheFront() {
        PanelState s;
        s.RxBuffer = hex("01 02 03 04");
        // Bytes come from the pending front and are removed from it; a request for more than is
        // left returns only what remains.
        QCOMPARE(toHex(TrimBuffer(s, 1)), std::string("01"));
        QCOMPARE(toHex(std::string(RxPending(s))), std::string("02 03 04"));
        QCOMPARE(toHex(TrimBuffer(s, 3)), std::string("02 03 04"));  // exactly what is left
        QVERIFY(s.RxBuffer.empty());
        s.RxBuffer = hex("05 06");
        QCOMPARE(toHex(TrimBuffer(s, 10)), std::string("05 06"));  // more than is left
        QVERIFY(s.RxBuffer.empty());
    }

    void bytesTakenAreDroppedFromTheString() {
        PanelState s;
        s.RxBuffer = hex("F4") + std::string(200, '\x01');
        // 60 are taken and 141 remain; since 60 is fewer than 141, the string keeps all 201 bytes.
        DiscardFront(s, 60);
        // Taken bytes stay until they are at least as many as the rest ...
        QCOMPARE(s.RxBuffer.size(), std::size_t(201));
        QCOMPARE(RxPending(s).size(), std::size_t(141));
        // Now 101 have been taken against 100 left, so the taken front is cut off.
        DiscardFront(s, 41);
        QCOMPARE(s.RxBuffer.size(), std::size_t(100));
        // ... or the rest is small.
        DiscardFront(s, 40);
        // Only 40 have been taken against 60 left, yet the string is cut to 60, because the rest
        // is small.
        QCOMPARE(s.RxBuffer.size(), std::size_t(60));
        QCOMPARE(RxPending(s).size(), std::size_t(60));
    }

    // A large message is taken out whole whether it is copied or handed over
    // in the buffer's storage; what follows it stays pending, the end-byte
    // scan stays right.
    void largeMessageTakenWithWhatFollowsKept_data() {
        QTest::addColumn<int>("consumedBefore");
        QTest::addColumn<int>("bodyBytes");
        QTest::newRow("small message: copied") << 3 << 100;
        QTest::newRow("large message at the front: handed over") << 0 << 2 * 1024 * 1024;
        QTest::newRow("large message after consumed bytes: handed over") << 3 << 2 * 1024 * 1024;
    }
    void largeMessageTakenWithWhatFollowsKept() {
        QFETCH(int, consumedBefore);
        QFETCH(int, bodyBytes);
        PanelState s;
        // The message runs from F8 to its FF end byte, and F5 FC 01 follows it as the start of the
        // next one.
        const std::string message = hex("F8") + std::string(static_cast<std::size_t>(bodyBytes), '\x01') + hex("FF");
        s.RxBuffer = std::string(static_cast<std::size_t>(consumedBefore), '\x05') + message + hex("F5 FC 01");
        DiscardFront(s, consumedBefore);
        // FindEOM gives the length up to and including the end byte, counted from the pending
        // start, or 0 while no end byte is pending.
        QCOMPARE(FindEOM(s), static_cast<std::int32_t>(message.size()));
        QVERIFY(TrimBuffer(s, static_cast<std::int64_t>(message.size())) == message);
        QCOMPARE(toHex(std::string(RxPending(s))), std::string("F5 FC 01"));
        QCOMPARE(FindEOM(s), 0);  // no end byte behind the message yet
        s.RxBuffer += hex("FF");
        // The pending bytes are F5 FC 01 FF, so the end is at 4.
        QCOMPARE(FindEOM(s), 4);
    }

    // A buffer emptied after a large table gives its memory back; one that
    // only ever held small messages keeps its storage for the next ones.
    void emptiedBufferGivesLargeMemoryBack() {
        PanelState s;
        s.RxBuffer = hex("F8") + std::string(4 * 1024 * 1024, '\x01');
        TrimBuffer(s, static_cast<std::int64_t>(s.RxBuffer.size()));
        // Once emptied after a 4 MiB message, the buffer holds less than 1 MiB of storage.
        QVERIFY(s.RxBuffer.capacity() < 1024 * 1024);

        s.RxBuffer.reserve(4096);
        const std::size_t small = s.RxBuffer.capacity();
        s.RxBuffer += hex("F5 F5");
        DiscardFront(s, 2);
        // A buffer that only held small messages keeps its reserved capacity.
        QCOMPARE(s.RxBuffer.capacity(), small);
    }

    void findEomCountsFromThePendingBytes() {
        PanelState s;
        s.RxBuffer = hex("FC 0A 05");
        QCOMPARE(FindEOM(s), 0);
        s.RxBuffer += hex("01 FF F5");
        // FC 0A 05 01 FF ends at the fifth byte.
        QCOMPARE(FindEOM(s), 5);
        QCOMPARE(FindEOM(s), 5);  // asking again gives the same end
        TrimBuffer(s, 5);
        QCOMPARE(FindEOM(s), 0);
        s.RxBuffer += hex("FF");
        // After the trim only F5 is pending, and the added FF ends the message at 2.
        QCOMPARE(FindEOM(s), 2);
    }

    void findEomAfterTheBufferWasReplaced() {
        PanelState s;
        s.RxBuffer = hex("FC 01 02 03 04 05");
        QCOMPARE(FindEOM(s), 0);
        s.RxBuffer = hex("FF");  // shorter than before: the search starts over
        QCOMPARE(FindEOM(s), 1);
    }
};

QTEST_GUILESS_MAIN(TestByteManipulation)
#include "tst_ByteManipulation.moc"
