// The trace sink (time stamps, appending, flushing, refusing a file it cannot
// open) and the File-Mode events it records, driven through the real refresh
// cycle and command-file writer.
#include "ground/Trace.h"

#include "ground/Failover.h"
#include "ground/PanelState.h"
#include "link/TraceSummary.h"
#include "operations/RefreshCycle.h"
#include "operations/Take.h"
#include "files/NetworkFiles.h"
#include "support/FakeView.h"
#include "support/NdfFixtures.h"
#include "support/TraceCapture.h"

#include <QRegularExpression>
#include <QtTest>

#include <ctime>
#include <fstream>

using namespace routelet;
using namespace routelet::test;

namespace {

QStringList qt(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& line : lines) out << QString::fromStdString(line);
    return out;
}

// A File-Mode panel that has read the small switcher (8 sources, 4
// destinations, type 1201) and may miss two cycles before the server counts
// as lost.
struct Rig {
    ServerDir dir;
    PanelState s;
    FakeView v;
    Panel panel{s, v};
    Rig() {
        InitPanelState(s);
        s.ServerPath = dir.path();
        s.TimeOutCycles = 2;
        dir.writeSmallSwitcher();
        if (!ReadServerFiles(panel)) throw std::runtime_error("start-up read failed");
        FileModeTick(panel);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) FileModeTick(panel);
    }
};

const std::string NamesRead = "file names (lalpha.ndf or Alpha.ndf) re-read: ";

}  // namespace

