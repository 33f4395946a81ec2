// The trace of the TCP/IP link: what each message sent and received reads
// as, the login masked, bytes dropped while resynchronising, failed sends and
// connection events, written by the real link routines.
#include "link/TraceSummary.h"

#include "link/Connection.h"
#include "link/Dispatcher.h"
#include "link/Outbound.h"
#include "support/Bytes.h"
#include "support/FakeLink.h"
#include "support/FakeSocket.h"
#include "support/FakeView.h"
#include "support/TraceCapture.h"

#include <QtTest>

using namespace routelet;
using namespace routelet::test;
using namespace std::string_literals;

namespace {

// A FakeLink with helpers to load a small switcher and to feed received bytes through the real
// decoder.
struct Link : FakeLink {
    // A switcher of four sources and four destinations, controlling
    // destination 1, with every table still to come.
    void loadSmallSwitcher() {
        PanelState& s = state;
        s.NumSources = 4;
        s.NumDestinations = 4;
        s.SourceList = {"S0", "S1", "S2", "S3"};
        s.SourceListNumbers = {0, 1, 2, 3};
        s.SourcePositionTcp = {0, 1, 2, 3};
        s.SourcePosition = {0, 1, 2, 3};
        s.DestList = {"D0", "D1", "D2", "D3"};
        s.DestPosition = {0, 1, 2, 3};
        // One default record per destination, so a take on destination 2 has a record to write.
        s.Crosspoints.assign(4, OutputRec{});
        s.InhibitMap.resize(4, 4);
        s.OutputChannel = 1;
        s.DestIndex = 1;
        // Every table is marked as awaited, so a received table is taken rather than ignored.
        s.PendingRequests = PendingAll;
    }

    void receive(const std::string& bytes) {
        // Bytes are appended to the receive buffer. ProcessCommand is then called until it reports
        // no complete message, so one chunk may hold several messages.
        state.RxBuffer += bytes;
        while (ProcessCommand(panel)) {
        }
    }
};

std::string bytes(const std::string& raw) { return toHex(raw); }

// For comparisons that print both sides when they differ.
QStringList qt(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& line : lines) out << QString::fromStdString(line);
    return out;
}

// Builds a framed FC message: type and name length, then a 14-bit entry count and num14(0), then
// each name followed by its 14-bit number.
std::string nameTable(int type, int length, const std::vector<std::pair<std::string, int>>& entries) {
    std::string data{static_cast<char>(type), static_cast<char>(length)};
    data += num14(static_cast<int>(entries.size())) + num14(0);
    for (const auto& [name, number] : entries) data += name + num14(number);
    // framed adds the command byte in front and the checksum before the final end byte;
    // withChecksum relies on that layout.
    return framed(0xFC, data);
}

std::string crosspointMap(int mode, int count, int firstDest, const std::string& blocks) {
    return framed(0xF6, std::string(1, static_cast<char>(mode)) + num14(count) + num14(firstDest) + blocks);
}

std::string inhibitMap(int count, int firstDest, const std::string& blocks) {
    return framed(0xF8, std::string(1, '\0') + num14(count) + num14(firstDest) + blocks);
}

std::string withChecksum(std::string message, int checksum) {
    // The checksum sits just before the end byte.
    message[message.size() - 2] = static_cast<char>(checksum);
    return message;
}

// What a received message did to the small switcher: a table taken, an
// answer sent, the switcher type set, or (for a take only; a crosspoint map
// not taken may have written records) the source routed to destination 2.
struct Observed {
    std::int32_t pending;
    std::int16_t switcherType;
    std::int16_t routedToDest2;
    std::size_t sentBytes;
    // The defaulted equality lets a test detect any change in the four observed values.
    bool operator==(const Observed&) const = default;
};

Observed observe(const Link& link, std::uint8_t command) {
    const PanelState& s = link.state;
    // Crosspoints.at throws if the switcher has fewer than three destinations, so this reading
    // needs loadSmallSwitcher.
    const std::int16_t routed = command == 0xFE ? s.Crosspoints.at(2).Sources[0] : std::int16_t{0};
    return {s.PendingRequests, s.SwitcherType, routed, link.socket.sent.size()};
}

