// The file access of the plain core on the system it was built for, without
// Qt, so that the same program checks the POSIX branch here and the Windows
// branch in a Windows build (run on Windows or under Wine). Each case prints
// PASS or FAIL with the failed condition; the last line counts the cases, and
// the exit status is 0 only when every case passed.
#include "platform/FileAccess.h"
#include "support/FileFaults.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using namespace routelet::platform;

namespace {

// ---------------------------------------------------------------- checks

struct Failure {
    std::string what;
};

void check(bool ok, const char* condition, int line) {
    if (!ok) throw Failure{"line " + std::to_string(line) + ": " + condition};
}
#define CHECK(condition) check(static_cast<bool>(condition), #condition, __LINE__)

// ---------------------------------------------------------------- fixtures

// A fresh directory of its own under the system's temporary directory,
// removed with everything in it afterwards.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const std::u8string& name = u8"routelet-file-check") {
        std::random_device random;
        path_ = fs::temp_directory_path() / fs::path(name + u8"-" + asU8(std::to_string(random())));
        fs::create_directories(path_);
    }
    ~ScratchDirectory() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const fs::path& path() const { return path_; }

    static std::u8string asU8(const std::string& s) { return std::u8string(s.begin(), s.end()); }

private:
    fs::path path_;
};

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readThrough(File& file) {
    std::string bytes(64, '\0');
    const auto got = file.read({reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
    return got ? bytes.substr(0, *got) : std::string("<error>");
}

// The names in a directory, as UTF-8.
std::set<std::u8string> namesIn(const fs::path& directory) {
    std::set<std::u8string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().u8string());
    return names;
}

// Holds a file open the way another program that has it open for reading
// and writing does on this system. On Windows a file opened without sharing
// cannot be replaced or removed; elsewhere it changes nothing.
class FileHeldOpen {
public:
    explicit FileHeldOpen(const fs::path& path) {
#ifdef _WIN32
        _wsopen_s(&fd_, path.c_str(), _O_RDWR | _O_BINARY, _SH_DENYRW, 0);
#else
        (void)path;
#endif
    }
    ~FileHeldOpen() {
#ifdef _WIN32
        if (fd_ >= 0) _close(fd_);
#endif
    }
    FileHeldOpen(const FileHeldOpen&) = delete;
    FileHeldOpen& operator=(const FileHeldOpen&) = delete;
    bool active() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A name outside ASCII in every part: accents, a CJK name, and a character
// beyond the Basic Multilingual Plane (a surrogate pair on Windows).
const std::u8string NonAsciiDirectory = u8"Régie-東京-\U0001F3AC";
const std::u8string NonAsciiFile = u8"Zürich-設定.ini";

// ---------------------------------------------------------------- cases

void regularFileIsOpenedAndRead() {
    ScratchDirectory dir;
    writeBytes(dir.path() / "Status.ndf", "abcdef");
    File file = OpenRegularFile(dir.path() / "Status.ndf");
    CHECK(file.isOpen());
    CHECK(file.size() == std::optional<std::uint64_t>(6));
    CHECK(readThrough(file) == "abcdef");
    CHECK(file.seek(4));
    CHECK(readThrough(file) == "ef");
    CHECK(file.close());
}

void directoryAndMissingFileAreRefused() {
    ScratchDirectory dir;
    fs::create_directory(dir.path() / "Status.ndf");
    CHECK(!OpenRegularFile(dir.path() / "Status.ndf").isOpen());
    CHECK(!OpenRegularFile(dir.path() / "Names.ndf").isOpen());
    CHECK(!WriteAtStart(dir.path() / "Status.ndf", "XY"));
    CHECK(fs::is_directory(dir.path() / "Status.ndf"));
}

void existingCommandFileIsWrittenInPlaceWithoutShortening() {
    ScratchDirectory dir;
    const fs::path command = dir.path() / "xpt00002.wcf";
    writeBytes(command, "abcdefgh");
    CHECK(WriteAtStart(command, std::string("\x05\x00\x02\x00", 4)));
    CHECK(readBytes(command) == std::string("\x05\x00\x02\x00" "efgh", 8));
    CHECK(namesIn(dir.path()) == std::set<std::u8string>{u8"xpt00002.wcf"});
}

void missingCommandFileAppearsWithItsBytes() {
    ScratchDirectory dir;
    const fs::path command = dir.path() / "xpt00001.wcf";
    CHECK(WriteAtStart(command, "\x05\x02"));
    CHECK(readBytes(command) == "\x05\x02");
    CHECK(namesIn(dir.path()) == std::set<std::u8string>{u8"xpt00001.wcf"});
    // The server deletes it after use; the next command places it again.
    CHECK(fs::remove(command));
    CHECK(WriteAtStart(command, "\x07\x03"));
    CHECK(readBytes(command) == "\x07\x03");
    CHECK(namesIn(dir.path()) == std::set<std::u8string>{u8"xpt00001.wcf"});
}

void fileIsReplacedWhole() {
    ScratchDirectory dir;
    const fs::path ini = dir.path() / "trqntpnl.ini";
    CHECK(ReplaceFile(ini, "first version, rather long"));
    CHECK(readBytes(ini) == "first version, rather long");
    CHECK(ReplaceFile(ini, "second"));
    CHECK(readBytes(ini) == "second");
    CHECK(namesIn(dir.path()) == std::set<std::u8string>{u8"trqntpnl.ini"});
}

void readOnlyFileIsReplaced() {
    ScratchDirectory dir;
    const fs::path ini = dir.path() / "routelet.ini";
    writeBytes(ini, "old");
    fs::permissions(ini, fs::perms::owner_read);
    CHECK(ReplaceFile(ini, "new"));
    CHECK(readBytes(ini) == "new");
    CHECK(namesIn(dir.path()) == std::set<std::u8string>{u8"routelet.ini"});
}

// A failure at the last step (the name cannot be taken over) and, where the
// system can simulate one, a full disk while writing.
void failedReplacementLeavesTheOldFile() {
    ScratchDirectory dir;
    const fs::path busy = dir.path() / "routelet-window.ini";
    fs::create_directories(busy / "inside");
    CHECK(!ReplaceFile(busy, "x"));
    CHECK(fs::is_directory(busy / "inside"));
    CHECK(namesIn(dir.path()) == std::set<std::u8string>{u8"routelet-window.ini"});

    const fs::path ini = dir.path() / "DisplayList.dat";
    writeBytes(ini, "previous");
    bool failed = false;
    {
        const FileHeldOpen held(ini);
        const routelet::test::DiskFullAfter full(4);
        if (held.active() || full.active()) failed = !ReplaceFile(ini, "a longer new content");
        CHECK(held.active() || full.active());
    }
    CHECK(failed);
    CHECK(readBytes(ini) == "previous");
    CHECK(namesIn(dir.path()) == (std::set<std::u8string>{u8"routelet-window.ini", u8"DisplayList.dat"}));
}

void leftoverTemporaryFilesAreRemoved() {
    ScratchDirectory dir;
    const std::u8string ours = u8"trqntpnl.ini.00000000deadbeef.tmp";
    const std::u8string oursNonAscii = NonAsciiFile + u8".0123456789abcdef.tmp";
    const std::set<std::u8string> kept = {u8"trqntpnl.ini", u8"trqntpnl.ini.notes.tmp",
                                          u8"other.ini.00000000deadbeef.tmp"};
    for (const auto& name : kept) writeBytes(dir.path() / fs::path(name), "x");
    writeBytes(dir.path() / fs::path(ours), "x");
    writeBytes(dir.path() / fs::path(oursNonAscii), "x");
    // Start-up comes right after a killed save: the files are seconds old.
    const auto justNow = fs::file_time_type::clock::now() - std::chrono::seconds(10);
    CHECK(SetLastWriteTime(dir.path() / fs::path(ours), justNow));
    CHECK(SetLastWriteTime(dir.path() / fs::path(oursNonAscii), justNow));
    const std::string nonAsciiName(NonAsciiFile.begin(), NonAsciiFile.end());
    const std::string_view names[] = {"trqntpnl.ini", nonAsciiName};
    RemoveLeftoverTemporaryFiles(dir.path(), names);
    CHECK(namesIn(dir.path()) == kept);
}

// The data files of the server are told apart by their times: a time within
// a second, and one far off, must come back exactly as set.
void fileTimesKeepTheirFullResolution() {
    ScratchDirectory dir;
    const fs::path map = dir.path() / "lxptmap.ndf";
    writeBytes(map, "map");
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;  // what every system keeps
    const auto recent = std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::sys_days{std::chrono::year{2026} / 12 / 13}}) +
                        std::chrono::duration_cast<fs::file_time_type::duration>(Ticks{123'456'7});
    const auto farOff = fs::file_time_type(
        std::chrono::duration_cast<fs::file_time_type::duration>(std::chrono::seconds(1'600'000'001)));
    for (const auto time : {recent, recent + std::chrono::milliseconds(1), farOff}) {
        CHECK(SetLastWriteTime(map, time));
        CHECK(LastWriteTime(map) == std::optional<fs::file_time_type>(time));
    }
    CHECK(!LastWriteTime(dir.path() / "missing.ndf"));
}

void pathsOutsideAsciiWork() {
    ScratchDirectory scratch;
    const fs::path dir = scratch.path() / fs::path(NonAsciiDirectory);
    CHECK(fs::create_directory(dir));
    const fs::path ini = dir / fs::path(NonAsciiFile);
    CHECK(ReplaceFile(ini, "[Settings]\r\n"));
    CHECK(ReplaceFile(ini, "[Settings]\r\nUser Name=op\r\n"));
    File file = OpenRegularFile(ini);
    CHECK(file.isOpen());
    CHECK(readThrough(file) == "[Settings]\r\nUser Name=op\r\n");
    CHECK(file.close());
    CHECK(WriteAtStart(dir / "xpt00002.wcf", std::string("\x01\x00\x02\x00", 4)));
    CHECK(WriteAtStart(dir / "xpt00002.wcf", std::string("\x03\x00", 2)));
    CHECK(readBytes(dir / "xpt00002.wcf") == std::string("\x03\x00\x02\x00", 4));
    CHECK(namesIn(dir) == (std::set<std::u8string>{NonAsciiFile, u8"xpt00002.wcf"}));
}

}  // namespace

int main() {
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"a regular file is opened and read", regularFileIsOpenedAndRead},
        {"a directory and a missing file are refused", directoryAndMissingFileAreRefused},
        {"an existing command file is written in place, not shortened", existingCommandFileIsWrittenInPlaceWithoutShortening},
        {"a missing command file appears with its bytes", missingCommandFileAppearsWithItsBytes},
        {"a file is replaced whole, no temporary file left", fileIsReplacedWhole},
        {"a read-only file is replaced", readOnlyFileIsReplaced},
        {"a failed replacement leaves the old file", failedReplacementLeavesTheOldFile},
        {"leftover temporary files are removed", leftoverTemporaryFilesAreRemoved},
        {"file times keep their full resolution", fileTimesKeepTheirFullResolution},
        {"paths outside ASCII work", pathsOutsideAsciiWork},
    };
#ifdef _WIN32
    std::puts("file access, Windows branch");
#else
    std::puts("file access, POSIX branch");
#endif
    int passed = 0;
    int failed = 0;
    for (const auto& [name, run] : cases) {
        try {
            run();
            std::printf("PASS %s\n", name);
            ++passed;
        } catch (const Failure& failure) {
            std::printf("FAIL %s: %s\n", name, failure.what.c_str());
            ++failed;
        } catch (const std::exception& error) {
            std::printf("FAIL %s: %s\n", name, error.what());
            ++failed;
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
