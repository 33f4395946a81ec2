/*
 * Tests for the handlers that read messages from the switcher server: device query, password
 * request, switcher type, name tables, crosspoint map, take, inhibit map and salvo events. Each
 * test builds a fresh FakeLink, sometimes fills its PanelState with loadSmallSwitcher, and builds
 * a message either from the local helpers or from hex text. It then passes the message to one
 * handler and checks the stored state, the bytes written to the socket and what the fake view
 * shows. The tests that reject a message check that nothing changed. Several tests also feed a
 * name table first, so a later map or take is read against the source count that the table set.
 */
#include "display/Selector.h"
#include "link/Inbound.h"

#include "support/Bytes.h"
#include "support/FakeLink.h"
#include "support/OfferedSources.h"

#include <QtTest>

using namespace routelet;
using namespace routelet::test;
using namespace std::string_literals;

namespace {

// Name table: type, characters per name, first entry read, (name, number)s.
std::string nameTable(int type, int length, int first, const std::vector<std::pair<std::string, int>>& entries) {
    // The type and the characters per name are single raw bytes. The tests pass types 10, 20, 30
    // and 50 and lengths up to 8, so nothing wraps.
    std::string data{static_cast<char>(type), static_cast<char>(length)};
    // The announced count is always entries.size(), so this helper cannot announce more entries
    // than it sends. The "count beyond the bytes" row in nameTableIgnored builds that case by
    // hand.
    data += num14(static_cast<int>(entries.size())) + num14(first);
    // Each name is appended as given, with no padding. Callers therefore pass names that are
    // already the announced length, for example "beta    " for length 8. A name of any other
    // length would make the message disagree with its own header.
    for (const auto& [name, number] : entries) data += name + num14(number);
    return framed(0xFC, data);
}

// Crosspoint map: mode, first destination, and the raw blocks.
std::string crosspointMap(int mode, int count, int firstDest, const std::string& blocks) {
    // The mode is one raw byte, and the blocks go in unchanged, so each test writes a block's
    // count, status byte and entries itself. Modes 0x40 and 0x4A are used below for tagged maps.
    return framed(0xF6, std::string(1, static_cast<char>(mode)) + num14(count) + num14(firstDest) + blocks);
}

// Same shape as crosspointMap, but with the mode byte fixed at zero.
std::string inhibitMap(int count, int firstDest, const std::string& blocks) {
    return framed(0xF8, std::string(1, '\0') + num14(count) + num14(firstDest) + blocks);
}

// The leading num14(1028) is fixed. Only the source and destination vary. The "ten bytes" row in
// takeIgnored appends one byte to this same body.
std::string takeMessage(int source, int destination) { return framed(0xFE, num14(1028) + num14(source) + num14(destination)); }

// The message is taken by value, so the caller's copy stays valid. Only the byte before the last
// is replaced, which the tests treat as the checksum. The result is a message whose single fault
// is its checksum.
std::string withChecksum(std::string message, int checksum) {
    message[message.size() - 2] = static_cast<char>(checksum);
    return message;
}

// A switcher of four sources and four destinations with every table in.
void loadSmallSwitcher(FakeLink& link) {
    // Sets the tables directly instead of through ProcessAlphaTable. The map, take and inhibit
    // tests can then start from a known four-by-four state without sending any name message first.
    PanelState& s = link.state;
    s.NumSources = 4;
    s.NumDestinations = 4;
    s.SourceList = {"S0", "S1", "S2", "S3"};
    s.SourceListNumbers = {0, 1, 2, 3};
    // Identity positions: source number n sits at list position n. The take test overrides these
    // to check look-ups through the map.
    s.SourcePositionTcp = {0, 1, 2, 3};
    s.SourcePosition = s.SourcePositionTcp;
    s.DestList = {"D0", "D1", "D2", "D3"};
    s.DestPosition = {0, 1, 2, 3};
    OutputRec reported;
    reported.Reported = true;  // every table is in, the map among them
    // Every destination record is marked Reported. Handlers that check whether a map has come in
    // therefore treat all four as known.
    s.Crosspoints.assign(4, reported);
    // Rows are destinations and columns are sources, as the row and column counts asserted in
    // sourceTableSortsByName and destinationTable show.
    s.InhibitMap.resize(4, 4);
    // No request is left awaited. Tests that need a pending bit set it afterwards, so a cleared
    // bit shows the handler cleared it.
    s.PendingRequests = 0;
    // OutputChannel 1 together with DestIndex 1 makes destination 1 the controlled one. The take,
    // selector and routes tests rely on this.
    s.OutputChannel = 1;
    s.DestIndex = 1;
    s.TcpIpMode = True;
}

}  // namespace

// Each slot creates its own FakeLink, so no state passes between tests or between data rows.
class TestInbound : public QObject {
    Q_OBJECT
private slots:
    // ---- device query, password request, switcher type ----

