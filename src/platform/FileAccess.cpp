#include "platform/FileAccess.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "platform/WindowsApi.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace routelet::platform {

namespace fs = std::filesystem;

struct FileOpener {
    static File adopt(int descriptor) { return File(descriptor); }
};

namespace {

// Who may read a new file: its owner only (settings with passwords), or
// whoever may read a file created in that directory (a command for a server
// program that may run under another account).
enum class Access { OwnerOnly, LikeNewFile };

// How a complete new file took its name.
enum class Placement { Placed, NameTaken, Failed };

// A save takes milliseconds; a temporary file this old was left by a save
// that was killed.
constexpr auto StaleAfter = std::chrono::minutes(1);

// ---------------------------------------------------------------- system calls
// The few calls below are the only ones that differ between the systems; the
// rest of this file is written once over them.

#ifdef _WIN32

// FIFOs do not live in Windows directories and the C runtime does not block on
// opening a file, so the checks that matter there are the symbolic link and
// the kind of file.
int openForReading(const fs::path& path) {
    int fd = -1;
    _wsopen_s(&fd, path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0);
    return fd;
}

// The name is looked at first: the C runtime has no way to refuse a link
// while opening.
int openExistingForUpdate(const fs::path& path, bool& missing) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    missing = status.type() == fs::file_type::not_found;
    if (missing || fs::is_symlink(status)) return -1;
    int fd = -1;
    missing = _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0) == ENOENT;
    return fd;
}

// Files are kept from others by the directory's access list on Windows, not
// by the mode, so both kinds of access open alike. Without sharing, nobody
// else can open or remove the file while it is written.
int createNew(const fs::path& path, Access) {
    int fd = -1;
    _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYRW,
              _S_IREAD | _S_IWRITE);
    return fd;
}

bool isRegular(int fd) {
    struct _stat64 info;
    return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

std::optional<std::uint64_t> sizeOf(int fd) {
    struct _stat64 info;
    if (_fstat64(fd, &info) != 0 || info.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool seekTo(int fd, std::uint64_t offset) {
    return _lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) >= 0;
}

long long readSome(int fd, std::uint8_t* into, std::size_t count) {
    const unsigned chunk = static_cast<unsigned>(count < (1u << 30) ? count : (1u << 30));
    return _read(fd, into, chunk);
}

long long writeSome(int fd, const char* from, std::size_t count) {
    const unsigned chunk = static_cast<unsigned>(count < (1u << 30) ? count : (1u << 30));
    return _write(fd, from, chunk);
}

bool interrupted() { return false; }
bool syncToDisk(int fd) { return _commit(fd) == 0; }
bool closeDescriptor(int fd) { return _close(fd) == 0; }

// A read-only file cannot be renamed over on Windows.
void allowReplacing(const fs::path& path) {
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(path, ec)))
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
}

// The C runtime's rename never replaces an existing file.
Placement moveToFreeName(const fs::path& temp, const fs::path& target) {
    if (_wrename(temp.c_str(), target.c_str()) == 0) return Placement::Placed;
    std::error_code ec;
    const bool taken = fs::exists(fs::symlink_status(target, ec));
    fs::remove(temp, ec);
    return taken ? Placement::NameTaken : Placement::Failed;
}

// Windows keeps file times in 100 ns ticks since 1601. They are converted to
// the library's file clock by way of the Unix epoch in whole seconds, which
// no clock's range can overflow.
using FileTimeTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
constexpr FileTimeTicks UnixEpochInFileTime{116'444'736'000'000'000};

fs::file_time_type unixEpochOnFileClock() {
    return std::chrono::file_clock::from_sys(std::chrono::sys_seconds{});
}

fs::file_time_type fromFileTime(const FILETIME& time) {
    const FileTimeTicks ticks{static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime)};
    return unixEpochOnFileClock() + std::chrono::duration_cast<fs::file_time_type::duration>(ticks - UnixEpochInFileTime);
}