bool isOneByteCommand(const std::string& message) {
    const auto c = static_cast<std::uint8_t>(message.at(0));
    // The four commands the decoder handles as single bytes. The acted-on check in
    // receivedMessages leaves them out, because there a line without "ignored" must change an
    // observed value.
    return c == 0xF5 || c == 0xF4 || c == 0xF1 || c == 0xF3;
}

}  // namespace

class TestTraceSummary : public QObject {
    Q_OBJECT
private slots:
    // Closes the trace after every test so the next test's capture starts from a closed trace.
    void cleanup() { trace::close(); }

    // Each received message, cut and handled by the decoder: its line, and
    // whether the handler acted on it exactly when the line does not say
    // "ignored".
    void receivedMessages_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("summary");
        // One destination's block: an entry count of 1, a zero byte, then two 14-bit values.
        const std::string oneEntry = num14(1) + "\x00"s + num14(3) + num14(0);
        // Names given out of order, with numbers 0 and 1, for a valid two-entry source table.
        const std::string srcNames = nameTable(10, 2, {{"bb", 0}, {"aa", 1}});

        QTest::newRow("poll") << "F5" << "poll";
        QTest::newRow("poll answer") << "F4" << "poll answer (switcher link up)";
        QTest::newRow("link down") << "F1" << "switcher link down";
        QTest::newRow("F3") << "F3" << "no action";

        // With one data byte, the checksum equals that byte, 64.
        QTest::newRow("device query") << "81 64 64 FF" << "device query";
        QTest::newRow("device query, wrong checksum") << "81 64 00 FF" << "device query; ignored: wrong checksum";
        QTest::newRow("device query, six bytes") << "81 64 00 00 64 FF" << "device query; ignored: wrong length";
        // The checksum is right for 65, so only the fixed byte can reject it.
        QTest::newRow("device query, not a d") << "81 65 65 FF" << "device query; ignored: fixed byte";
        QTest::newRow("device query, too short") << "81 FF" << "device query; ignored: wrong length";

        QTest::newRow("password request") << "F2 02 00 00 00 00 00 00 00 00 00 02 FF" << "password request";
        QTest::newRow("password request, byte 1 not 2")
            << "F2 03 00 00 00 00 00 00 00 00 00 03 FF" << "password request; ignored: fixed byte";
        QTest::newRow("password request, 12 bytes")
            << "F2 02 00 00 00 00 00 00 00 00 02 FF" << "password request; ignored: wrong length";

        // The std::string temporary from bytes lives to the end of the full expression, so c_str()
        // stays valid while the row is built.
        QTest::newRow("source names") << bytes(srcNames).c_str() << "source names, 2 entries of 2 characters";
        QTest::newRow("destination names")
            << bytes(nameTable(20, 2, {{"d0", 0}, {"d1", 1}, {"d2", 2}, {"d3", 3}})).c_str()
            << "destination names, 4 entries of 2 characters";
        QTest::newRow("salvo names, none") << bytes(nameTable(50, 8, {})).c_str() << "salvo names, 0 entries of 8 characters";
        QTest::newRow("name table, unknown type")
            << bytes(nameTable(7, 1, {{"x", 0}})).c_str() << "name table of type 7, 1 entry of 1 character; ignored: unknown table type";
        QTest::newRow("name table, wrong checksum")
            << bytes(withChecksum(srcNames, srcNames[srcNames.size() - 2] + 1)).c_str() << "name table; ignored: wrong checksum";
        QTest::newRow("name table, one byte short")
            << bytes(framed(0xFC, srcNames.substr(1, srcNames.size() - 4))).c_str()
            << "source names, 2 entries of 2 characters; ignored: wrong length";
        // Only one byte follows the command, too little for the table header.
        QTest::newRow("name table, header cut off") << "FC 0A 0A FF" << "name table; ignored: wrong length";

