// Files of the shared directory and of the configuration are opened without
// waiting, only when they are regular files, never written through a
// symbolic link, and replaced only by complete private copies.
#include "platform/FileAccess.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"

#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <filesystem>

using namespace routelet::platform;
using routelet::test::readBytes;
using routelet::test::writeBytes;
namespace fs = std::filesystem;

namespace {

// Builds the filesystem path from the directory's name as a standard string.
fs::path dirPath(const QTemporaryDir& d) { return fs::path(d.path().toStdString()); }

// Names in the directory other than the ones given.
QStringList othersIn(const fs::path& dir, const QStringList& expected) {
    // The list is sorted so it can be compared with an expected list regardless of directory
    // order.
    QStringList others;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const QString name = QString::fromStdString(entry.path().filename().string());
        if (!expected.contains(name)) others << name;
    }
    others.sort();
    return others;
}

// A single read of at most 64 bytes. A failed read yields "<error>", so a comparison shows it
// plainly instead of matching an empty string.
std::string readAll(File& file) {
    std::string bytes(64, '\0');
    const auto got = file.read({reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
    return got ? bytes.substr(0, *got) : std::string("<error>");
}

enum class Kind { Regular, Missing, Directory, Fifo, LinkToRegular, DanglingLink };

// Puts something of the given kind at dir/name; false when this system cannot.
bool place(const fs::path& dir, const std::string& name, Kind kind) {
    const fs::path path = dir / name;
    switch (kind) {
    // Six bytes, which the size and seek checks below rely on.
    case Kind::Regular: writeBytes(path, "abcdef"); return true;
    case Kind::Missing: return true;
    case Kind::Directory: return fs::create_directory(path);
    case Kind::Fifo: return routelet::test::makeFifo(path);
    case Kind::LinkToRegular: {
        // The link's target holds the same bytes, so reading through the link gives the same
        // result. The tests also check afterwards that this target is left unchanged.
        writeBytes(dir / "outside", "abcdef");
        std::error_code ec;
        fs::create_symlink(dir / "outside", path, ec);
        return !ec;
    }
    case Kind::DanglingLink: {
        std::error_code ec;
        // "nowhere" never exists. A writer that follows the link would create it, and the tests
        // check that it is still absent.
        fs::create_symlink(dir / "nowhere", path, ec);
        return !ec;
    }
    }
    // This is reached for no listed kind but is needed for a value-returning function.
    return false;
}

}  // namespace

// Lets Kind be used as a QTest data column.
Q_DECLARE_METATYPE(Kind)

class TestFileAccess : public QObject {
    Q_OBJECT
private slots:
    void openForReadingTakesRegularFilesOnly_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("opens");
        QTest::newRow("regular file") << Kind::Regular << true;
        QTest::newRow("link to a regular file") << Kind::LinkToRegular << true;
        QTest::newRow("missing") << Kind::Missing << false;
        QTest::newRow("directory") << Kind::Directory << false;
        // On POSIX, opening a FIFO for reading with no writer would block; here it must fail at
        // once instead.
        QTest::newRow("FIFO without a writer: no wait") << Kind::Fifo << false;
    }
    void openForReadingTakesRegularFilesOnly() {
        QFETCH(Kind, kind);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        // For example, symbolic links or FIFOs may be unavailable on this system.
        if (!place(dirPath(dir), "Status.ndf", kind)) QSKIP("this file system cannot hold that kind of file");
        File file = OpenRegularFile(dirPath(dir) / "Status.ndf");
        QCOMPARE(file.isOpen(), opens);
        if (!opens) return;
        QCOMPARE(file.size(), std::optional<std::uint64_t>(6));
        QCOMPARE(readAll(file), std::string("abcdef"));
        // The seek is from the start: offset 4 of "abcdef" leaves "ef".
        QVERIFY(file.seek(4));
        QCOMPARE(readAll(file), std::string("ef"));
    }

    void writeAtStartWritesRegularFilesOnlyAndNeverThroughALink_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("missing: created") << Kind::Missing << true << QByteArray("XY");
        // "XY" overwrites only the first two bytes of "abcdef"; the file is not shortened.
        QTest::newRow("longer file keeps its tail") << Kind::Regular << true << QByteArray("XYcdef");
        QTest::newRow("link to a file: refused") << Kind::LinkToRegular << false << QByteArray();
        QTest::newRow("dangling link: nothing created") << Kind::DanglingLink << false << QByteArray();
        QTest::newRow("directory") << Kind::Directory << false << QByteArray();
        QTest::newRow("FIFO without a reader: no wait") << Kind::Fifo << false << QByteArray();
    }
    void writeAtStartWritesRegularFilesOnlyAndNeverThroughALink() {
        QFETCH(Kind, kind);
        QFETCH(bool, written);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const fs::path path = dirPath(dir) / "xpt00002.wcf";
        if (!place(dirPath(dir), "xpt00002.wcf", kind)) QSKIP("this file system cannot hold that kind of file");
        QCOMPARE(WriteAtStart(path, "XY"), written);
        // A refused write leaves the name as it was, so only written cases compare contents.
        if (written) QCOMPARE(QByteArray::fromStdString(readBytes(path)), after);
        // Whatever a link points to is never touched or created.
        if (fs::exists(dirPath(dir) / "outside")) QCOMPARE(readBytes(dirPath(dir) / "outside"), std::string("abcdef"));
        QVERIFY(!fs::exists(dirPath(dir) / "nowhere"));
        // Only the command file and the link target may remain, so no temporary file may be left
        // behind.
        QCOMPARE(othersIn(dirPath(dir), {"xpt00002.wcf", "outside"}), QStringList());
    }

    void fifoWithAReaderIsStillRefused() {
        QTemporaryDir dir;
        const fs::path path = dirPath(dir) / "xpt00001.wcf";
        if (!routelet::test::makeFifo(path)) QSKIP("no FIFOs here");
        // The reader stays open for the whole test, so a POSIX write-open would not block; the
        // FIFO must still be refused as not a regular file.
        const routelet::test::FifoReader reader(path);
        QVERIFY(reader.active());
        QVERIFY(!WriteAtStart(path, "XY"));
    }

    // The server program may run under another account: a command file the
    // panel creates is as readable as any file created in that directory,
    // though it is written under a private temporary name first.
    void newCommandFileIsReadableLikeAnyNewFile() {
#ifdef _WIN32
        QSKIP("access on Windows follows the directory");
#else
        QTemporaryDir dir;
        const fs::path path = dirPath(dir) / "xpt00002.wcf";
        // With mask 022 no group or other write bits survive, so a file created like any other
        // ends up rw-r--r--. The private temporary mode must not carry over.
        const routelet::test::FileCreationMask mask(022);
        QVERIFY(WriteAtStart(path, "XY"));
        QCOMPARE(fs::status(path).permissions() & fs::perms::all,
                 fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
#endif
    }

    void newPrivateFileIsOwnerOnlyFromTheStartAndNeverReused_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("created");
        QTest::newRow("free name") << Kind::Missing << true;
        QTest::newRow("existing file") << Kind::Regular << false;
        QTest::newRow("dangling link (would create its target)") << Kind::DanglingLink << false;
        QTest::newRow("link to a file") << Kind::LinkToRegular << false;
    }
    void newPrivateFileIsOwnerOnlyFromTheStartAndNeverReused() {
        QFETCH(Kind, kind);
        QFETCH(bool, created);
        QTemporaryDir dir;
        const fs::path path = dirPath(dir) / "new.tmp";
        if (!place(dirPath(dir), "new.tmp", kind)) QSKIP("this file system cannot hold that kind of file");
        // A private file is created only under a name that is free; an existing file or link there
        // is refused, never reused.
        File file = CreateNewPrivateFile(path);
        QCOMPARE(file.isOpen(), created);
        QVERIFY(!fs::exists(dirPath(dir) / "nowhere"));
        if (!created) return;
#ifndef _WIN32
        // Before a byte is written, nobody else may read it.
        QCOMPARE(fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
#endif
    }

    void replaceWritesACompletePrivateCopy_data() {
        QTest::addColumn<Kind>("before");
        QTest::newRow("no file yet") << Kind::Missing;
        QTest::newRow("longer file") << Kind::Regular;
        QTest::newRow("link: replaced, not followed") << Kind::LinkToRegular;
    }
    void replaceWritesACompletePrivateCopy() {
        QFETCH(Kind, before);
        QTemporaryDir dir;
        const fs::path path = dirPath(dir) / "trqntpnl.ini";
        if (!place(dirPath(dir), "trqntpnl.ini", before)) QSKIP("this file system cannot hold that kind of file");
        QVERIFY(ReplaceFile(path, "new"));
        QCOMPARE(readBytes(path), std::string("new"));
        // symlink_status checks the name itself, so a link still in place would fail even if its
        // target read "new".
        QVERIFY(fs::is_regular_file(fs::symlink_status(path)));
        // The link is swapped for a regular file, and its old target keeps its bytes.
        if (before == Kind::LinkToRegular) QCOMPARE(readBytes(dirPath(dir) / "outside"), std::string("abcdef"));
        QCOMPARE(othersIn(dirPath(dir), {"trqntpnl.ini", "outside"}), QStringList());
#ifndef _WIN32
        // The replacement is private to the owner, as its temporary copy was.
        QCOMPARE(fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
#endif
    }

    void fullDiskLeavesThePreviousFile() {
        QTemporaryDir dir;
        const fs::path path = dirPath(dir) / "DisplayList.dat";
        writeBytes(path, "previous");
        {
            // The simulated full disk lasts only for this block; the old file is read after it
            // ends.
            routelet::test::DiskFullAfter full(4);
            if (!full.active()) QSKIP("cannot simulate a full disk here");
            // The new content is longer than the old, so a partial write would show in the file if
            // it reached it.
            QVERIFY(!ReplaceFile(path, "a longer new content"));
        }
        QCOMPARE(readBytes(path), std::string("previous"));
        // No temporary copy may be left beside the file.
        QCOMPARE(othersIn(dirPath(dir), {"DisplayList.dat"}), QStringList());
    }

    void failedRenameLeavesNoTemporaryFile() {
        QTemporaryDir dir;
        const fs::path path = dirPath(dir) / "routelet-window.ini";
        // A directory with an entry in it cannot be taken over by a file's name, so ReplaceFile
        // fails at its last step.
        fs::create_directories(path / "busy");  // cannot be replaced by a file
        QVERIFY(!ReplaceFile(path, "x"));
        QVERIFY(fs::is_directory(path / "busy"));
        QCOMPARE(othersIn(dirPath(dir), {"routelet-window.ini"}), QStringList());
    }

    // At start-up no save of this instance is under way: every temporary file
    // of its own files goes, however young, unless another instance is saving
    // in the same directory; names of other files and other programs stay.
    void leftoversOfStoppedSavesAreRemovedAtStartUp_data() {
        QTest::addColumn<bool>("otherInstanceSaving");
        QTest::newRow("no save under way") << false;
        QTest::newRow("another instance saving") << true;
    }
    void leftoversOfStoppedSavesAreRemovedAtStartUp() {
        QFETCH(bool, otherInstanceSaving);
        QTemporaryDir dir;
        const fs::path d = dirPath(dir);
        const QStringList ours = {"trqntpnl.ini.00000000deadbeef.tmp", "DisplayList.dat.0123456789abcdef.tmp"};
        // Names that are kept: the file itself, a suffix of another form, a temporary of a file
        // not in the list, and a suffix in capital hex digits. Only the lowercase 16-digit form
        // counts as a leftover.
        const QStringList kept = {"trqntpnl.ini", "trqntpnl.ini.notes.tmp", "other.ini.00000000deadbeef.tmp",
                                  "trqntpnl.ini.00000000DEADBEEF.tmp"};
        for (const QString& name : ours + kept) writeBytes(d / name.toStdString(), "x");
        const std::string_view names[] = {"trqntpnl.ini", "DisplayList.dat"};
        {
            // When asked, SaveUnderWay stands for another instance saving in this directory for
            // the length of this block.
            const routelet::test::SaveUnderWay save(d, otherInstanceSaving);
            if (otherInstanceSaving && !save.active()) QSKIP("no directory locks here");
            RemoveLeftoverTemporaryFiles(d, names);
        }
        // With another save under way nothing of ours is removed; otherwise all of ours go,
        // however young they are.
        QStringList left = otherInstanceSaving ? ours : QStringList();
        left.sort();
        QCOMPARE(othersIn(d, kept), left);
    }

    void temporaryFilesOfKilledSavesAreRemoved() {
        QTemporaryDir dir;
        const fs::path path = dirPath(dir) / "trqntpnl.ini";
        const fs::path stale = dirPath(dir) / "trqntpnl.ini.00000000deadbeef.tmp";
        // Just written, so it may belong to a save still running, and it must survive.
        const fs::path fresh = dirPath(dir) / "trqntpnl.ini.00000000feedface.tmp";  // a save under way
        const fs::path foreign = dirPath(dir) / "trqntpnl.ini.notes.tmp";
        for (const auto& p : {stale, fresh, foreign}) writeBytes(p, "secret");
        // An hour-old file counts as stale; the foreign name is kept despite its age.
        const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
        fs::last_write_time(stale, old);
        fs::last_write_time(foreign, old);
        // Outside start-up, ReplaceFile removes only stale temporaries of this file's own name
        // form.
        QVERIFY(ReplaceFile(path, "new"));
        QVERIFY(!fs::exists(stale));
        QVERIFY(fs::exists(fresh));
        QVERIFY(fs::exists(foreign));
    }
};

QTEST_GUILESS_MAIN(TestFileAccess)
#include "tst_FileAccess.moc"