std::uint64_t fromHighLow(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

std::optional<fs::file_time_type> lastWriteTime(const fs::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return fromFileTime(data.ftLastWriteTime);
}

std::optional<FileLook> lookAt(const fs::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return FileLook{fromFileTime(data.ftLastWriteTime), fromHighLow(data.nFileSizeHigh, data.nFileSizeLow)};
}

// The C runtime's own status of a descriptor keeps whole seconds only.
std::optional<FileLook> lookAtOpen(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return std::nullopt;
    return FileLook{fromFileTime(info.ftLastWriteTime), fromHighLow(info.nFileSizeHigh, info.nFileSizeLow)};
}

bool setLastWriteTime(const fs::path& path, fs::file_time_type time) {
    const auto ticks = std::chrono::duration_cast<FileTimeTicks>(time - unixEpochOnFileClock()) + UnixEpochInFileTime;
    if (ticks.count() < 0) return false;
    FILETIME written;
    written.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks.count()) & 0xFFFFFFFFu);
    written.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks.count()) >> 32);
    const HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool set = SetFileTime(file, nullptr, nullptr, &written) != 0;
    CloseHandle(file);
    return set;
}

// A file being written is open without sharing and cannot be removed; only
// the moment between closing it and renaming it is left, which a few seconds
// cover. Windows has no lock on a directory to tell more.
class DirectoryLock {
public:
    enum class Mode { Shared, ExclusiveIfFree };
    DirectoryLock(const fs::path&, Mode) {}
    bool held() const { return false; }
};
constexpr auto LeftoverAgeWithoutLock = std::chrono::seconds(5);

#else

// O_NONBLOCK: opening a FIFO neither waits for a writer nor for a reader; the
// kind of file is checked right after. O_NOCTTY: a terminal never becomes the
// program's controlling terminal.
int openForReading(const fs::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int openExistingForUpdate(const fs::path& path, bool& missing) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    missing = fd < 0 && errno == ENOENT;
    return fd;
}

int createNew(const fs::path& path, Access access) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                  access == Access::OwnerOnly ? 0600 : 0666);
}