        QTest::newRow("crosspoint map") << bytes(crosspointMap(0, 1, 2, oneEntry)).c_str() << "crosspoint map, 1 destination from 2";
        // The second block is announced in the count but never sent.
        QTest::newRow("crosspoint map, two blocks announced, one sent")
            << bytes(crosspointMap(0, 2, 2, oneEntry)).c_str() << "crosspoint map, 2 destinations from 2; ignored: wrong length";
        QTest::newRow("crosspoint map, one byte too many")
            << bytes(crosspointMap(0, 1, 2, oneEntry + "\x01"s)).c_str()
            << "crosspoint map, 1 destination from 2; ignored: wrong length";
        QTest::newRow("crosspoint map, 65 entries")
            << bytes(crosspointMap(0, 1, 2, num14(65) + "\x00"s)).c_str()
            << "crosspoint map, 1 destination from 2; ignored: more than 64 entries for destination 2";
        // Mode 0x40, with 33 entries of five bytes each, one more than the linked-entry limit.
        std::string linked = num14(33) + "\x00"s;
        for (int e = 0; e < 33; ++e) linked += "\x0A"s + num14(1) + num14(0);
        QTest::newRow("crosspoint map, 33 linked entries")
            << bytes(crosspointMap(0x40, 1, 2, linked)).c_str()
            << "crosspoint map, 1 destination from 2; ignored: more than 32 linked entries for destination 2";
        QTest::newRow("crosspoint map, wrong checksum")
            << bytes(withChecksum(crosspointMap(0, 1, 2, oneEntry), 0)).c_str() << "crosspoint map; ignored: wrong checksum";

        // Source 3 to destination 2, the record observe reads for takes.
        QTest::newRow("take") << bytes(framed(0xFE, num14(1028) + num14(3) + num14(2))).c_str() << "take: source 3 to destination 2";
        QTest::newRow("take, ten bytes")
            << bytes(framed(0xFE, num14(1028) + num14(3) + num14(2) + "\x00"s)).c_str() << "take; ignored: wrong length";
        QTest::newRow("take, wrong checksum")
            << bytes(withChecksum(framed(0xFE, num14(1028) + num14(3) + num14(2)), 0x7F)).c_str()
            << "take; ignored: wrong checksum";

        // One run for destination 0; the next row announces two runs but sends only this one.
        QTest::newRow("inhibit map") << bytes(inhibitMap(1, 0, num14(1) + "\x45\x01"s)).c_str() << "inhibit map, 1 destination from 0";
        QTest::newRow("inhibit map, run missing")
            << bytes(inhibitMap(1, 0, num14(2) + "\x45\x01"s)).c_str() << "inhibit map, 1 destination from 0; ignored: wrong length";

        // 15 0A reads as 0x15 + 0x0A*128 = 21 + 1280 = 1301. The checksum 20 is 01+15+0A.
        QTest::newRow("switcher type") << "E5 01 00 00 15 0A 00 00 20 FF" << "switcher type 1301";
        // The checksum 21 matches byte 1 being 02, so the message fails only on the fixed byte.
        QTest::newRow("switcher type, byte 1 not 1") << "E5 02 00 00 15 0A 00 00 21 FF" << "switcher type; ignored: fixed byte";
        QTest::newRow("switcher type, nine bytes") << "E5 01 00 15 0A 00 00 20 FF" << "switcher type; ignored: wrong length";

        QTest::newRow("salvo events")
            << bytes(framed(0xEB, "\x00"s + num14(1) + num14(0) + num14(7) + num14(0))).c_str() << "salvo events, 1 salvo";
        // Unlike takes and crosspoint maps, bytes past the expected layout do not make salvo
        // events ignored.
        QTest::newRow("salvo events, bytes after the layout (applied)")
            << bytes(framed(0xEB, "\x00"s + num14(1) + num14(0) + num14(7) + num14(0) + hex("01 02 03"))).c_str()
            << "salvo events, 1 salvo";
        QTest::newRow("salvo events, second salvo missing")
            << bytes(framed(0xEB, "\x00"s + num14(2) + num14(0) + num14(7) + num14(0))).c_str()
            << "salvo events, 2 salvos; ignored: wrong length";

