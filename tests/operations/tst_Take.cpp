/*
 * Exercises Take and SendCrosspointFile, which in File Mode route a source to a destination by
 * writing a crosspoint command file into the server directory: two bytes in xpt00001.wcf for
 * switcher type 1201, two little-endian 16-bit words in xpt00002.wcf for 1301 or a type not yet
 * known. TakeRig builds one panel with the link up, destination 2 controlled and the preset at
 * list position 2, so a plain Take writes source 5 to destination 2. The tests cover when nothing
 * may be sent at all, the exact bytes and what happens to an existing file, out-of-range numbers,
 * and command paths that are a directory, a link or a FIFO. Other checks watch that the file never
 * appears empty and that no descriptor stays open afterwards.
 */
#include "operations/Take.h"
#include "support/FakeView.h"
#include "support/PresetAt.h"
#include "support/ControlledDestination.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"

#include <QtTest>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace routelet;
using routelet::test::PlacePresetAt;
using routelet::test::FakeView;

namespace {

namespace fs = std::filesystem;

// commandErrorShown compares this text exactly, so it must match the panel's wording character for
// character.
const std::string CommandErrorText = "Error Sending Crosspoint Command To Server!";

// A File-Mode panel with the link up, eight sources whose list runs in
// reverse number order (position 2 holds source 5) and destination 2 under
// control, writing into a fresh server directory.
struct TakeRig {
    // dir is declared first so the server directory exists before the constructor copies its path
    // into ServerPath; panel comes after s and v because it is built from both.
    QTemporaryDir dir;
    PanelState s;
    FakeView v;
    Panel panel{s, v};

    TakeRig() {
        InitPanelState(s);
        s.NumSources = 8;
        s.SourceList.clear();
        s.SourceListNumbers.clear();
        for (int k = 0; k < 8; ++k) {
            s.SourceList.push_back("S" + std::to_string(k));
            // Position k holds source 7-k: position 2 holds source 5 and position 7 holds source
            // 0, which is why the routed source 0 shows as "S7".
            s.SourceListNumbers.push_back(static_cast<std::int16_t>(7 - k));
        }
        s.TcpIpMode = False;
        s.SwitcherLinkOk = True;
        s.SwitcherType = 1201;
        s.OutputChannel = 2;
        s.Crosspoints[2].Reported = true;  // a map read: source 0 routed there
        test::NameControlledDestination(s);
        // The preset becomes list position 2, shown as "S2" and sent as source number 5.
        PlacePresetAt(s, 2);
        // The trailing slash lets file() join a name by concatenation.
        s.ServerPath = dir.path().toStdString() + "/";
    }

    fs::path file(const std::string& name) const { return fs::path(s.ServerPath + name); }
    bool exists(const std::string& name) const { return fs::exists(file(name)); }
    // A missing file leaves the stream failed, and the iterators then give no bytes, so read
    // returns an empty array rather than failing.
    QByteArray read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    void write(const std::string& name, const QByteArray& bytes) const {
        // trunc replaces whatever was there, so a test can lay down exact starting bytes.
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.constData(), bytes.size());
    }
    // True only for exactly one message, with this text, the "Command Error" title and the
    // critical icon; any extra message fails the check.
    bool commandErrorShown() const {
        return v.messages.size() == 1 && v.messages[0].text == CommandErrorText && v.messages[0].title == "Command Error" &&
               v.messages[0].icon == MsgIcon::Critical;
    }
};

// Open descriptors of this process that point at a command file (Linux).
int openCommandFiles() {
    // Each entry of /proc/self/fd is a symbolic link to what that descriptor has open; a failed
    // directory read gives no entries and a link that cannot be read is skipped, so both count as
    // zero.
    const fs::path fds("/proc/self/fd");
    int count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fds, ec)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(entry.path(), linkError);
        // Counts targets whose file name starts with "xpt0000", which covers both xpt00001.wcf and
        // xpt00002.wcf.
        if (!linkError && target.filename().string().rfind("xpt0000", 0) == 0) ++count;
    }
    return count;
}

}  // namespace