bool isRegular(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::uint64_t> sizeOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool seekTo(int fd, std::uint64_t offset) {
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

long long readSome(int fd, std::uint8_t* into, std::size_t count) { return ::read(fd, into, count); }
long long writeSome(int fd, const char* from, std::size_t count) { return ::write(fd, from, count); }
bool interrupted() { return errno == EINTR; }
bool syncToDisk(int fd) { return ::fsync(fd) == 0; }
bool closeDescriptor(int fd) { return ::close(fd) == 0; }
void allowReplacing(const fs::path&) {}

// A second name that fails when the name is taken, then the temporary name
// goes. File systems without hard links (FAT, some network shares) get a
// plain rename, which would replace a file that appeared a moment before.
Placement moveToFreeName(const fs::path& temp, const fs::path& target) {
    if (::link(temp.c_str(), target.c_str()) == 0) {
        ::unlink(temp.c_str());
        return Placement::Placed;
    }
    if (errno == EEXIST) {
        ::unlink(temp.c_str());
        return Placement::NameTaken;
    }
    if (::rename(temp.c_str(), target.c_str()) == 0) return Placement::Placed;
    ::unlink(temp.c_str());
    return Placement::Failed;
}

std::optional<fs::file_time_type> lastWriteTime(const fs::path& path) {
    std::error_code ec;
    const auto time = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return time;
}

// As the library converts a status's time, so that a look through the name
// and one through a handle agree.
std::optional<FileLook> lookFrom(const struct stat& info) {
    if (info.st_size < 0) return std::nullopt;
    const auto since = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    const auto system = std::chrono::sys_time<std::chrono::nanoseconds>(since);
    return FileLook{std::chrono::file_clock::from_sys(system), static_cast<std::uint64_t>(info.st_size)};
}

std::optional<FileLook> lookAt(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return lookFrom(info);
}

std::optional<FileLook> lookAtOpen(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    return lookFrom(info);
}

bool setLastWriteTime(const fs::path& path, fs::file_time_type time) {
    std::error_code ec;
    fs::last_write_time(path, time, ec);
    return !ec;
}

// Saves hold their directory's lock shared while their temporary file
// exists; removing leftovers holds it exclusively, so it never takes the
// temporary file of a save under way in another instance of the program.
class DirectoryLock {
public:
    enum class Mode { Shared, ExclusiveIfFree };
    DirectoryLock(const fs::path& directory, Mode mode)
        : fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        const int operation = mode == Mode::Shared ? LOCK_SH : LOCK_EX | LOCK_NB;
        int result;
        do result = ::flock(fd_, operation);
        while (result != 0 && errno == EINTR);
        held_ = result == 0;
    }
    ~DirectoryLock() {
        if (fd_ >= 0) ::close(fd_);  // lets the lock go
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};
// Where the lock cannot be had (a save is under way, or the file system has
// no such locks), only files older than any save count as left behind.
constexpr auto LeftoverAgeWithoutLock = StaleAfter;

#endif

// A descriptor for a regular file only; anything else is closed again.
int keepIfRegular(int fd) {
    if (fd >= 0 && !isRegular(fd)) {
        closeDescriptor(fd);
        return -1;
    }
    return fd;
}

// ---------------------------------------------------------------- temporary files

constexpr std::u8string_view TempSuffix = u8".tmp";
constexpr std::size_t TempTagDigits = 16;

std::uint64_t randomTag() {
    static std::mt19937_64 generator = [] {
        std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        try {
            std::random_device device;
            seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
        } catch (...) {
            // The clock alone still gives distinct names; O_EXCL catches the rest.
        }
        return std::mt19937_64(seed);
    }();
    return generator();
}

// "<name>.<16 hex digits>.tmp" beside the target.
fs::path temporaryNameFor(const fs::path& target) {
    char tag[TempTagDigits + 1];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(randomTag()));
    fs::path temp = target;
    temp += u8"." + std::u8string(tag, tag + TempTagDigits) + std::u8string(TempSuffix);
    return temp;
}

// Names are compared as UTF-8: on Windows a name outside the system's code
// page has no narrow form.
bool isTemporaryNameOf(std::u8string_view candidate, std::u8string_view targetName) {
    if (candidate.size() != targetName.size() + 1 + TempTagDigits + TempSuffix.size()) return false;
    if (!candidate.starts_with(targetName) || !candidate.ends_with(TempSuffix)) return false;
    if (candidate[targetName.size()] != u8'.') return false;
    for (const char8_t c : candidate.substr(targetName.size() + 1, TempTagDigits))
        if (!((c >= u8'0' && c <= u8'9') || (c >= u8'a' && c <= u8'f'))) return false;
    return true;
}

fs::path directoryOf(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// Removes the temporary files of the targets named in `directory` that are at
// least `minimumAge` old. Best effort: a name the system cannot convert, or
// any other trouble, only leaves a temporary file where it is.
void removeTemporaryFiles(const fs::path& directory, std::span<const std::u8string> targetNames,
                          fs::file_time_type::duration minimumAge) noexcept try {
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::u8string name = it->path().filename().u8string();
        bool ours = false;
        for (const auto& target : targetNames) ours = ours || isTemporaryNameOf(name, target);
        if (!ours) continue;
        const auto written = lastWriteTime(it->path());
        if (!written || fs::file_time_type::clock::now() - *written < minimumAge) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);  // removes a link itself, never what it points to
    }
} catch (...) {
}

void removeStaleTemporaryFiles(const fs::path& target) noexcept try {
    const std::u8string name[] = {target.filename().u8string()};
    removeTemporaryFiles(directoryOf(target), name, StaleAfter);
} catch (...) {
}

// A new file under a fresh temporary name beside the target; a name already
// taken gives another try.
std::pair<File, fs::path> createTemporaryFor(const fs::path& target, Access access) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        fs::path temp = temporaryNameFor(target);
        File file = FileOpener::adopt(createNew(temp, access));
        if (file.isOpen()) return {std::move(file), std::move(temp)};
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(temp, ec))) break;  // not a clash: the directory refuses
    }
    return {File(), fs::path()};
}

// `bytes` as a complete file under a temporary name; false (and no file left)
// on any failure.
bool writeTemporaryFile(File& file, const fs::path& temp, std::string_view bytes, bool durable) {
    const bool written = file.write(bytes) && (!durable || file.flushToDisk());
    const bool closed = file.close();
    if (written && closed) return true;
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
}

