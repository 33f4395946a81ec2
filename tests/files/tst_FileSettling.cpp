#include "files/FileSettling.h"

#include <QtTest>

using namespace routelet;
using namespace routelet::ndf;
using namespace std::chrono_literals;

namespace {

using platform::FileLook;

const std::string Map = "/share/lxptmap.ndf";
const SteadyTime Start{std::chrono::hours(1)};

FileLook wholeSecond(int size = 100) {
    return {std::filesystem::file_time_type(std::chrono::seconds(1'700'000'000)), static_cast<std::uint64_t>(size)};
}

FileLook fine(int size = 100) { return {wholeSecond().lastWrite + 123'456us, static_cast<std::uint64_t>(size)}; }

// A mark after one read at Start that met `look` unchanged throughout.
FileReadMark readOnce(const FileLook& look) {
    FileReadMark mark;
    MarkRead(mark, Map, look, look, Start);
    return mark;
}

}  // namespace

class TestFileSettling : public QObject {
    Q_OBJECT
private slots:
    void fileClockTickFollowsTheTimesPrecision() {
        QCOMPARE(FileClockTick(wholeSecond().lastWrite), 2000ms);
        QCOMPARE(FileClockTick(fine().lastWrite), 100ms);
    }

    // When a file whose table was read once is read again.
    void readAgain_data() {
        QTest::addColumn<bool>("wholeSecondTimes");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("read");
        QTest::newRow("unchanged, at once") << true << "same" << 0 << false;
        QTest::newRow("whole seconds, within the tick") << true << "same" << 1999 << false;
        QTest::newRow("whole seconds, a tick later") << true << "same" << 2000 << true;
        QTest::newRow("fine times, a tick later") << false << "same" << 100 << true;
        QTest::newRow("new time") << true << "time" << 0 << true;
        QTest::newRow("new length") << true << "size" << 0 << true;
        QTest::newRow("another file") << true << "file" << 0 << true;
    }
    void readAgain() {
        QFETCH(bool, wholeSecondTimes);
        QFETCH(QString, what);
        QFETCH(int, afterMs);
        QFETCH(bool, read);
        const FileLook first = wholeSecondTimes ? wholeSecond() : fine();
        const FileReadMark mark = readOnce(first);
        FileLook now = first;
        if (what == "time") now.lastWrite += 1s;
        if (what == "size") now.size += 2;
        const std::string file = what == "file" ? "/share/Xptmap.ndf" : Map;
        QCOMPARE(NeedsRead(mark, file, now, Start + std::chrono::milliseconds(afterMs)), read);
    }

    // The second read, a tick after the first, settles the file: from then on
    // only a new look brings a read.
    void secondReadSettles() {
        FileReadMark mark = readOnce(wholeSecond());
        QVERIFY(!mark.settled);
        MarkRead(mark, Map, wholeSecond(), wholeSecond(), Start + 2s);
        QVERIFY(mark.settled);
        QVERIFY(!NeedsRead(mark, Map, wholeSecond(), Start + 1h));
        QVERIFY(NeedsRead(mark, Map, wholeSecond(102), Start + 1h));
    }

    // A read that ran while the file changed is repeated at the next look,
    // and does not settle it.
    void changeUnderTheReadBringsAnotherRead_data() {
        QTest::addColumn<bool>("lookAfterKnown");
        QTest::newRow("changed while read") << true;
        QTest::newRow("look after the read failed") << false;
    }
    void changeUnderTheReadBringsAnotherRead() {
        QFETCH(bool, lookAfterKnown);
        FileReadMark mark;
        const std::optional<FileLook> after = lookAfterKnown ? std::optional(fine(200)) : std::nullopt;
        MarkRead(mark, Map, fine(), after, Start);
        QVERIFY(NeedsRead(mark, Map, fine(), Start));
        MarkRead(mark, Map, fine(), fine(), Start + 5s);
        QVERIFY(!mark.settled);  // this look is new to an unbroken read: one more
        QVERIFY(!NeedsRead(mark, Map, fine(), Start + 5s + 99ms));
        QVERIFY(NeedsRead(mark, Map, fine(), Start + 5s + 100ms));
    }
};

QTEST_GUILESS_MAIN(TestFileSettling)
#include "tst_FileSettling.moc"