class TestTake : public QObject {
    Q_OBJECT
private slots:
    void linkDownSendsNothing_data() {
        QTest::addColumn<bool>("salvoMode");
        QTest::newRow("crosspoint mode") << false;
        QTest::newRow("salvo mode") << true;
    }
    void linkDownSendsNothing() {
        QFETCH(bool, salvoMode);
        TakeRig rig;
        rig.s.SwitcherLinkOk = False;
        rig.s.SalvoMode = toVb(salvoMode);
        // With no salvos either, a salvo-mode Take has nothing it could send.
        rig.s.NumSalvos = 0;
        Take(rig.panel);
        QVERIFY(!rig.exists("xpt00001.wcf"));
        QVERIFY(rig.v.messages.empty());
        QCOMPARE(rig.s.SalvoMode, toVb(salvoMode));  // a salvo Take would have left salvo mode
    }

    // A Take goes to the destination status panel 2 names, or nowhere: not
    // while it reads "(NC)" (the server's switcher link reported down, or the
    // server lost), nor when the tables no longer hold the destination.
    void takeGoesOnlyToANamedDestination_data() {
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("inTables");
        QTest::addColumn<bool>("nameKept");
        QTest::addColumn<bool>("sent");
        // shown is what status panel 2 reports; inTables false removes destination 2 from the
        // tables; nameKept says whether the last found destination number is still the controlled
        // one.
        const int named = static_cast<int>(DestinationReport::Named);
        const int nc = static_cast<int>(DestinationReport::NotConnected);
        const int none = static_cast<int>(DestinationReport::None);
        QTest::newRow("named") << named << true << false << true;
        QTest::newRow("named from the name last found while the tables are away") << named << false << true << true;
        QTest::newRow("panel 2 reads (NC)") << nc << true << true << false;
        QTest::newRow("no destination controlled") << none << true << true << false;
        QTest::newRow("gone from the tables, no name kept") << named << false << false << false;
    }
    void takeGoesOnlyToANamedDestination() {
        QFETCH(int, shown);
        QFETCH(bool, inTables);
        QFETCH(bool, nameKept);
        QFETCH(bool, sent);
        TakeRig rig;
        rig.s.DestinationShown = static_cast<DestinationReport>(shown);
        // With OutputChannel 2 the table becomes {3}, so destination 2 is no longer listed.
        if (!inTables) rig.s.DestListNumbers = {static_cast<std::int16_t>(rig.s.OutputChannel + 1)};
        rig.s.LastDestinationNumber = nameKept ? rig.s.OutputChannel : NoEntry;
        rig.s.LastDestinationName = "MON 1";
        Take(rig.panel);
        QCOMPARE(rig.exists("xpt00001.wcf"), sent);
        QVERIFY(rig.v.messages.empty());
        // The panel waits for the switcher's confirmation only when a command actually went out.
        QCOMPARE(rig.s.Confirmation.waiting, sent);
    }