// A missing file made to appear with its bytes. Its directory is shared with
// other machines, whose clocks may differ: nothing there is removed by age.
Placement placeNewFile(const fs::path& path, std::string_view bytes) {
    auto [file, temp] = createTemporaryFor(path, Access::LikeNewFile);
    if (!file.isOpen() || !writeTemporaryFile(file, temp, bytes, false)) return Placement::Failed;
    return moveToFreeName(temp, path);
}

}  // namespace

// ---------------------------------------------------------------- File

File::~File() {
    if (isOpen()) closeDescriptor(descriptor_);
}

File::File(File&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (isOpen()) closeDescriptor(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

std::optional<std::uint64_t> File::size() const {
    if (!isOpen()) return std::nullopt;
    return sizeOf(descriptor_);
}

std::optional<FileLook> File::look() const {
    if (!isOpen()) return std::nullopt;
    return lookAtOpen(descriptor_);
}

bool File::seek(std::uint64_t offset) { return isOpen() && seekTo(descriptor_, offset); }

std::optional<std::size_t> File::read(std::span<std::uint8_t> into) {
    if (!isOpen()) return std::nullopt;
    std::size_t done = 0;
    while (done < into.size()) {
        const long long got = readSome(descriptor_, into.data() + done, into.size() - done);
        if (got < 0 && interrupted()) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool File::write(std::string_view bytes) {
    if (!isOpen()) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long long put = writeSome(descriptor_, bytes.data() + done, bytes.size() - done);
        if (put < 0 && interrupted()) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool File::flushToDisk() { return isOpen() && syncToDisk(descriptor_); }

bool File::close() {
    if (!isOpen()) return false;
    return closeDescriptor(std::exchange(descriptor_, -1));
}

// ---------------------------------------------------------------- opening

File OpenRegularFile(const fs::path& path) { return FileOpener::adopt(keepIfRegular(openForReading(path))); }

File CreateNewPrivateFile(const fs::path& path) { return FileOpener::adopt(createNew(path, Access::OwnerOnly)); }

bool WriteAtStart(const fs::path& path, std::string_view bytes) {
    // A file that appears between the look and the placing is written in
    // place on the second round.
    for (int round = 0; round < 2; ++round) {
        bool missing = false;
        File existing = FileOpener::adopt(keepIfRegular(openExistingForUpdate(path, missing)));
        if (existing.isOpen()) {
            const bool written = existing.write(bytes);
            return existing.close() && written;
        }
        if (!missing) return false;
        const Placement placement = placeNewFile(path, bytes);
        if (placement != Placement::NameTaken) return placement == Placement::Placed;
    }
    return false;
}

bool ReplaceFile(const fs::path& path, std::string_view bytes) {
    const DirectoryLock saving(directoryOf(path), DirectoryLock::Mode::Shared);
    removeStaleTemporaryFiles(path);
    auto [file, temp] = createTemporaryFor(path, Access::OwnerOnly);
    if (!file.isOpen() || !writeTemporaryFile(file, temp, bytes, true)) return false;
    allowReplacing(path);
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        std::error_code removeError;
        fs::remove(temp, removeError);
        return false;
    }
    return true;
}

std::optional<fs::file_time_type> LastWriteTime(const fs::path& path) { return lastWriteTime(path); }

std::optional<FileLook> LookAt(const fs::path& path) { return lookAt(path); }

bool SetLastWriteTime(const fs::path& path, fs::file_time_type time) { return setLastWriteTime(path, time); }

void RemoveLeftoverTemporaryFiles(const fs::path& directory, std::span<const std::string_view> names) {
    std::vector<std::u8string> targetNames;
    for (const std::string_view name : names) targetNames.emplace_back(name.begin(), name.end());
    const DirectoryLock clearing(directory, DirectoryLock::Mode::ExclusiveIfFree);
    const auto minimumAge = clearing.held() ? fs::file_time_type::duration::zero()
                                            : fs::file_time_type::duration(LeftoverAgeWithoutLock);
    removeTemporaryFiles(directory, targetNames, minimumAge);
}

}  // namespace routelet::platform