    void deviceQuery_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("answered");
        QTest::newRow("four bytes") << "81 64 64 FF" << true;
        QTest::newRow("five bytes") << "81 64 00 64 FF" << true;
        // Only the four-byte and five-byte forms are answered. A six-byte form, a wrong second
        // byte, a wrong checksum and a two-byte message all get no reply.
        QTest::newRow("six bytes") << "81 64 00 00 64 FF" << false;
        QTest::newRow("not a 'd'") << "81 65 65 FF" << false;
        QTest::newRow("wrong checksum") << "81 64 00 FF" << false;
        QTest::newRow("too short") << "81 FF" << false;
    }
    void deviceQuery() {
        QFETCH(QString, message);
        QFETCH(bool, answered);
        FakeLink link;
        ProcessDeviceQuery(link.panel, hex(message.toStdString()));
        // An empty expected string means nothing was written to the socket. link.sent() gives the
        // written bytes in the same spaced hex form.
        QCOMPARE(link.sent(), std::string(answered ? "81 04 01 05 FF" : ""));
    }

    void passwordRequestWithStoredPassword() {
        FakeLink link;
        link.state.IpPassword = "abc";
        ProcessPasswordRequest(link.panel, hex("F2 02 00 00 00 00 00 00 00 00 00 77 FF"));  // checksum not tested
        // With a stored password, the handler replies on the socket at once. No prompt event
        // reaches the view, as the next line checks.
        QCOMPARE(link.sent(), std::string("80 00 03 61 62 63 29 FF"));
        QVERIFY(link.view.events.empty());
    }

    // A stored password the login message cannot carry is not sent: the
    // operator is asked instead.
    void unsendableStoredPasswordAsksTheOperator() {
        FakeLink link;
        link.state.IpPassword = "ab\xFF";
        ProcessPasswordRequest(link.panel, hex("F2 02 00 00 00 00 00 00 00 00 00 02 FF"));
        // The operator is prompted, and no partial login is written.
        QCOMPARE(link.view.events, std::vector<std::string>{"serverpassword"});
        QVERIFY(link.socket.sent.empty());
    }

    void passwordRequestOpensOnePrompt() {
        FakeLink link;
        // Top-most is set so the test can see the window leave that order while the prompt is up.
        link.state.StayOnTop = ZOrderTopMost;
        const std::string request = hex("F2 02 00 00 00 00 00 00 00 00 00 02 FF");
        ProcessPasswordRequest(link.panel, request);
        QCOMPARE(link.view.events, std::vector<std::string>{"serverpassword"});
        // Two z-order changes, in this order: first not top-most, then top-most again.
        QCOMPARE(link.view.zOrders, (std::vector<std::int32_t>{ZOrderNotTopMost, ZOrderTopMost}));
        // This flag is what the second request finds set. While it is True, a repeated request
        // adds no event, no z-order change and no bytes.
        QCOMPARE(link.state.ServerPasswordOpen, True);
        ProcessPasswordRequest(link.panel, request);  // still open: nothing more
        QCOMPARE(link.view.events.size(), std::size_t(1));
        QCOMPARE(link.view.zOrders.size(), std::size_t(2));
        QVERIFY(link.socket.sent.empty());
    }

    void passwordRequestIgnored_data() {
        QTest::addColumn<QString>("message");
        // A wrong second byte, and lengths of 12 and 14 bytes where the handled form has 13.
        QTest::newRow("byte 1 is not 2") << "F2 03 00 00 00 00 00 00 00 00 00 03 FF";
        QTest::newRow("12 bytes") << "F2 02 00 00 00 00 00 00 00 00 02 FF";
        QTest::newRow("14 bytes") << "F2 02 00 00 00 00 00 00 00 00 00 00 02 FF";
    }
    void passwordRequestIgnored() {
        QFETCH(QString, message);
        FakeLink link;
        link.state.IpPassword = "abc";
        ProcessPasswordRequest(link.panel, hex(message.toStdString()));
        // Each message is tried both with and without a stored password, so neither the reply path
        // nor the prompt path may react to it.
        link.state.IpPassword.clear();
        ProcessPasswordRequest(link.panel, hex(message.toStdString()));
        QVERIFY(link.socket.sent.empty());
        QVERIFY(link.view.events.empty());
    }

    void switcherType_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("type");
        QTest::newRow("1301") << "E5 01 00 00 15 0A 00 00 20 FF" << 1301;
        // The row name says the bytes the 1301 row leaves zero are set here. A type still comes
        // out, so those bytes play no part in it.
        QTest::newRow("1201, unused bytes set") << "E5 01 05 06 31 09 07 08 55 FF" << 1201;
        // Rejected forms expect 0, the SwitcherType of a fresh FakeLink, so any write by the
        // handler would show.
        QTest::newRow("byte 1 is not 1") << "E5 02 00 00 15 0A 00 00 21 FF" << 0;
        QTest::newRow("wrong checksum") << "E5 01 00 00 15 0A 00 00 22 FF" << 0;
        QTest::newRow("nine bytes") << "E5 01 00 15 0A 00 00 20 FF" << 0;
    }
    void switcherType() {
        QFETCH(QString, message);
        QFETCH(int, type);
        FakeLink link;
        ProcessSwitcherType(link.panel, hex(message.toStdString()));
        QCOMPARE(int(link.state.SwitcherType), type);
    }

    // ---- name tables ----

    void sourceTableSortsByName() {
        FakeLink link;
        // Numbers 0, 1 and 2 are given to beta, Alpha and gamma in that order. This lets the sort
        // be told apart from wire order.
        const std::string message = nameTable(10, 8, 0, {{"beta    ", 0}, {"Alpha   ", 1}, {"gamma   ", 2}});
        QCOMPARE(message.size(), std::size_t(39));
        link.state.NoSystem = true;
        ProcessAlphaTable(link.panel, message);
        const PanelState& s = link.state;
        // Sorted by name: Alpha, beta, gamma. SourceListNumbers holds each sorted entry's number
        // (1, 0, 2). SourcePositionTcp is indexed by number: number 0 (beta) is at position 1,
        // number 1 (Alpha) at 0, number 2 at 2. Here both vectors happen to read {1, 0, 2}.
        QCOMPARE(s.SourceList, (std::vector<std::string>{"Alpha   ", "beta    ", "gamma   "}));
        QCOMPARE(s.SourceListNumbers, (std::vector<std::int16_t>{1, 0, 2}));
        QCOMPARE(s.SourcePositionTcp, (std::vector<std::int16_t>{1, 0, 2}));
        QCOMPARE(s.SourcePosition, (std::vector<std::int16_t>{1, 0, 2}));
        // SourceAlphas keeps wire order and gains one "- Off -" entry after the last name.
        QCOMPARE(s.SourceAlphas, (std::vector<std::string>{"beta    ", "Alpha   ", "gamma   ", "- Off -"}));
        QCOMPARE(s.NumSources, 3);
        // The columns follow the new source count of 3. The rows stay at the 256 destinations the
        // panel starts with, because only the source table came in.
        QCOMPARE(s.InhibitMap.rows(), 256);
        QCOMPARE(s.InhibitMap.cols(), 3);
        // Only the source-names bit is cleared. Every other awaited table stays awaited.
        QCOMPARE(s.PendingRequests, PendingAll & ~PendingSourceNames);
        QVERIFY(link.socket.sent.empty());  // the inhibit map is already asked for
        // "NoSystem" gives way to the names; no map has reported a source
        // yet, so none is named (not the record's start-up source 0, "beta").
        QCOMPARE(link.view.input, std::string());
        QVERIFY(link.view.inputDimmed);
    }

    void sourceTableOn1301AddsTheOffSource() {
        FakeLink link;
        link.state.SwitcherType = 1301;
        ProcessAlphaTable(link.panel, nameTable(10, 8, 0, {{"beta    ", 0}, {"Alpha   ", 1}, {"gamma   ", 2}}));
        const PanelState& s = link.state;
        // On a 1301 the "- OFF -" entry is appended after the names. That gives four sources:
        // number 3 at position 3, with a fourth inhibit column.
        QCOMPARE(s.NumSources, 4);
        QCOMPARE(s.SourceList.back(), std::string("- OFF -"));
        QCOMPARE(s.SourceListNumbers.back(), std::int16_t(3));
        QCOMPARE(s.SourcePosition.at(3), std::int16_t(3));
        QCOMPARE(s.InhibitMap.cols(), 4);
    }

    // A new count asks again for what the old one shaped and has come in
    // already; what was awaited before stays awaited. A map for more
    // destinations than the panel knew of was dropped if it came before the
    // names, so a destination count that grows asks for the map again.
    void countChangeAsksForTheMaps_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("pendingBefore");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("pendingAfter");
        // The three request messages the handler may send. Which one is written tells the test
        // which maps were asked for again.
        const QString inhibit = "F2 00 20 00 00 00 00 00 00 00 00 20 FF";
        const QString both = "F2 00 21 00 00 00 00 00 00 00 00 21 FF";
        const QString map = "F2 00 01 00 00 00 00 00 00 00 00 01 FF";
        // Worked row: nothing awaited and a source count that changes from the starting one. The
        // inhibit request goes out and its bit is set, and a salvos bit already set stays set.
        QTest::newRow("sources") << 10 << 0 << inhibit << int(PendingInhibitMap);
        QTest::newRow("sources, salvos still awaited")
            << 10 << int(PendingSalvos) << inhibit << int(PendingInhibitMap | PendingSalvos);
        // The inhibit map is already awaited, so nothing is sent: the handler does not ask twice
        // for the inhibit map.
        QTest::newRow("sources, inhibit map awaited already") << 10 << int(PendingInhibitMap) << "" << int(PendingInhibitMap);
        QTest::newRow("destinations fewer") << 20 << 0 << inhibit << int(PendingInhibitMap);
        QTest::newRow("destinations more") << 300 << 0 << both << int(PendingInhibitMap | PendingXptMap);
        // Unlike the inhibit map, the crosspoint map is asked for again even though its bit is
        // already set. A grown destination count sends the map request whatever is awaited.
        QTest::newRow("destinations more, both awaited")
            << 300 << int(PendingInhibitMap | PendingXptMap) << map << int(PendingInhibitMap | PendingXptMap);
    }
    void countChangeAsksForTheMaps() {
        QFETCH(int, table);
        QFETCH(int, pendingBefore);
        QFETCH(QString, sent);
        QFETCH(int, pendingAfter);
        FakeLink link;
        link.state.PendingRequests = pendingBefore;
        // 300 stands for a destination table that grows past the 256 the panel starts with.
        std::vector<std::pair<std::string, int>> entries{{"aa", 0}, {"bb", 1}};
        if (table == 300)
            for (int n = 2; n < 300; ++n) entries.emplace_back("cc", n);
        // The 300-entry list goes out as destination table 20, with two-character names to match
        // length 2.
        ProcessAlphaTable(link.panel, nameTable(table == 300 ? 20 : table, 2, 0, entries));
        QCOMPARE(link.sent(), sent.toStdString());
        QCOMPARE(link.state.PendingRequests, pendingAfter);
    }

    // A 1301's map that came before its names stored "nothing routed" as the
    // old count's OFF source; the names move it to the new OFF source.
    void offRouteFollowsANewSourceCount() {
        FakeLink link;
        link.state.SwitcherType = 1301;
        link.state.NumSources = 4;
        link.state.Crosspoints.resize(2);
        link.state.Crosspoints[0].SourceCount = 0;
        // Destination 0 holds "nothing routed" as source 3, the old OFF number for a count of 4.
        // Destination 1 holds the real source 2.
        link.state.Crosspoints[0].Sources[0] = 3;
        link.state.Crosspoints[0].Route = RouteKind::Nothing;
        link.state.Crosspoints[1].SourceCount = 1;
        link.state.Crosspoints[1].Sources[0] = 2;
        link.state.Crosspoints[0].Reported = link.state.Crosspoints[1].Reported = true;  // a map came before
        // Six names on a 1301 make seven sources, so the OFF number becomes 6. Record 0 moves
        // there and record 1's real source 2 stays.
        ProcessAlphaTable(link.panel, nameTable(10, 8, 0, {{"A       ", 0}, {"B       ", 1}, {"C       ", 2},
                                                           {"D       ", 3}, {"E       ", 4}, {"F       ", 5}}));
        QCOMPARE(link.state.Crosspoints[0].Sources[0], std::int16_t(6));
        QCOMPARE(link.state.Crosspoints[1].Sources[0], std::int16_t(2));
    }

    void sameSourceCountKeepsTheInhibitMap() {
        FakeLink link;
        loadSmallSwitcher(link);
        link.state.InhibitMap.set(2, 3, 1);
        // Four names against loadSmallSwitcher's four sources: the count does not change. The set
        // inhibit cell survives, and no map request is written, in contrast to
        // countChangeAsksForTheMaps.
        ProcessAlphaTable(link.panel, nameTable(10, 2, 0, {{"aa", 0}, {"bb", 1}, {"cc", 2}, {"dd", 3}}));
        QCOMPARE(link.state.InhibitMap.at(2, 3), std::int16_t(1));
        QVERIFY(link.socket.sent.empty());
    }

    void displayListFitsTheSourceCount_data() {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("previousCount");
        QTest::addColumn<QString>("fitted");
        // One flag per source, fitted to a three-name table. An empty list becomes all '1'. A
        // short list is padded with '1'.
        QTest::newRow("empty list offers every source") << "" << 256 << "111";
        QTest::newRow("short list padded with 1") << "0" << 256 << "011";
        // A longer list is cut to three only when the previous count (256) was larger than the new
        // one. After a growth from 2, all five flags are kept.
        QTest::newRow("long list cut when the switcher shrank") << "01010" << 256 << "010";
        QTest::newRow("long list kept when the switcher grew") << "01010" << 2 << "01010";
        QTest::newRow("exact length kept") << "010" << 256 << "010";
    }
    void displayListFitsTheSourceCount() {
        QFETCH(QString, flags);
        QFETCH(int, previousCount);
        QFETCH(QString, fitted);
        FakeLink link;
        link.state.DisplayListFlags = flags.toStdString();
        link.state.NumSources = previousCount;
        ProcessAlphaTable(link.panel, nameTable(10, 1, 0, {{"a", 0}, {"b", 1}, {"c", 2}}));
        QCOMPARE(link.state.DisplayListFlags, fitted.toStdString());
    }

    // Entries before the first one read are no entries: nothing offers them
    // and no number stands for them.
    void entriesBeforeTheFirstAreNotEntries() {
        FakeLink link;
        link.state.NoSystem = true;
        // The first entry read is entry 2, so "z" (5) and "y" (6) are skipped. b (1) and a (2) are
        // read and sorted to a, b. The count of four entries sets NumSources to 4. Numbers 0 and 3
        // have no entry, so they map to position -1.
        ProcessAlphaTable(link.panel, nameTable(10, 1, 2, {{"z", 5}, {"y", 6}, {"b", 1}, {"a", 2}}));
        const PanelState& s = link.state;
        QCOMPARE(s.SourceList, (std::vector<std::string>{"a", "b"}));
        QCOMPARE(s.SourceListNumbers, (std::vector<std::int16_t>{2, 1}));
        QCOMPARE(s.SourcePositionTcp, (std::vector<std::int16_t>{-1, 1, 0, -1}));
        QCOMPARE(s.NumSources, 4);
        // SourceAlphas is filled by entry index: b and a sit at 2 and 3, the skipped slots stay
        // empty, and "- Off -" follows.
        QCOMPARE(s.SourceAlphas, (std::vector<std::string>{"", "", "b", "a", "- Off -"}));
        QCOMPARE(OfferedSourcePositions(s), (std::vector<int>{0, 1}));
        // Only positions 0 and 1 are offered, so the selector's maximum is 1 and the preset falls
        // on position 0, "a".
        QCOMPARE(link.view.selMax, 1);
        QCOMPARE(link.view.preset, std::string("a"));  // no route reported yet: the first offered
        QVERIFY(link.view.inputDimmed);
    }

    void nameTableIgnored_data() {
        QTest::addColumn<QByteArray>("message");
        const std::string good = nameTable(10, 2, 0, {{"aa", 0}, {"bb", 1}});
        auto bytes = [](const std::string& m) { return QByteArray(m.data(), static_cast<qsizetype>(m.size())); };
        QTest::newRow("wrong checksum") << bytes(withChecksum(good, good[good.size() - 2] + 1));
        std::string longer = good;
        // One byte is inserted, then the body is framed again. The byte at the front and the two
        // at the end are dropped first, so the new checksum is valid and only the length is wrong.
        longer.insert(7, 1, 'x');
        QTest::newRow("one byte too many") << bytes(framed(0xFC, longer.substr(1, longer.size() - 3)));
        // Same reframing with one body byte dropped. The checksum is valid and the message is one
        // byte short.
        QTest::newRow("one byte short") << bytes(framed(0xFC, good.substr(1, good.size() - 4)));
        QTest::newRow("count beyond the bytes") << bytes(framed(0xFC, std::string("\x0A\x02", 2) + num14(16383) + num14(0)));
        QTest::newRow("header cut off") << bytes(hex("FC 0A 02 FF"));
    }
    void nameTableIgnored() {
        QFETCH(QByteArray, message);
        FakeLink link;
        // A full copy of the state, taken before the call, for the field-by-field checks.
        const PanelState before = link.state;
        ProcessAlphaTable(link.panel, message.toStdString());
        QCOMPARE(link.state.SourceList, before.SourceList);
        QCOMPARE(link.state.SourceAlphas, before.SourceAlphas);
        QCOMPARE(link.state.PendingRequests, before.PendingRequests);
    }

    // Nothing is stored from a table whose numbers are not all entries of it.
    void numberBeyondTheTableEndsTheHandling() {
        FakeLink link;
        const std::vector<std::string> alphasBefore = link.state.SourceAlphas;
        // Number 7 in a table of two entries. Nothing is stored: the lists keep the fresh
        // FakeLink's 256 entries and every table stays awaited.
        ProcessAlphaTable(link.panel, nameTable(10, 2, 0, {{"aa", 0}, {"bb", 7}}));
        QCOMPARE(link.state.SourceAlphas, alphasBefore);
        QCOMPARE(link.state.SourceList.size(), std::size_t(256));                             // not reached
        QCOMPARE(link.state.PendingRequests, PendingAll);
    }

    void destinationTable() {
        FakeLink link;
        link.state.OutputChannel = 1;
        // A value placed in record 1 shows that shrinking the records to the table's two keeps the
        // surviving ones.
        link.state.Crosspoints[1].Sources[0] = 42;
        // Sorted to MON, VTR. VTR is number 1, at position 1. With OutputChannel 1, DestIndex
        // becomes 1 and the status names VTR, followed by a trailing space.
        ProcessAlphaTable(link.panel, nameTable(20, 3, 0, {{"VTR", 1}, {"MON", 0}}));
        const PanelState& s = link.state;
        QCOMPARE(s.DestList, (std::vector<std::string>{"MON", "VTR"}));
        QCOMPARE(s.DestPosition, (std::vector<std::int16_t>{0, 1}));
        QCOMPARE(s.NumDestinations, 2);
        QCOMPARE(s.Crosspoints.size(), std::size_t(2));
        QCOMPARE(s.Crosspoints[1].Sources[0], std::int16_t(42));  // kept
        QCOMPARE(s.InhibitMap.rows(), 2);
        QCOMPARE(s.DestIndex, 1);
        QCOMPARE(link.view.status[2], std::string("Destination Controlled (VTR) "));
        QCOMPARE(s.PendingRequests, PendingAll & ~PendingDestNames);
    }

    void destinationTableWithoutTheOutputChannel() {
        FakeLink link;
        link.state.OutputChannel = 5;
        link.state.DestIndex = 3;
        link.state.PendingRequests = PendingDestNames;
        // Output channel 5 is not among the two destinations. The look-up fails, so DestIndex
        // keeps 3. The count fell from the starting one, so the inhibit map is awaited, as in the
        // "destinations fewer" row.
        ProcessAlphaTable(link.panel, nameTable(20, 1, 0, {{"A", 0}, {"B", 1}}));
        // The bit is cleared before the look-up that fails.
        QCOMPARE(link.state.PendingRequests, PendingInhibitMap);
        QCOMPARE(link.state.DestIndex, 3);
        // The panel controls no destination the table does not hold.
        QCOMPARE(link.view.status[2], texts::DestControlledNone);
    }

    void salvoTable() {
        FakeLink link;
        ProcessAlphaTable(link.panel, nameTable(50, 4, 0, {{"news", 0}, {"Live", 1}}));
        // Sorted by name, so "Live" comes before "news". The numbers and positions read {1, 0}
        // accordingly.
        QCOMPARE(link.state.SalvoNames, (std::vector<std::string>{"Live", "news"}));
        QCOMPARE(link.state.SalvoListNumbers, (std::vector<std::int16_t>{1, 0}));
        QCOMPARE(link.state.SalvoPosition, (std::vector<std::int16_t>{1, 0}));
        QCOMPARE(link.state.NumSalvos, 2);
        QCOMPARE(link.state.PendingRequests, PendingAll & ~PendingSalvos);

        ProcessAlphaTable(link.panel, nameTable(50, 4, 0, {}));
        // An empty salvo table leaves one empty name and a count of 0. Salvo events for no salvos
        // give "No Salvos" instead.
        QCOMPARE(link.state.SalvoNames, std::vector<std::string>{""});
        QCOMPARE(link.state.NumSalvos, 0);
    }

    void unknownTableTypeChangesNothingButSourceAlphas() {
        FakeLink link;
        // Type 30 is not handled as sources, destinations or salvos. The awaited tables and the
        // 256-entry source list stay as a fresh FakeLink has them.
        ProcessAlphaTable(link.panel, nameTable(30, 1, 0, {{"a", 0}}));
        QCOMPARE(link.state.PendingRequests, PendingAll);
        QCOMPARE(link.state.SourceList.size(), std::size_t(256));
    }

    // ---- crosspoint map ----

    void crosspointMapForAnotherDestination() {
        FakeLink link;
        loadSmallSwitcher(link);
        // Only the map bit is awaited, so the 0 checked afterwards shows exactly that bit was
        // cleared.
        link.state.PendingRequests = PendingXptMap;
        // one block for destination 2: two entries (3, level 1), (2, level 0), status 9
        ProcessCrosspointMap(link.panel, crosspointMap(0, 1, 2, num14(2) + "\x09" + num14(3) + num14(1) + num14(2) + num14(0)));
        // First destination 2 and a count of 1 write record 2 alone. Each (source, level) pair
        // fills Sources and Levels in order.
        const OutputRec& r = link.state.Crosspoints[2];
        QCOMPARE(int(r.SourceCount), 2);
        QCOMPARE(int(r.EntryStatus), 9);
        QCOMPARE(r.Sources[0], std::int16_t(3));
        QCOMPARE(r.Levels[0], std::int16_t(1));
        QCOMPARE(r.Sources[1], std::int16_t(2));
        QCOMPARE(int(r.LinkedCount), 0);
        QCOMPARE(link.state.PendingRequests, 0);
        QCOMPARE(link.state.Crosspoints[1].SourceCount, std::uint8_t(0));  // untouched
    }

    void crosspointMapTaggedWithThreeNumbers() {
        FakeLink link;
        loadSmallSwitcher(link);
        // mode 0x4A: tagged, mode 10; entries: linked dest 3, source 1, linked dest 0
        const std::string block = num14(3) + std::string(1, '\0') + "\x0A" + num14(3) + num14(4) + num14(5) + "\x01" +
                                  num14(1) + num14(6) + num14(7) + "\x0A" + num14(0) + num14(8) + num14(9);
        ProcessCrosspointMap(link.panel, crosspointMap(0x4A, 1, 0, block));
        // The block tags each entry with a byte followed by three numbers. From the asserts,
        // entries tagged 0x0A fill the linked arrays (destination, level, extra), and the 0x01
        // entry fills Sources and Extras. SourceCount counts all three entries.
        const OutputRec& r = link.state.Crosspoints[0];
        QCOMPARE(int(r.SourceCount), 3);
        QCOMPARE(int(r.LinkedCount), 2);
        QCOMPARE(r.LinkedDests[0], std::int16_t(3));
        QCOMPARE(r.LinkedLevels[0], std::int16_t(4));
        QCOMPARE(r.LinkedExtras[0], std::int16_t(5));
        QCOMPARE(r.LinkedDests[1], std::int16_t(0));
        QCOMPARE(r.LinkedExtras[1], std::int16_t(9));
        QCOMPARE(r.Sources[0], std::int16_t(1));  // entry 1 minus one linked entry before it
        QCOMPARE(r.Extras[0], std::int16_t(7));
        QCOMPARE(link.state.PendingRequests & PendingXptMap, 0);
    }

    void crosspointMapWithNothingRouted() {
        FakeLink link;
        loadSmallSwitcher(link);
        link.state.Crosspoints[3].Sources[0] = 1;
        // The block's count of 0 with status 0 replaces the preset source 1.
        ProcessCrosspointMap(link.panel, crosspointMap(0, 1, 3, num14(0) + "\x00"s));
        QCOMPARE(link.state.Crosspoints[3].Sources[0], std::int16_t(3));  // NumSources - 1
        QCOMPARE(int(link.state.Crosspoints[3].SourceCount), 0);
        QVERIFY(link.state.Crosspoints[3].Route == RouteKind::Nothing);
    }

    void crosspointMapRejected_data() {
        QTest::addColumn<QByteArray>("message");
        // Each row starts from source 2 at destination 0. A result of 1 means the first block,
        // whose entry names source 1, was written.
        QTest::addColumn<int>("sourcesOfDest0");  // entry 0 of destination 0 afterwards (was 2)
        QTest::addColumn<bool>("bitCleared");
        auto bytes = [](const std::string& m) { return QByteArray(m.data(), static_cast<qsizetype>(m.size())); };
        const std::string oneEntry = num14(1) + "\x00"s + num14(1) + num14(0);
        QTest::newRow("wrong checksum") << bytes(withChecksum(crosspointMap(0, 1, 0, oneEntry), 0)) << 2 << false;
        // With four destinations, first destinations of 5 and 4 are both refused before anything
        // is written.
        QTest::newRow("first destination beyond the table") << bytes(crosspointMap(0, 1, 5, oneEntry)) << 2 << false;
        QTest::newRow("first destination one past the end") << bytes(crosspointMap(0, 1, 4, oneEntry)) << 2 << false;
        // Regression: a map one stray byte too long wrote its records first.
        QTest::newRow("one stray byte: nothing written") << bytes(crosspointMap(0, 1, 0, oneEntry + "\x00"s)) << 2 << false;
        // Two blocks are announced but only one is sent, and the first is not written either. The
        // whole map is checked before any record changes.
        QTest::newRow("two blocks announced, one sent") << bytes(crosspointMap(0, 2, 0, oneEntry)) << 2 << false;
        QTest::newRow("second block with more than 64 entries")
            << bytes(crosspointMap(0, 2, 0, oneEntry + num14(65) + "\x00"s)) << 2 << false;
        QTest::newRow("more than 64 entries") << bytes(crosspointMap(0, 1, 0, num14(65) + "\x00"s)) << 2 << false;
        std::string linked = num14(33) + "\x00"s;
        for (int e = 0; e < 33; ++e) linked += "\x0A"s + num14(1) + num14(0);
        // Mode 0x40 with 33 entries, each tagged 0x0A, exceeds the limit of 32 linked entries.
        QTest::newRow("more than 32 linked entries") << bytes(crosspointMap(0x40, 1, 0, linked)) << 2 << false;
        // Five blocks for four destinations. Record 0 is written (it reads 1 afterwards), but the
        // map bit stays set. Blocks that fall within the table are stored before the handler stops
        // at the fifth.
        QTest::newRow("destination beyond the table") << bytes(crosspointMap(0, 5, 0, oneEntry + oneEntry + oneEntry + oneEntry + oneEntry))
                                                      << 1 << false;
    }
    void crosspointMapRejected() {
        QFETCH(QByteArray, message);
        QFETCH(int, sourcesOfDest0);
        QFETCH(bool, bitCleared);
        FakeLink link;
        loadSmallSwitcher(link);
        // Record 0 is preset to source 2 and marked reported, so any write from a rejected map
        // shows.
        link.state.Crosspoints[0].Sources[0] = 2;
        link.state.Crosspoints[0].Reported = true;
        link.state.PendingRequests = PendingXptMap;
        ProcessCrosspointMap(link.panel, message.toStdString());
        QCOMPARE(int(link.state.Crosspoints[0].Sources[0]), sourcesOfDest0);
        QCOMPARE((link.state.PendingRequests & PendingXptMap) == 0, bitCleared);
    }

    // ---- take ----

    void take_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("destination");
        QTest::addColumn<bool>("salvoMode");
        QTest::addColumn<QString>("shown");
        // loadSmallSwitcher makes destination 1 the controlled one. A take to it shows the taken
        // source's name: number 2 is listed as "S2".
        QTest::newRow("to the controlled destination") << 2 << 1 << false << "S2";
        // Regression: without the OFF source the last source is a real one and
        // is found through the name table's map, not by its number.
        QTest::newRow("the last source is found through the map") << 3 << 1 << false << "X";
        // The window always shows the controlled destination's source (here
        // source 0, "Y"), or what salvo mode shows.
        QTest::newRow("to another destination") << 2 << 0 << false << "Y";
        QTest::newRow("in salvo mode") << 2 << 1 << true << "Salvo Mode";
        // A source the tables do not have is named by its channel, dimmed.
        QTest::newRow("source beyond the list") << 9 << 1 << false << "Ch. 10";
    }
    void take() {
        QFETCH(int, source);
        QFETCH(int, destination);
        QFETCH(bool, salvoMode);
        QFETCH(QString, shown);
        FakeLink link;
        loadSmallSwitcher(link);
        // Positions and numbers are scrambled so that a look-up by number and a look-up by
        // position give different names.
        link.state.SourcePositionTcp = {3, 2, 0, 1};
        link.state.SourcePosition = link.state.SourcePositionTcp;
        link.state.SourceListNumbers = {2, 3, 0, 1};
        link.state.SourceList = {"S2", "X", "Y", "S3"};
        link.state.SalvoMode = toVb(salvoMode);
        // "before" is never a correct answer, so every row checks that the view was rewritten.
        link.view.input = "before";
        ProcessTake(link.panel, takeMessage(source, destination));
        // The taken source is stored as entry 0 of the destination's record.
        QCOMPARE(int(link.state.Crosspoints[static_cast<std::size_t>(destination)].Sources[0]), source);
        QCOMPARE(link.view.input, shown.toStdString());
    }

    // A take names the destination's one source: a destination that was fed
    // from another destination (a tagged map) now shows the taken source.
    void takeEndsAFeedFromAnotherDestination() {
        FakeLink link;
        loadSmallSwitcher(link);
        link.state.SocketConnected = True;
        link.state.SwitcherLinkOk = True;
        link.state.DestList = {"DST0", "DST1", "DST2", "DST3"};
        link.state.SourceList = {"SRC0", "SRC1", "SRC2", "SRC3"};
        ProcessCrosspointMap(link.panel, hex("F6 40 04 00 00 00 01 00 00 00 00 00 00 00 01 00 00 0A 03 00 00 00 01 00 00 "
                                             "00 02 00 00 00 01 00 00 00 03 00 00 00 5A FF"));
        // After the tagged map, the window names a destination, DST3, as the feed.
        QCOMPARE(link.view.input, std::string("DST3"));
        ProcessTake(link.panel, hex("FE 04 08 02 00 01 00 0F FF"));
        const OutputRec& r = link.state.Crosspoints[1];
        // The take leaves one source and no linked entries, so the name shown comes from the
        // source list.
        QCOMPARE(int(r.SourceCount), 1);
        QCOMPARE(int(r.LinkedCount), 0);
        QCOMPARE(link.view.input, std::string("SRC2"));
        QVERIFY(!link.view.inputDimmed);
    }

    // The number after the real sources stands for nothing routed only where
    // the list ends with "- OFF -"; a route no entry stands for is shown as
    // not known, dimmed, and the preset does not move onto a guess.
    void routesNoEntryStandsFor_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("dimmed");
        auto bytes = [](const std::string& m) { return QByteArray(m.data(), static_cast<qsizetype>(m.size())); };
        // Four names are loaded before the map or take arrives. A 1201 has four sources. A 1301
        // has five, with OFF as number 4.
        const QByteArray nothing = bytes(crosspointMap(0, 1, 1, num14(0) + "\x00"s));
        // An empty block on a 1201 stands for no entry: "No source", dimmed.
        QTest::newRow("1201, empty map block") << 1201 << nothing << "No source" << true;
        QTest::newRow("1301, empty map block") << 1301 << nothing << "- OFF -" << false;
        QTest::newRow("1301, take of the OFF wire number") << 1301 << bytes(takeMessage(16383, 1)) << "- OFF -" << false;
        QTest::newRow("1301, take of the number after the sources") << 1301 << bytes(takeMessage(4, 1)) << "- OFF -" << false;
        // Regression: every number from the last up was taken as OFF.
        QTest::newRow("1301, take of source 500") << 1301 << bytes(takeMessage(500, 1)) << "Ch. 501" << true;
        QTest::newRow("1201, take of source 500") << 1201 << bytes(takeMessage(500, 1)) << "Ch. 501" << true;
    }
    void routesNoEntryStandsFor() {
        QFETCH(int, type);
        QFETCH(QByteArray, message);
        QFETCH(QString, shown);
        QFETCH(bool, dimmed);
        FakeLink link;
        loadSmallSwitcher(link);
        link.state.SwitcherType = static_cast<std::int16_t>(type);
        link.state.SocketConnected = True;
        link.state.SwitcherLinkOk = True;
        // Five flags, one for each source, including the 1301's OFF.
        link.state.DisplayListFlags = "11111";
        ProcessAlphaTable(link.panel, nameTable(10, 2, 0, {{"aa", 0}, {"bb", 1}, {"cc", 2}, {"dd", 3}}));
        // The preset is placed on position 1 ("bb") so that a dimmed result can be shown not to
        // move it.
        SetPresetToSourcePosition(link.state, 1);
        const std::string raw = message.toStdString();
        // The first byte picks the handler: 0xF6 is a map, and anything else in the data is a
        // take.
        if (raw[0] == '\xF6')
            ProcessCrosspointMap(link.panel, raw);
        else
            ProcessTake(link.panel, raw);
        DisplayCurrentInput(link.panel, true);
        QCOMPARE(QString::fromStdString(link.view.input), shown);
        QCOMPARE(link.view.inputDimmed, dimmed);
        if (dimmed) QCOMPARE(link.view.preset, std::string("bb"));  // stays
    }

    void takeOfTheOffSourceShowsIt() {
        FakeLink link;
        loadSmallSwitcher(link);
        link.state.SwitcherType = 1301;
        // Three names on a 1301: the OFF source is number 3.
        ProcessAlphaTable(link.panel, nameTable(10, 2, 0, {{"bb", 0}, {"aa", 1}, {"cc", 2}}));
        ProcessTake(link.panel, takeMessage(3, 1));  // source 3 = "- OFF -", after the three names
        QCOMPARE(link.view.input, std::string("- OFF -"));
    }

    // Regression: on a switcher with "- OFF -" that source has its own display
    // list flag, so the operator can offer it and the choice survives a new table.
    void offSourceKeepsItsDisplayListFlag() {
        FakeLink link;
        loadSmallSwitcher(link);
        link.state.SwitcherType = 1301;
        link.state.DisplayListFlags.clear();
        ProcessAlphaTable(link.panel, nameTable(10, 2, 0, {{"aa", 0}, {"bb", 1}, {"cc", 2}}));
        // Cleared flags become all '1', one for each of the three names plus one for OFF, so OFF
        // at position 3 is offered.
        QCOMPARE(link.state.DisplayListFlags, std::string("1111"));
        QVERIFY(IsOffered(link.state, 3));
        link.state.DisplayListFlags = "1010";
        ProcessAlphaTable(link.panel, nameTable(10, 2, 0, {{"aa", 0}, {"bb", 1}, {"cc", 2}}));
        // A list of four flags that already fits the count is kept through a second identical
        // table.
        QCOMPARE(link.state.DisplayListFlags, std::string("1010"));
    }

    void takeIgnored_data() {
        QTest::addColumn<QByteArray>("message");
        auto bytes = [](const std::string& m) { return QByteArray(m.data(), static_cast<qsizetype>(m.size())); };
        QTest::newRow("wrong checksum") << bytes(withChecksum(takeMessage(2, 1), 0));
        QTest::newRow("ten bytes") << bytes(framed(0xFE, num14(1028) + num14(2) + num14(1) + "\x00"s));
        // Destinations run from 0 to 3, so 4 is one past the table. 16383 is the largest
        // destination number.
        QTest::newRow("destination beyond the table") << bytes(takeMessage(2, 4));
        QTest::newRow("largest destination number") << bytes(takeMessage(2, 16383));
    }
    void takeIgnored() {
        QFETCH(QByteArray, message);
        FakeLink link;
        loadSmallSwitcher(link);
        link.view.input = "before";
        ProcessTake(link.panel, message.toStdString());
        // No record changed. Every entry 0 is still the source 0 set by loadSmallSwitcher.
        for (const OutputRec& r : link.state.Crosspoints) QCOMPARE(r.Sources[0], std::int16_t(0));
        // Even an ignored take redraws the window. "before" is replaced by the controlled
        // destination's source, "S0".
        QCOMPARE(link.view.input, std::string("S0"));
    }

    // ---- inhibit map ----

    void inhibitRunWithFlagBit() {
        FakeLink link;
        link.state.NumSources = 200;
        // 256 destinations by 200 sources. Cells 150 and 199 of destination 3 are set first, so
        // the test can see what the runs leave alone.
        link.state.InhibitMap.resize(256, 200);
        link.state.InhibitMap.set(3, 150, 1);
        link.state.InhibitMap.set(3, 199, 1);
        // destination 3: 133 inhibited (low 45, high 01), then 2 free
        ProcessInhibitMap(link.panel, inhibitMap(1, 3, num14(2) + hex("45 01 02 00")));
        const InhibitTable& t = link.state.InhibitMap;
        QCOMPARE(t.at(3, 0), std::int16_t(1));
        QCOMPARE(t.at(3, 132), std::int16_t(1));
        QCOMPARE(t.at(3, 133), std::int16_t(0));
        QCOMPARE(t.at(3, 134), std::int16_t(0));
        QCOMPARE(t.at(3, 150), std::int16_t(1));  // beyond the 135 sources of the runs: kept
        QCOMPARE(t.at(3, 199), std::int16_t(1));
        // Destination 2 is outside the one block, so it stays free.
        QCOMPARE(t.at(2, 0), std::int16_t(0));
        QCOMPARE(link.state.PendingRequests & PendingInhibitMap, 0);
        // SelectorBusy is False after a map has been handled.
        QCOMPARE(link.state.SelectorBusy, False);
    }

    void inhibitRunsBeyondTheSourcesAreCut() {
        FakeLink link;
        loadSmallSwitcher(link);
        // a run of 16319 inhibited sources for a switcher of four
        ProcessInhibitMap(link.panel, inhibitMap(2, 0, num14(1) + hex("7F 7F") + num14(1) + hex("42 00")));
        QCOMPARE(link.state.InhibitMap.at(0, 3), std::int16_t(1));
        QCOMPARE(link.state.InhibitMap.at(1, 1), std::int16_t(1));
        QCOMPARE(link.state.InhibitMap.at(1, 2), std::int16_t(0));
    }

    // A row held as bits (most of its sources inhibited) rewritten by a
    // block shorter than the sources: the block's runs replace the cells they
    // cover, the rest keep theirs.
    void inhibitBlockOverABitRow() {
        FakeLink link;
        link.state.NumSources = 200;
        link.state.InhibitMap.resize(4, 200);
        // 150 of 200 sources are inhibited before the block arrives.
        for (int source = 0; source < 150; ++source) link.state.InhibitMap.set(1, source, 1);
        // 10 free, 5 inhibited, 5 free: sources 0..19
        ProcessInhibitMap(link.panel, inhibitMap(1, 1, num14(3) + hex("0A 00 45 00 05 00")));
        for (int source = 0; source < 200; ++source) {
            // Worked result: sources 0 to 9 are freed, 10 to 14 are inhibited, and 15 to 19 are
            // freed by the runs. Sources 20 to 149 keep their inhibit, and 150 to 199 stay free.
            const bool inhibited = (source >= 10 && source < 15) || (source >= 20 && source < 150);
            QCOMPARE(link.state.InhibitMap.at(1, source), std::int16_t(inhibited ? 1 : 0));
        }
    }

    void selectorSkipsExactlyTheInhibitedSources() {
        FakeLink link;
        loadSmallSwitcher(link);
        link.state.DisplayListFlags = "1111";
        link.view.input = "S0";
        link.view.selMax = 3;
        // destination 1 (the controlled one): sources 1 and 3 inhibited
        ProcessInhibitMap(link.panel, inhibitMap(2, 0, num14(1) + hex("04 00") + num14(4) + hex("01 00 41 00 01 00 41 00")));
        // With all four sources flagged for display, the selector for destination 1 offers exactly
        // 0 and 2.
        QCOMPARE(OfferedSourceNumbers(link.panel, link.view), (std::set<int>{0, 2}));
    }

    void inhibitMapRejected_data() {
        QTest::addColumn<QByteArray>("message");
        auto bytes = [](const std::string& m) { return QByteArray(m.data(), static_cast<qsizetype>(m.size())); };
        const std::string block = num14(1) + hex("44 00");
        QTest::newRow("wrong checksum") << bytes(withChecksum(inhibitMap(1, 0, block), 0));
        // A stray byte, a run count of 3 with one run sent, and two blocks announced with one sent
        // are each rejected by length.
        QTest::newRow("one byte too many") << bytes(inhibitMap(1, 0, block + "\x00"s));
        QTest::newRow("runs beyond the message") << bytes(inhibitMap(1, 0, num14(3) + hex("44 00")));
        QTest::newRow("blocks beyond the message") << bytes(inhibitMap(2, 0, block));
    }
    void inhibitMapRejected() {
        QFETCH(QByteArray, message);
        FakeLink link;
        loadSmallSwitcher(link);
        link.state.PendingRequests = PendingInhibitMap;
        ProcessInhibitMap(link.panel, message.toStdString());
        // Cell (0, 0) would be set by the block's run if the map were accepted.
        QCOMPARE(link.state.InhibitMap.at(0, 0), std::int16_t(0));
        // The bit stays set, so the map is still awaited after a rejection.
        QCOMPARE(link.state.PendingRequests, PendingInhibitMap);
        QCOMPARE(link.state.SelectorBusy, False);
    }

    void inhibitMapBeyondTheDestinationsStopsThere() {
        FakeLink link;
        loadSmallSwitcher(link);
        link.state.PendingRequests = PendingInhibitMap;
        const std::string block = num14(1) + hex("41 00");
        // Two blocks starting at destination 3, the last of four. The second block lies beyond the
        // table.
        ProcessInhibitMap(link.panel, inhibitMap(2, 3, block + block));
        QCOMPARE(link.state.InhibitMap.at(3, 0), std::int16_t(1));  // written before the fault
        // The first block's row has already been written, yet the map still counts as not
        // received. Unlike the crosspoint map, rows are stored before the fault is found.
        QCOMPARE(link.state.PendingRequests, PendingInhibitMap);
        QCOMPARE(link.state.SelectorBusy, False);
    }

    // ---- salvo events ----

    void salvoEvents() {
        FakeLink link;
        // salvo 0: key 3, no events; salvo 1: key 0, one 13-byte event record
        const std::string data = "\x00"s + num14(2) + num14(0) + num14(3) + num14(0) + num14(0) + num14(1) +
                                 std::string(13, '\x05');
        // A two-salvo name table comes first, then events for the same two salvos.
        ProcessAlphaTable(link.panel, nameTable(50, 1, 0, {{"a", 0}, {"b", 1}}));
        ReceiveSalvoEvents(link.panel, framed(0xEB, data));
        QCOMPARE(link.state.NumSalvos, 2);
        // Keys are stored by salvo index, in the order the salvos appear in the message.
        QCOMPARE(link.state.SalvoKeys, (std::vector<std::int16_t>{3, 0}));
        QCOMPARE(link.state.PendingRequests & PendingSalvos, 0);
    }

    // Regression: bytes after the layout made the message be dropped; they
    // are ignored. The last salvo's records may be cut short by the end:
    // nothing of them is kept.
    void salvoEventsWithBytesAfterTheLayout_data() {
        QTest::addColumn<QByteArray>("message");
        auto bytes = [](const std::string& m) { return QByteArray(m.data(), static_cast<qsizetype>(m.size())); };
        // Two salvos with keys 3 and 9. The second announces one event record.
        const std::string two = "\x00"s + num14(2) + num14(0) + num14(3) + num14(0) + num14(9) + num14(1);
        QTest::newRow("bytes after the records") << bytes(framed(0xEB, two + std::string(13, '\x05') + hex("01 02 03 04")));
        // Only 5 of the 13 bytes of the record follow. Both salvos and their keys are still taken.
        QTest::newRow("last records cut short") << bytes(framed(0xEB, two + std::string(5, '\x05')));
    }
    void salvoEventsWithBytesAfterTheLayout() {
        QFETCH(QByteArray, message);
        FakeLink link;
        ReceiveSalvoEvents(link.panel, message.toStdString());
        QCOMPARE(link.state.NumSalvos, 2);
        QCOMPARE(link.state.SalvoKeys, (std::vector<std::int16_t>{3, 9}));
        QCOMPARE(link.state.PendingRequests & PendingSalvos, 0);
    }

    void salvoEventsWithoutSalvos() {
        FakeLink link;
        // A count of zero salvos makes the name list read "No Salvos" and clears the salvos bit.
        ReceiveSalvoEvents(link.panel, framed(0xEB, "\x00"s + num14(0) + num14(0)));
        QCOMPARE(link.state.SalvoNames, std::vector<std::string>{"No Salvos"});
        QCOMPARE(link.state.NumSalvos, 0);
        QCOMPARE(link.state.PendingRequests & PendingSalvos, 0);
    }

    void salvoEventsRejected_data() {
        QTest::addColumn<QByteArray>("message");
        auto bytes = [](const std::string& m) { return QByteArray(m.data(), static_cast<qsizetype>(m.size())); };
        const std::string one = "\x00"s + num14(1) + num14(0) + num14(7) + num14(0);
        QTest::newRow("wrong checksum") << bytes(withChecksum(framed(0xEB, one), 0));
        // 16383 salvos announced against a single salvo's bytes.
        QTest::newRow("more salvos than the bytes hold") << bytes(framed(0xEB, "\x00"s + num14(16383) + num14(0) + num14(7) + num14(0)));
        QTest::newRow("event records run past the end")
            << bytes(framed(0xEB, "\x00"s + num14(2) + num14(0) + num14(7) + num14(5) + num14(1) + num14(0)));
        QTest::newRow("header cut off") << bytes(hex("EB 00 01 01 FF"));
    }
    void salvoEventsRejected() {
        QFETCH(QByteArray, message);
        FakeLink link;
        ReceiveSalvoEvents(link.panel, message.toStdString());
        // These are the fresh FakeLink's values: no salvos, no keys, and every table awaited. A
        // rejected message changed none of them.
        QCOMPARE(link.state.NumSalvos, 0);
        QVERIFY(link.state.SalvoKeys.empty());
        QCOMPARE(link.state.PendingRequests, PendingAll);
    }
};

QTEST_GUILESS_MAIN(TestInbound)
#include "tst_Inbound.moc"