    void takeWritesTheCommandFile_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Source 5 and destination 2 give 05 02 as bytes, or 05 00 02 00 as little-endian words; a
        // type of 0 falls back to the word layout and the 1301 file name.
        QTest::newRow("1201: two bytes") << 1201 << "xpt00001.wcf" << QByteArray("\x05\x02", 2);
        QTest::newRow("1301: two little-endian words") << 1301 << "xpt00002.wcf" << QByteArray("\x05\x00\x02\x00", 4);
        QTest::newRow("type not yet known: word layout") << 0 << "xpt00002.wcf" << QByteArray("\x05\x00\x02\x00", 4);
    }
    void takeWritesTheCommandFile() {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        TakeRig rig;
        rig.s.SwitcherType = static_cast<std::int16_t>(type);
        Take(rig.panel);
        QCOMPARE(rig.read(name.toStdString()), bytes);
        // The bools add up as integers, so exactly one of the two command files may exist.
        QCOMPARE(rig.exists("xpt00001.wcf") + rig.exists("xpt00002.wcf"), 1);
        QVERIFY(rig.v.messages.empty());
        // The Source window keeps the routed source (number 0) until the
        // switcher answers; the preset stays.
        QCOMPARE(rig.v.preset, std::string("S2"));
        QCOMPARE(rig.v.input, std::string("S7"));
    }

    void offEntryWritesItsNumber() {
        TakeRig rig;
        rig.s.SwitcherType = 1301;
        // Appending "- OFF -" at position 8 with number 8 makes the preset send number 8, giving
        // 08 00 02 00.
        rig.s.NumSources = 9;
        rig.s.SourceList.push_back("- OFF -");
        rig.s.SourceListNumbers.push_back(8);
        PlacePresetAt(rig.s, 8);
        Take(rig.panel);
        QCOMPARE(rig.read("xpt00002.wcf"), QByteArray("\x08\x00\x02\x00", 4));
    }

    // In TCP/IP mode a Take writes no command file and still shows no message.
    void tcpIpModeWritesNoFile() {
        TakeRig rig;
        rig.s.TcpIpMode = True;
        Take(rig.panel);
        QVERIFY(!rig.exists("xpt00001.wcf"));
        QVERIFY(rig.v.messages.empty());
    }

    void numbersInTheWordLayout_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QByteArray>("bytes");
        // 300 is 0x012C and 16384 is 0x4000, giving 2C 01 00 40; 32767 is 0x7FFF, giving FF 7F.
        QTest::newRow("above one byte") << 300 << 16384 << QByteArray("\x2C\x01\x00\x40", 4);
        QTest::newRow("largest word") << 32767 << 0 << QByteArray("\xFF\x7F\x00\x00", 4);
    }
    void numbersInTheWordLayout() {
        QFETCH(int, source);
        QFETCH(int, destination);
        QFETCH(QByteArray, bytes);
        TakeRig rig;
        rig.s.SwitcherType = 1301;
        // Calling SendCrosspointFile directly passes the numbers straight through, bypassing the
        // source and destination lists.
        QVERIFY(SendCrosspointFile(rig.panel, source, destination));
        QCOMPARE(rig.read("xpt00002.wcf"), bytes);
    }

    void existingFileKeepsItsTail_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // Only the leading bytes are overwritten: AA BB CC DD EE FF becomes 05 00 02 00 EE FF,
        // while a one-byte file grows to the full four bytes.
        QTest::newRow("six-byte word file") << 1301 << "xpt00002.wcf" << QByteArray("\xAA\xBB\xCC\xDD\xEE\xFF", 6)
                                            << QByteArray("\x05\x00\x02\x00\xEE\xFF", 6);
        QTest::newRow("four-byte byte file") << 1201 << "xpt00001.wcf" << QByteArray("\xAA\xBB\xCC\xDD", 4)
                                             << QByteArray("\x05\x02\xCC\xDD", 4);
        QTest::newRow("shorter file grows") << 1301 << "xpt00002.wcf" << QByteArray("\xAA", 1) << QByteArray("\x05\x00\x02\x00", 4);
    }
    void existingFileKeepsItsTail() {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        TakeRig rig;
        rig.s.SwitcherType = static_cast<std::int16_t>(type);
        rig.write(name.toStdString(), before);
        Take(rig.panel);
        QCOMPARE(rig.read(name.toStdString()), after);
    }

    void failuresShowCommandError_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("destination");
        QTest::addColumn<bool>("missingDirectory");
        // The byte layout accepts only 0 to 255 for both numbers, so 256 and -1 fail; 40000 is
        // above 32767, the largest value the word-layout test writes.
        QTest::newRow("1201: source above 255") << 1201 << 256 << 2 << false;
        QTest::newRow("1201: destination above 255") << 1201 << 5 << 256 << false;
        QTest::newRow("1201: negative source") << 1201 << -1 << 2 << false;
        QTest::newRow("1301: beyond a word") << 1301 << 40000 << 2 << false;
        QTest::newRow("1201: server directory missing") << 1201 << 5 << 2 << true;
        QTest::newRow("1301: server directory missing") << 1301 << 5 << 2 << true;
    }
    void failuresShowCommandError() {
        QFETCH(int, type);
        QFETCH(int, source);
        QFETCH(int, destination);
        QFETCH(bool, missingDirectory);
        TakeRig rig;
        rig.s.SwitcherType = static_cast<std::int16_t>(type);
        // Appending "gone/" points at a subdirectory that does not exist, so the write cannot
        // succeed.
        if (missingDirectory) rig.s.ServerPath += "gone/";
        QVERIFY(!SendCrosspointFile(rig.panel, source, destination));
        QVERIFY(rig.commandErrorShown());
        // A failed send must leave no command file of either name behind.
        QVERIFY(!rig.exists("xpt00001.wcf"));
        QVERIFY(!rig.exists("xpt00002.wcf"));
    }

    void commandFileThatIsADirectoryFails() {
        TakeRig rig;
        // A directory where the command file belongs must end in the command error rather than a
        // silent return.
        fs::create_directory(rig.file("xpt00001.wcf"));
        Take(rig.panel);
        QVERIFY(rig.commandErrorShown());
    }

    // Regression: the command file was created by one open and written by a
    // second, so a server scanning the directory could find it empty between.
    // A new file now appears with its bytes; an existing one is written in
    // place under one open.
    void commandFileNeverAppearsEmpty_data() {
        QTest::addColumn<bool>("existed");
        QTest::newRow("new file: placed complete") << false;
        QTest::newRow("existing file: written in place") << true;
    }
    void commandFileNeverAppearsEmpty() {
        QFETCH(bool, existed);
        TakeRig rig;
        if (existed) rig.write("xpt00001.wcf", QByteArray("\xAA\xBB\xCC", 3));
        // The watch reports opens and writes under the server directory; where it cannot run, the
        // test is skipped rather than passed.
        test::FileOpenWatch watch(rig.s.ServerPath);
        if (!watch.active()) QSKIP("cannot watch opens here");
        Take(rig.panel);
        // A new file must arrive without its own name ever being opened or written, and no .tmp
        // file may remain; an existing file gets exactly one open and one write.
        QCOMPARE(watch.opensOf("xpt00001.wcf"), existed ? 1 : 0);
        QCOMPARE(watch.writesOf("xpt00001.wcf"), existed ? 1 : 0);
        // Three existing bytes AA BB CC become 05 02 CC; a new file holds just the two bytes.
        QCOMPARE(rig.read("xpt00001.wcf"), existed ? QByteArray("\x05\x02\xCC", 3) : QByteArray("\x05\x02", 2));
        for (const auto& entry : fs::directory_iterator(rig.s.ServerPath))
            QVERIFY2(entry.path().extension() != ".tmp", "temporary file left behind");
    }

    // Regression: a FIFO named like the command file froze Take until a reader
    // came, and a symbolic link made Take overwrite a file outside the share.
    void commandFileThatIsNotARegularFileIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a file outside") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("FIFO without a reader") << "fifo";
    }
    void commandFileThatIsNotARegularFileIsRefused() {
        QFETCH(QString, kind);
        TakeRig rig;
        QTemporaryDir elsewhere;
        // The victim lies outside the server directory, so any write through the link would land
        // outside it.
        const fs::path outside = fs::path(elsewhere.path().toStdString()) / "victim";
        const fs::path command = rig.file("xpt00001.wcf");
        bool placed = true;
        std::error_code ec;
        if (kind == "link") test::writeBytes(outside, "ABCD");
        // The comma operator sets placed from the error code of the symlink attempt.
        if (kind == "link" || kind == "dangling") fs::create_symlink(outside, command, ec), placed = !ec;
        if (kind == "fifo") placed = test::makeFifo(command);
        if (!placed) QSKIP("not possible on this file system");
        Take(rig.panel);
        QVERIFY(rig.commandErrorShown());
        // The linked file must keep its bytes, and a dangling link must not bring its target into
        // being.
        if (kind == "link") QCOMPARE(test::readBytes(outside), std::string("ABCD"));
        if (kind == "dangling") QVERIFY(!fs::exists(outside));
    }

    void fileIsClosedAfterEveryAttempt() {
        if (!fs::exists("/proc/self/fd")) QSKIP("needs /proc to see open files");
        TakeRig rig;
        // The file already holds two zero bytes, so the first send writes in place; 999 is above
        // 255 and must fail; neither may leave a descriptor open.
        rig.write("xpt00001.wcf", QByteArray("\x00\x00", 2));
        QVERIFY(SendCrosspointFile(rig.panel, 1, 2));
        QCOMPARE(openCommandFiles(), 0);
        QVERIFY(!SendCrosspointFile(rig.panel, 999, 2));
        QCOMPARE(openCommandFiles(), 0);
        // The file is free to be replaced and written again.
        QVERIFY(fs::remove(rig.file("xpt00001.wcf")));
        QVERIFY(SendCrosspointFile(rig.panel, 3, 4));
        QCOMPARE(rig.read("xpt00001.wcf"), QByteArray("\x03\x04", 2));
        QCOMPARE(openCommandFiles(), 0);
    }

    void presetOutsideTheListSendsNothing() {
        TakeRig rig;
        // Source 40 is in none of the eight list positions, so Take sends nothing and shows no
        // message.
        rig.s.Preset.source = 40;  // a source the tables do not have
        Take(rig.panel);
        QVERIFY(!rig.exists("xpt00001.wcf"));
        QVERIFY(rig.v.messages.empty());
    }
};

// Runs the slots under a QCoreApplication with no GUI; the moc include is needed because TestTake
// declares Q_OBJECT inside this .cpp file.
QTEST_GUILESS_MAIN(TestTake)
#include "tst_Take.moc"
