// The simulator's side of the wire: cutting what panels send into messages,
// and the exact bytes of the tables it sends.
#include "ServerMessages.h"
#include "SimTestHelpers.h"
#include "Wire.h"

#include <QtTest>

using namespace sim;
using simtest::hex;
using simtest::toHex;

class tst_SimWire : public QObject {
    Q_OBJECT

private:
    // Appends all the input at once, then drains next() until it returns an empty optional, giving
    // each whole message as hex; bytes of an unfinished message stay in the cutter for a later
    // append.
    static QStringList cutAll(wire::MessageCutter& cutter, const wire::Bytes& input)
    {
        cutter.append(input.data(), input.size());
        QStringList messages;
        while (auto message = cutter.next())
            messages << toHex(*message);
        return messages;
    }

private slots:
    void cutter_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("leftOver");

        QTest::newRow("poll") << "F5" << QStringList{"F5"} << 0;
        QTest::newRow("two messages") << "EA 64 03 00 67 FF F5" << QStringList{"EA 64 03 00 67 FF", "F5"} << 0;
        // Bytes below 0x80 that do not follow a command are thrown away, so 01 02 7F leave nothing
        // behind and F4 comes out alone.
        QTest::newRow("data bytes before a command are skipped") << "01 02 7F F4" << QStringList{"F4"} << 0;
        QTest::newRow("only data bytes") << "01 02 03" << QStringList{} << 0;
        // An end byte with no command before it is dropped.
        QTest::newRow("stray end byte") << "FF FF F5" << QStringList{"F5"} << 0;
        QTest::newRow("unfinished message waits") << "FE 04 08" << QStringList{} << 3;
        // A command byte arriving inside an unfinished message drops the unfinished bytes: FE 04
        // 08 vanish, then the poll and the complete message after it come out.
        QTest::newRow("message cut short by a poll")
            << "FE 04 08 F5 EA 64 03 00 67 FF" << QStringList{"F5", "EA 64 03 00 67 FF"} << 0;
        QTest::newRow("login with plain password") << "80 00 03 61 62 63 29 FF F5"
                                                   << QStringList{"80 00 03 61 62 63 29 FF", "F5"} << 0;
        // A login is cut by its length byte (02 here), not by the first FF, so FF E9 are password
        // bytes; its checksum is 02+FF+E9 = 490, and 490 mod 128 = 0x6A.
        QTest::newRow("login password holding FF and high bytes")
            << "80 00 02 FF E9 6A FF F5" << QStringList{"80 00 02 FF E9 6A FF", "F5"} << 0;
        QTest::newRow("empty login") << "80 00 00 00 FF" << QStringList{"80 00 00 00 FF"} << 0;
        // The expected checksum is 01+61 = 0x62, not 00, so the login is dropped; the two 00 bytes
        // after it are then skipped as loose data bytes.
        QTest::newRow("login with a bad checksum is dropped")
            << "80 00 01 61 00 FF 00 00 F5" << QStringList{"F5"} << 0;
        QTest::newRow("login with byte 1 not zero is dropped") << "80 05 F5" << QStringList{"F5"} << 0;
        QTest::newRow("unfinished login waits") << "80 00 03 61" << QStringList{} << 4;
    }

    // Checks both the messages cut and how many bytes remain buffered.
    void cutter()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, messages);
        QFETCH(int, leftOver);
        wire::MessageCutter cutter;
        QCOMPARE(cutAll(cutter, hex(input)), messages);
        QCOMPARE(static_cast<int>(cutter.buffered()), leftOver);
    }

    // The server's own byte routines against the wire format's worked
    // examples: every 7-bit group and the checksum's wrap.
    void numbersAndChecksums_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        // Seven-bit groups, low first: 300 = 2*128 + 44 gives 2C 02, and 1028 = 8*128 + 4 gives 04
        // 08.
        auto fourteen = [](int n) {
            wire::Bytes out;
            wire::appendFourteen(out, n);
            return toHex(out);
        };
        QTest::newRow("number below 128") << fourteen(5) << "05 00";
        QTest::newRow("number 300") << fourteen(300) << "2C 02";
        QTest::newRow("take mode 1028") << fourteen(1028) << "04 08";
        QTest::newRow("largest number, the OFF source") << fourteen(16383) << "7F 7F";
        QTest::newRow("beyond the range is clamped") << fourteen(20000) << "7F 7F";
        QTest::newRow("checksum of salvo 3's execute") << toHex(wire::finish(hex("EA 64 03 00"))) << "EA 64 03 00 67 FF";
        // 64+64 = 200, and 200 - 128 = 72 = 0x48: the command byte FC is not summed.
        QTest::newRow("checksum wraps at 128") << toHex(wire::finish(hex("FC 64 64"))) << "FC 64 64 48 FF";
        QTest::newRow("no data bytes") << toHex(wire::finish(hex("F2"))) << "F2 00 FF";
        QTest::newRow("crosspoint change, source 300 to destination 5")
            << toHex(wire::finish(hex("FE 04 08 2C 02 05 00"))) << "FE 04 08 2C 02 05 00 3F FF";
    }

    void numbersAndChecksums()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    // readFourteen reads a low and high group at the given offset; a frame is valid only with the
    // right checksum and a closing FF.
    void readsNumbersAndFrames()
    {
        QCOMPARE(wire::readFourteen(hex("2C 02"), 0), 300);
        QCOMPARE(wire::readFourteen(hex("7F 7F"), 0), 16383);
        QVERIFY(wire::hasValidFrame(hex("EA 64 03 00 67 FF")));
        QVERIFY(!wire::hasValidFrame(hex("EA 64 03 00 68 FF")));
        QVERIFY(!wire::hasValidFrame(hex("EA 64 03 00 67")));
    }

    // The first four bytes wait in the cutter between the two appends and join the second arrival
    // into one message.
    void cutterTakesAMessageSplitAcrossArrivals()
    {
        wire::MessageCutter cutter;
        QCOMPARE(cutAll(cutter, hex("FE 04 08 2C")), QStringList{});
        QCOMPARE(cutAll(cutter, hex("02 05 00 3F FF")), QStringList{"FE 04 08 2C 02 05 00 3F FF"});
    }

    // With room for 64 bytes, append reports false when 1000 command bytes overflow it, and
    // draining must leave it within that limit.
    void cutterStaysWithinItsCapacity()
    {
        wire::MessageCutter cutter(64);
        const wire::Bytes junk(1000, 0x81); // command bytes that never end
        QVERIFY(!cutter.append(junk.data(), junk.size()));
        while (cutter.next()) {}
        QVERIFY(cutter.buffered() <= 64);
        const wire::Bytes poll = hex("FF F5");
        cutter.append(poll.data(), poll.size());
        // the last unfinished message ends at the end byte (and fails its
        // handler's checks); the poll behind it gets through
        QStringList got;
        while (auto message = cutter.next())
            got << toHex(*message);
        QCOMPARE(got, (QStringList{"81 FF", "F5"}));
    }

    // The model is changed before the rows are built: source 2 to destination 0, the off source to
    // destination 1, and an inhibit at (1, 1), so the tables show these states.
    void tablesOfASmallSwitcher_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        SwitcherModel m = simtest::smallSwitcher();
        QVERIFY(m.route(2, 0) == RouteResult::Done);
        QVERIFY(m.route(m.offSourceNumber(), 1) == RouteResult::Done);
        QVERIFY(m.setInhibit(1, 1, true));

        QTest::newRow("switcher type 1301") << toHex(msg::switcherType(m)) << "E5 01 00 00 15 0A 00 00 20 FF";
        QTest::newRow("source names")
            << toHex(msg::sourceNames(m))
            << "FC 0A 08 03 00 00 00 43 41 4D 20 31 20 20 20 00 00 43 41 4D 20 32 20 20 20 01 00 "
               "43 41 4D 20 33 20 20 20 02 00 21 FF";
        QTest::newRow("destination names")
            << toHex(msg::destinationNames(m))
            << "FC 14 08 02 00 00 00 50 47 4D 20 20 20 20 20 00 00 50 56 57 20 20 20 20 20 01 00 40 FF";
        QTest::newRow("crosspoint map, second destination off")
            << toHex(msg::crosspointMap(m)) << "F6 00 02 00 00 00 01 00 00 02 00 00 00 00 00 00 05 FF";
        // A take to off is sent with mode 00 08 (1024) and the number just past the real sources,
        // where a take of a source uses 04 08 (1028).
        QTest::newRow("take to off names the source after the real ones")
            << toHex(msg::take(m, 1)) << "FE 00 08 03 00 01 00 0C FF";
        QTest::newRow("take of a source") << toHex(msg::take(m, 0)) << "FE 04 08 02 00 00 00 0E FF";
        QTest::newRow("inhibit row of one destination")
            << toHex(msg::inhibitMap(m, 1, 1)) << "F8 00 01 00 01 00 03 00 01 00 41 00 01 00 48 FF";
        QTest::newRow("salvo events with keys")
            << toHex(msg::salvoEvents(m))
            << "EB 00 02 00 00 00 00 00 01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 05 00 00 00 09 FF";
        QTest::newRow("password request") << toHex(msg::passwordRequest()) << "F2 02 00 00 00 00 00 00 00 00 00 02 FF";
        QTest::newRow("device answer") << toHex(msg::deviceAnswer()) << "81 04 01 05 FF";
    }

    void tablesOfASmallSwitcher()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    // A panel reads a run as value = bit 6 of the low byte, length =
    // high * 128 + (low & 63); bit 6 is never part of the length.
    void inhibitRunsDecodeToTheRow_data()
    {
        QTest::addColumn<int>("inhibitedFrom");
        QTest::addColumn<int>("inhibitedTo");
        QTest::addColumn<int>("sources");
        // Runs of up to 63 fit one piece because a length uses only the low 6 bits of the low byte
        // plus the high byte times 128; 64 cannot be written as high 0.
        QTest::newRow("single source") << 1 << 2 << 3;
        QTest::newRow("run of 63 fits one piece") << 0 << 63 << 64;
        QTest::newRow("run of 64 needs two pieces") << 0 << 64 << 70;
        QTest::newRow("run of 127") << 5 << 132 << 140;
        // 0x45 has bit 6 set (inhibited) and low bits 5, so the run is 1*128 + 5 = 133.
        QTest::newRow("run of 133 as in low 45 high 1") << 0 << 133 << 133;
        QTest::newRow("long run of 4000") << 10 << 4010 << 4096;
        QTest::newRow("nothing inhibited") << 0 << 0 << 200;
    }

    // Decodes the encoder's output with the panel's rule: a run count as a 14-bit number, then two
    // bytes per run. The runs laid end to end must rebuild the row exactly, so uninhibited sources
    // are written as runs too.
    void inhibitRunsDecodeToTheRow()
    {
        QFETCH(int, inhibitedFrom);
        QFETCH(int, inhibitedTo);
        QFETCH(int, sources);
        std::vector<bool> row(static_cast<std::size_t>(sources));
        for (int s = inhibitedFrom; s < inhibitedTo; ++s)
            row[static_cast<std::size_t>(s)] = true;
        wire::Bytes out;
        msg::appendInhibitRuns(out, row);

        const int runs = wire::readFourteen(out, 0);
        QCOMPARE(static_cast<int>(out.size()), 2 + 2 * runs);
        std::vector<bool> decoded;
        for (int r = 0; r < runs; ++r) {
            const std::uint8_t low = out.at(static_cast<std::size_t>(2 + 2 * r));
            const std::uint8_t high = out.at(static_cast<std::size_t>(3 + 2 * r));
            // Every byte must stay below 0x80, or a panel would take it for a command byte.
            QVERIFY(low < 128 && high < 128);
            decoded.insert(decoded.end(), static_cast<std::size_t>(high * 128 + (low & 63)), (low & 64) != 0);
        }
        QCOMPARE(decoded, row);
    }

    void readersOfPanelMessages()
    {
        // The mask is three 7-bit groups from byte 1, low first: 00, 0x27 and 0x01 give 39*128 +
        // 1*16384 = 21376; 0x20 alone gives 32*128 = 4096.
        QCOMPARE(msg::tableRequestMask(hex("F2 00 27 01 00 00 00 00 00 00 00 28 FF")), std::optional<int>(21376));
        QCOMPARE(msg::tableRequestMask(hex("F2 00 20 00 00 00 00 00 00 00 00 20 FF")), std::optional<int>(4096));
        QVERIFY(!msg::tableRequestMask(hex("F2 00 27 01 00 00 00 00 00 00 00 29 FF")));

        const auto change = msg::crosspointChange(hex("FE 04 08 2C 02 05 00 3F FF"));
        QVERIFY(change);
        QCOMPARE(change->mode, 1028);
        QCOMPARE(change->source, 300);
        QCOMPARE(change->destination, 5);
        const auto off = msg::crosspointChange(hex("FE 00 08 7F 7F 05 00 0B FF"));
        QVERIFY(off);
        QCOMPARE(off->mode, 1024);
        QCOMPARE(off->source, 16383);
        // A wrong checksum and a frame one data byte short are both refused.
        QVERIFY(!msg::crosspointChange(hex("FE 04 08 2C 02 05 00 3E FF")));
        QVERIFY(!msg::crosspointChange(hex("FE 04 08 2C 02 05 3F FF")));

        QCOMPARE(msg::salvoExecute(hex("EA 64 03 00 67 FF")), std::optional<int>(3));
        // The byte after EA must be 0x64: with 0x63 the frame is refused even though its checksum
        // 0x66 is right.
        QVERIFY(!msg::salvoExecute(hex("EA 63 03 00 66 FF")));

        const auto login = msg::login(hex("80 00 03 61 62 63 29 FF"));
        QVERIFY(login);
        QCOMPARE(login->characters, 3);
        QCOMPARE(login->password, hex("61 62 63"));
        QCOMPARE(msg::passwordBytes(u"abc"), hex("61 62 63"));
        // A character up to 0xFF gives one byte (é is E9), while 0x141 gives two, low first: 41
        // 01.
        QCOMPARE(msg::passwordBytes(u"\u00e9\u0141"), hex("E9 41 01"));

        // The query is accepted with one or two data bytes as long as the first is 0x64 and the
        // checksum matches.
        QVERIFY(msg::isDeviceQuery(hex("81 64 64 FF")));
        QVERIFY(msg::isDeviceQuery(hex("81 64 01 65 FF")));
        QVERIFY(!msg::isDeviceQuery(hex("81 63 63 FF")));
    }
};

// Runs every private slot with only a core application; the moc include below is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_SimWire)
#include "tst_SimWire.moc"