        // E8 is a known command, so its line differs from that of an unknown one such as C0.
        QTest::newRow("E8") << "E8 01 01 FF" << "ignored: command not used by the panel";
        QTest::newRow("unknown command") << "C0 01 01 FF" << "ignored: unknown command";
    }
    void receivedMessages() {
        QFETCH(QString, message);
        QFETCH(QString, summary);
        const std::string raw = hex(message.toStdString());
        Link link;
        link.loadSmallSwitcher();
        link.state.IpPassword = "pw";  // a password request is answered without a prompt
        const auto command = static_cast<std::uint8_t>(raw.at(0));
        const Observed before = observe(link, command);
        // The capture starts after setup, so only the received message and its answers are traced.
        TraceCapture capture;

        link.receive(raw);

        // Answers are traced as tx lines; only the one rx line is checked here.
        const auto lines = capture.linesStartingWith("rx ");
        QCOMPARE(lines.size(), std::size_t(1));
        // Each line is the message in hex, then " | ", then its summary.
        QCOMPARE(QString::fromStdString(lines[0]), "rx " + message + " | " + summary);
        if (!isOneByteCommand(raw)) {
            // The handler acted exactly when some observed value changed.
            const bool acted = !(observe(link, command) == before);
            QCOMPARE(acted, !summary.contains("ignored"));
        }
    }

    // Messages the panel sends, through the one sending routine.
    void sentMessages_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("summary");
        QTest::newRow("poll") << "F5" << "poll";
        QTest::newRow("poll answer") << "F4" << "poll answer";
        QTest::newRow("all tables") << "F2 00 27 01 00 00 00 00 00 00 00 28 FF"
                                    << "table request: crosspoint map, source names, destination names, inhibit map, salvos";
        QTest::newRow("inhibit map") << "F2 00 20 00 00 00 00 00 00 00 00 20 FF" << "table request: inhibit map";
        QTest::newRow("take") << "FE 04 08 2C 02 05 00 3F FF" << "take: source 300 to destination 5 (mode 1028)";
        QTest::newRow("take of the off source") << "FE 00 08 7F 7F 05 00 0B FF" << "take: source 16383 to destination 5 (mode 1024)";
        QTest::newRow("salvo execute") << "EA 64 03 00 67 FF" << "salvo execute 3";
        QTest::newRow("device answer") << "81 04 01 05 FF" << "device answer";
    }
    void sentMessages() {
        QFETCH(QString, message);
        QFETCH(QString, summary);
        Link link;
        TraceCapture capture;
        // With no tables loaded, the summary comes from the bytes alone; for instance, the take's
        // mode, 1028 or 1024, is read from its first two bytes.
        QVERIFY(SendToSwitcher(link.panel, hex(message.toStdString())));
        const auto lines = capture.lines();
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(lines[0]), "tx " + message + " | " + summary);
    }

    // The password bytes and the checksum, a sum over them, never reach the
    // trace; the length stays. Both ways of logging in are covered: the
    // stored IP password on request and the password typed at the prompt.
    void loginIsMasked_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored, five characters") << "s3cr7" << true;
        QTest::newRow("typed, one character") << "Z" << false;
        QTest::newRow("typed, with Latin-1") << "p\xE4ss" << false;
        QTest::newRow("cancelled prompt: empty") << "" << false;
    }
    void loginIsMasked() {
        QFETCH(QString, password);
        QFETCH(bool, stored);
        // Latin-1 keeps each character to one byte, such as E4.
        const std::string secret = password.toLatin1().toStdString();
        Link link;
        TraceCapture capture;
        if (stored) {
            link.state.IpPassword = secret;
            // A password request, answered with the stored IpPassword.
            link.receive(hex("F2 02 00 00 00 00 00 00 00 00 00 02 FF"));
        } else {
            SendServerPassword(link.panel, secret);
        }
        // The real password bytes were sent, so masking affects the trace only.
        QVERIFY(link.socket.sent.find(secret) != std::string::npos);  // it did go out

        const auto lines = capture.linesStartingWith("tx ");
        QCOMPARE(lines.size(), std::size_t(1));
        // The length byte appears in hex.
        std::string expected = "tx 80 00 " + toHex(std::string(1, static_cast<char>(secret.size())));
        // One mask per password byte plus one for the checksum.
        for (std::size_t i = 0; i <= secret.size(); ++i) expected += " **";  // the password, then its checksum
        // The summary uses "character" for a length of 1 and "characters" otherwise.
        expected += " FF | login, " + std::to_string(secret.size()) + (secret.size() == 1 ? " character" : " characters");
        QCOMPARE(lines[0], expected);

        // An empty secret would be found in any text, so the leak checks below need at least one
        // character.
        if (secret.empty()) return;
        const std::string all = capture.text();
        QVERIFY(all.find(secret) == std::string::npos);
        // The secret may not appear even in its hex form.
        QVERIFY(all.find(toHex(secret)) == std::string::npos);
    }

    // Bytes dropped on the way to the next message, each with why.
    void discardedBytes() {
        Link link;
        TraceCapture capture;
        // 01 02 precede the first command. FC 0A is cut short by the next F5, and the last FF
        // arrives without a message. Each poll's tx answer is traced between the rx lines.
        link.receive(hex("01 02 F5 FC 0A F5 FF"));
        const std::vector<std::string> expected = {
            "rx 01 02 | ignored: discarded 2 bytes (resynchronisation)",
            "rx F5 | poll",
            "tx F4 | poll answer",
            "rx FC 0A | ignored: discarded 2 bytes (message cut short)",
            "rx F5 | poll",
            "tx F4 | poll answer",
            "rx FF | ignored: end byte without a message",
        };
        QCOMPARE(qt(capture.lines()), qt(expected));
    }

    // Bytes discarded one after another make one line however many there
    // are and whatever the reasons, shortened to the first of them.
    void floodOfDiscardedBytesIsOneLine_data() {
        QTest::addColumn<QByteArray>("flood");
        QTest::addColumn<QString>("why");
        // 200000 FC bytes, each cut short by the next one.
        QTest::newRow("command bytes cut short one by one")
            << QByteArray(200000, '\xFC') + QByteArray("\xFF", 1) << "message cut short";
        // The map never ends, so its bytes go past the size limit.
        QTest::newRow("an endless crosspoint map")
            << QByteArray("\xF6\x01", 2) + QByteArray(9000000, '\x01') << "oversized message";
        QTest::newRow("mixed")
            << QByteArray("\x01\x02\xF6\x01\x01\x00", 6) + QByteArray(300, '\x01')
            << "resynchronisation, oversized message";
    }
    void floodOfDiscardedBytesIsOneLine() {
        QFETCH(QByteArray, flood);
        QFETCH(QString, why);
        Link link;
        TraceCapture capture;
        link.receive(flood.toStdString());
        // A poll after the flood ends the run of discarded bytes, so its line and its answer
        // follow.
        link.receive(hex("F5"));
        const auto lines = capture.lines();
        // The run line, the poll and its answer are three lines; one more is allowed.
        QVERIFY2(lines.size() >= 3 && lines.size() <= 4, qPrintable(qt(lines).join('\n')));
        const std::string& run = lines[0];
        // The run line starts with the first four flood bytes in hex.
        QVERIFY2(run.rfind("rx " + toHex(flood.left(4).toStdString()) + " ", 0) == 0, run.c_str());
        // Each traced byte takes three characters (two hex digits and a space), so the line stays
        // near the MaxTracedBytes limit however long the flood is.
        QVERIFY(run.size() < MaxTracedBytes * 3 + 300);
        QVERIFY2(run.find("| ignored: discarded ") != std::string::npos, run.c_str());
        QVERIFY2(run.find("(" + why.toStdString() + ")") != std::string::npos, run.c_str());
        // The line before last is the poll; the last is its answer.
        QCOMPARE(lines[lines.size() - 2], std::string("rx F5 | poll"));
    }

    // A send that fails says why, before the teardown it causes.
    void sendFailures_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<std::int64_t>("backlog");
        QTest::addColumn<QList<qint64>>("takeLimits");
        QTest::addColumn<QString>("why");
        QTest::addColumn<bool>("disconnects");
        QTest::newRow("not connected") << false << std::int64_t(0) << QList<qint64>{} << "not connected" << true;
        QTest::newRow("server stopped reading") << true << std::int64_t(1 << 20) << QList<qint64>{}
                                                << "the server takes nothing more; the connection is given up" << true;
        // A first write that accepts nothing fails the send but keeps the connection.
        QTest::newRow("refused") << true << std::int64_t(0) << QList<qint64>{0} << "refused by the socket" << false;
        // Three bytes are accepted, then none; a partly sent message gives the connection up.
        QTest::newRow("refused part-way") << true << std::int64_t(0) << QList<qint64>{3, 0}
                                          << "refused part-way; the connection is given up" << true;
    }
    void sendFailures() {
        QFETCH(bool, connected);
        QFETCH(std::int64_t, backlog);
        QFETCH(QList<qint64>, takeLimits);
        QFETCH(QString, why);
        QFETCH(bool, disconnects);
        Link link;
        link.socket.connected = connected;
        link.socket.backlog = backlog;
        for (qint64 n : takeLimits) link.socket.takeLimits.push_back(n);
        TraceCapture capture;

        // The same take as in the outbound tests, so the bytes are known.
        SendCrosspointChange(link.panel, 5, 300);

        // The failure is added to the message's own tx line.
        std::vector<std::string> expected = {"tx FE 04 08 2C 02 05 00 3F FF | take: source 300 to destination 5 (mode 1028)"
                                             " | send failed: " + why.toStdString()};
        // The teardown's line follows the failure line.
        if (disconnects) expected.push_back("link disconnected");
        QCOMPARE(qt(capture.lines()), qt(expected));
    }

    void connectionEvents() {
        Link link;
        link.state.IpAddress = "10.0.0.2";
        link.state.IpPort = 4001;
        link.state.IpPassword = "never-shown";
        TraceCapture capture;

        ConnectToServer(link.panel);
        OnSocketConnected(link.panel);
        // One poll more than the time-out allows, so the next tick times the link out.
        link.state.UnansweredPolls = link.state.IpTimeOut + 1;
        TcpPollTick(link.panel);
        // The time-out's disconnect is traced before this call's line.
        OnSocketClosed(link.panel);

        const std::vector<std::string> expected = {
            "link connect attempt to 10.0.0.2 port 4001",
            "link connected",
            "link time-out: " + std::to_string(link.state.IpTimeOut + 1) + " polls unanswered",
            "link disconnected",
            "link connection closed by the server or the network",
        };
        QCOMPARE(qt(capture.linesStartingWith("link ")), qt(expected));
        // The stored password must not appear in any line, including the connect line.
        QVERIFY(capture.text().find("never-shown") == std::string::npos);
    }

    void nothingIsWrittenWhenOff() {
        TraceCapture capture;
        // Closed after the capture starts, so the capture is empty if nothing is written while the
        // trace is off.
        trace::close();
        Link link;
        link.state.IpPassword = "pw";
        // A discarded byte, a poll and a password request that is answered with a login, all with
        // the trace off.
        link.receive(hex("01 F5 F2 02 00 00 00 00 00 00 00 00 00 02 FF"));
        SendPoll(link.panel);
        link.socket.connected = false;
        // A failed send, which with the trace on would write a failure line.
        SendPoll(link.panel);
        // The panel still sent bytes; only the trace was silent.
        QVERIFY(!link.socket.sent.empty());
        QCOMPARE(capture.text(), std::string());
    }
};

QTEST_GUILESS_MAIN(TestTraceSummary)
#include "tst_TraceSummary.moc"