class TestTrace : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { trace::close(); }

    void timeStampIsLocalIsoWithMilliseconds() {
        std::tm local{};
        local.tm_year = 2024 - 1900;
        local.tm_mon = 2;
        local.tm_mday = 5;
        local.tm_hour = 14;
        local.tm_min = 7;
        local.tm_sec = 9;
        local.tm_isdst = -1;
        const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(42);
        QCOMPARE(trace::TimeStamp(when), std::string("2024-03-05T14:07:09.042"));
    }

    // Lines go to the end of an existing file, each stamped, flushed at once
    // (read back while the trace is still open) and kept to one line.
    void linesAreStampedAppendedAndFlushed() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("panel.trace").toStdString();
        std::ofstream(path) << "from an earlier run\n";
        std::string error;
        QVERIFY(trace::open(path, error));
        QVERIFY(trace::enabled());
        trace::line("first");
        trace::line("two\nlines\r");

        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        QCOMPARE(lines.size(), std::size_t(3));
        QCOMPARE(lines[0], std::string("from an earlier run"));
        const QRegularExpression stamped(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} (.*)$)");
        const auto first = stamped.match(QString::fromStdString(lines[1]));
        QVERIFY(first.hasMatch());
        QCOMPARE(first.captured(1), QString("first"));
        const auto second = stamped.match(QString::fromStdString(lines[2]));
        QVERIFY(second.hasMatch());
        QCOMPARE(second.captured(1), QString("two?lines?"));
    }

    void fileThatCannotBeOpenedIsRefused() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("no/such/dir/trace.log").toStdString();
        std::string error;
        QVERIFY(!trace::open(path, error));
        QVERIFY(error.find(path) != std::string::npos);
        QVERIFY(!trace::enabled());
        trace::line("goes nowhere");  // harmless while off
    }

    void standardErrorIsATarget() {
        std::string error;
        QVERIFY(trace::open("-", error));
        QVERIFY(trace::enabled());
        trace::close();
        QVERIFY(!trace::enabled());
    }

    // A server that goes away and comes back: each re-read, each missed
    // cycle with its reason, the loss and the return.
    void fileModeEvents() {
        Rig r;
        TraceCapture capture;

        r.ticks(1);  // nothing changed: nothing to say
        r.dir.write("Status.ndf", StatusFile(1));
        r.dir.write("lxptmap.ndf", LxptmapFile(2, {{1}, {2}, {3}, {4}}));
        r.ticks(1);
        r.dir.write("lalpha.ndf", LalphaFile(1201, NumberedChannels("IN ", 6), NumberedChannels("OUT ", 4)));
        r.dir.write("linhbt.ndf", LinhbtFile(4, 6, std::string(24, '0')));
        r.ticks(1);
        r.dir.remove("Status.ndf");
        r.ticks(4);
        r.dir.write("Status.ndf", StatusFile(1));
        r.ticks(1);

        const QStringList expected = {
            "file status (Status.ndf) re-read: 1 (switcher link up)",
            "file crosspoint map (lxptmap.ndf) re-read: counter 2",
            QString::fromStdString(NamesRead) + "6 sources, 4 destinations, switcher type 1201",
            // a new source count moves "nothing routed": the map is read again
            "file crosspoint map (lxptmap.ndf) re-read: counter 2",
            "file inhibit map (linhbt.ndf or Inhbt.ndf) re-read",
            "file missed cycle 1 of 2 allowed: status: Status.ndf not found",
            "file missed cycle 2 of 2 allowed: status: Status.ndf not found",
            "file missed cycle 3 of 2 allowed: status: Status.ndf not found",
            "file server lost",
            "file missed cycle 1 of 2 allowed: status: Status.ndf not found",
            // back: while the link is down every file is read
            "file status (Status.ndf) re-read: 1 (switcher link up)",
            "file crosspoint map (lxptmap.ndf) re-read: counter 2",
            QString::fromStdString(NamesRead) + "6 sources, 4 destinations, switcher type 1201",
            "file inhibit map (linhbt.ndf or Inhbt.ndf) re-read",
            "file server back",
        };
        QCOMPARE(qt(capture.lines()), expected);
    }

    // Why a cycle was missed, one damaged file at a time.
    void missedCycleReasons_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("reason");
        QTest::newRow("status missing") << "Status.ndf" << true << "status: Status.ndf not found";
        QTest::newRow("names missing") << "lalpha.ndf" << true << "names: neither lalpha.ndf nor Alpha.ndf found";
        QTest::newRow("names cut short") << "lalpha.ndf" << false << "names (lalpha.ndf or Alpha.ndf): could not be read completely";
        QTest::newRow("crosspoint map missing") << "lxptmap.ndf" << true << "crosspoint map: neither lxptmap.ndf nor Xptmap.ndf found";
        QTest::newRow("crosspoint map cut short")
            << "lxptmap.ndf" << false << "crosspoint map (lxptmap.ndf): could not be read completely";
        QTest::newRow("inhibit map missing") << "linhbt.ndf" << true << "inhibit map: neither linhbt.ndf nor Inhbt.ndf found";
        QTest::newRow("inhibit map cut short")
            << "linhbt.ndf" << false << "inhibit map (linhbt.ndf or Inhbt.ndf): could not be read completely";
    }
    void missedCycleReasons() {
        QFETCH(QString, file);
        QFETCH(bool, remove);
        QFETCH(QString, reason);
        Rig r;
        TraceCapture capture;
        if (remove)
            r.dir.remove(file.toStdString());
        else
            r.dir.write(file.toStdString(), {9, 0, 1});  // a new counter byte, then too little
        r.ticks(1);
        QCOMPARE(qt(capture.lines()), QStringList{"file missed cycle 1 of 2 allowed: " + reason});
    }

    void sourceNumberOutsideTheListIsTheReason() {
        Rig r;
        TraceCapture capture;
        r.dir.write("lalpha.ndf", LalphaFile(1201, {{"A", 0}, {"B", 9}}, NumberedChannels("OUT ", 4)));
        r.ticks(1);
        const QStringList expected = {
            QString::fromStdString(NamesRead) + "2 sources, 4 destinations, switcher type 1201",
            "file crosspoint map (lxptmap.ndf) re-read: counter 1",
            "file missed cycle 1 of 2 allowed: names: a source number outside the source list",
        };
        QCOMPARE(qt(capture.lines()), expected);
    }

    void commandFiles_data() {
        QTest::addColumn<int>("switcherType");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("serverThere");
        QTest::addColumn<QString>("line");
        QTest::newRow("1201, byte numbers") << 1201 << 5 << true << "file command file xpt00001.wcf written: 05 02";
        QTest::newRow("1301, 16-bit numbers") << 1301 << 300 << true << "file command file xpt00002.wcf written: 2C 01 02 00";
        QTest::newRow("number too big for the file")
            << 1201 << 300 << true << "file command write failed: source 300 or destination 2 does not fit the command file";
        QTest::newRow("server directory gone") << 1201 << 5 << false << "file command write failed: xpt00001.wcf (05 02)";
    }
    void commandFiles() {
        QFETCH(int, switcherType);
        QFETCH(int, source);
        QFETCH(bool, serverThere);
        QFETCH(QString, line);
        QTemporaryDir dir;
        PanelState s;
        InitPanelState(s);
        FakeView v;
        Panel panel{s, v};
        s.SwitcherType = static_cast<std::int16_t>(switcherType);
        s.ServerPath = dir.path().toStdString() + (serverThere ? "/" : "/gone/");
        TraceCapture capture;
        QCOMPARE(SendCrosspointFile(panel, source, 2), line.contains("written"));
        QCOMPARE(qt(capture.lines()), QStringList{line});
    }

    // A second's worth of lines gets through, then none until the span has
    // room for the next line and the note of the lines left out before it.
    void rateLimitLetsASecondsWorthThrough() {
        using namespace std::chrono;
        trace::LineRateLimit limit(3);
        const auto t0 = trace::LineRateLimit::Clock::time_point{} + hours(1);
        QVERIFY(limit.admit(t0).line);
        QVERIFY(limit.admit(t0 + milliseconds(10)).line);
        QVERIFY(limit.admit(t0 + milliseconds(20)).line);
        QVERIFY(!limit.admit(t0 + milliseconds(30)).line);
        QVERIFY(!limit.admit(t0 + milliseconds(999)).line);
        const trace::Admission next = limit.admit(t0 + milliseconds(1010));
        QVERIFY(next.line);
        QCOMPARE(next.leftOut, std::uint64_t(2));
        QCOMPARE(limit.admit(t0 + milliseconds(2100)).leftOut, std::uint64_t(0));
    }

    // Regression: the notes of lines left out were written beyond the cap,
    // one before nearly every line let through in a steady flood (1,452
    // lines in one second). The note takes a place in the span like a line.
    void notesOfLinesLeftOutCountInTheCap() {
        using namespace std::chrono;
        trace::LineRateLimit limit(3);
        const auto t0 = trace::LineRateLimit::Clock::time_point{} + hours(1);
        std::vector<trace::LineRateLimit::Clock::time_point> written;
        for (int ms = 0; ms < 5000; ++ms) {
            const auto now = t0 + milliseconds(ms);
            const trace::Admission a = limit.admit(now);
            if (a.leftOut > 0) written.push_back(now);
            if (a.line) written.push_back(now);
        }
        QVERIFY(written.size() > 10);
        for (std::size_t i = 3; i < written.size(); ++i)
            QVERIFY2(written[i] - written[i - 3] >= seconds(1), qPrintable(QString("line %1").arg(i)));
    }

    void rateLimitHoldsOverEveryOneSecondSpan() {
        using namespace std::chrono;
        trace::LineRateLimit limit(3);
        const auto t0 = trace::LineRateLimit::Clock::time_point{} + hours(1);
        QVERIFY(limit.admit(t0 + milliseconds(900)).line);
        QVERIFY(limit.admit(t0 + milliseconds(950)).line);
        QVERIFY(limit.admit(t0 + milliseconds(990)).line);
        QVERIFY(!limit.admit(t0 + milliseconds(1000)).line);
        QVERIFY(!limit.admit(t0 + milliseconds(1050)).line);
        QVERIFY(!limit.admit(t0 + milliseconds(1900)).line);  // room for the line, not for its note
        const trace::Admission event = limit.admitAlways(t0 + milliseconds(1920));  // an event is written all the same
        QVERIFY(event.line);
        QCOMPARE(event.leftOut, std::uint64_t(3));
        QVERIFY(!limit.admit(t0 + milliseconds(1960)).line);  // the event and its note took their places
    }

    // A line the cap leaves out is never made: its text is not built.
    void lineLeftOutCostsNoFormatting() {
        TraceCapture capture;
        int made = 0;
        for (int i = 0; i < 3 * trace::MaxLinesPerSecond; ++i)
            trace::lineOf([&made] {
                ++made;
                return std::string("rx F5 | poll");
            });
        QVERIFY(made < 3 * trace::MaxLinesPerSecond);
        QCOMPARE(std::size_t(made), capture.linesStartingWith("rx F5").size());
    }

    // Regression: in a flood the line saying why the link dropped was left
    // out. Connection events are written whatever the cap says.
    void connectionEventsSurviveAFlood() {
        TraceCapture capture;
        for (int i = 0; i < 3 * trace::MaxLinesPerSecond; ++i) trace::line("rx F3 | no action");
        TraceConnectAttempt("127.0.0.1", 1250);
        TraceTimeOut(31);
        TraceLinkEvent("disconnected");
        PanelState s;
        s.TcpIpMode = True;
        s.BackupIpAddress = "127.0.0.2";
        s.BackupIpPort = 1251;
        QVERIFY(ApplyFailover(s, FailoverEvent::Failed, SwitchReason::TimedOut));
        trace::event("file server lost");
        trace::close();
        const std::string text = capture.text();
        for (const char* expected : {"link connect attempt to 127.0.0.1 port 1250", "link time-out: 31 polls unanswered",
                                     "link disconnected", "server switch to the backup server 127.0.0.2:1251",
                                     "file server lost"})
            QVERIFY2(text.find(expected) != std::string::npos, expected);
        QVERIFY(capture.lines().size() < std::size_t(2 * trace::MaxLinesPerSecond));
    }

    // A flood of events leaves a bounded trace that accounts for every line
    // it left out.
    void floodOfLinesIsCappedAndCounted() {
        TraceCapture capture;
        constexpr std::uint64_t sent = 5 * trace::MaxLinesPerSecond;
        for (std::uint64_t i = 0; i < sent; ++i) trace::line("event " + std::to_string(i));
        trace::close();
        std::uint64_t written = 0;
        std::uint64_t leftOut = 0;
        const QRegularExpression leftOutLine("^trace: (\\d+) lines? left out \\(more than 1000 lines a second\\)$");
        for (const std::string& line : capture.lines()) {
            if (line.rfind("event ", 0) == 0) {
                ++written;
                continue;
            }
            const auto match = leftOutLine.match(QString::fromStdString(line));
            QVERIFY2(match.hasMatch(), line.c_str());
            leftOut += match.captured(1).toULongLong();
        }
        QVERIFY(written < sent);
        QCOMPARE(written + leftOut, sent);
        QVERIFY(capture.lines().back().rfind("trace: ", 0) == 0);
    }

    void nothingIsWrittenWhenOff() {
        Rig r;
        TraceCapture capture;
        trace::close();
        r.dir.write("Status.ndf", StatusFile(1));
        r.ticks(1);
        r.dir.remove("Status.ndf");
        r.ticks(4);
        QCOMPARE(r.s.ServerLost, True);
        QVERIFY(SendCrosspointFile(r.panel, 5, 2));
        QCOMPARE(capture.text(), std::string());
    }
};

QTEST_GUILESS_MAIN(TestTrace)
#include "tst_Trace.moc"
