#include "platform/FileAccess.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace routelet::platform {

namespace fs = std::filesystem;

namespace {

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

int openForUpdate(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) return -1;
    int fd = -1;
    _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    return fd;
}

int createNew(const fs::path& path) {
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

#else

// O_NONBLOCK: opening a FIFO neither waits for a writer nor for a reader; the
// kind of file is checked right after. O_NOCTTY: a terminal never becomes the
// program's controlling terminal.
int openForReading(const fs::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int openForUpdate(const fs::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
}

int createNew(const fs::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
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

constexpr const char* TempSuffix = ".tmp";
constexpr std::size_t TempTagDigits = 16;
// A save takes milliseconds; a temporary file this old was left by a save
// that was killed.
constexpr auto StaleAfter = std::chrono::minutes(1);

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
    temp += std::string(".") + tag + TempSuffix;
    return temp;
}

bool isTemporaryNameOf(const std::string& candidate, const std::string& targetName) {
    const std::size_t expected = targetName.size() + 1 + TempTagDigits + std::string_view(TempSuffix).size();
    if (candidate.size() != expected || candidate.compare(0, targetName.size(), targetName) != 0) return false;
    if (candidate[targetName.size()] != '.') return false;
    const std::string_view tag(candidate.data() + targetName.size() + 1, TempTagDigits);
    for (const char c : tag)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return candidate.compare(expected - std::string_view(TempSuffix).size(), std::string::npos, TempSuffix) == 0;
}

// Best effort: a name the system cannot convert, or any other trouble, only
// leaves an old temporary file where it is.
void removeStaleTemporaryFiles(const fs::path& target) noexcept try {
    std::error_code ec;
    const std::string targetName = target.filename().string();
    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        if (!isTemporaryNameOf(it->path().filename().string(), targetName)) continue;
        std::error_code timeError;
        const auto written = fs::last_write_time(it->path(), timeError);
        if (timeError || fs::file_time_type::clock::now() - written < StaleAfter) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);  // removes a link itself, never what it points to
    }
} catch (...) {
}

// A new private file under a fresh temporary name; a name already taken gives
// another try.
std::pair<File, fs::path> createTemporaryFor(const fs::path& target) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        fs::path temp = temporaryNameFor(target);
        File file = CreateNewPrivateFile(temp);
        if (file.isOpen()) return {std::move(file), std::move(temp)};
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(temp, ec))) break;  // not a clash: the directory refuses
    }
    return {File(), fs::path()};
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

File OpenRegularFile(const fs::path& path) { return File(keepIfRegular(openForReading(path))); }

File OpenRegularFileForUpdate(const fs::path& path) { return File(keepIfRegular(openForUpdate(path))); }

File CreateNewPrivateFile(const fs::path& path) { return File(createNew(path)); }

bool ReplaceFile(const fs::path& path, std::string_view bytes) {
    removeStaleTemporaryFiles(path);
    auto [file, temp] = createTemporaryFor(path);
    if (!file.isOpen()) return false;
    const bool written = file.write(bytes) && file.flushToDisk();
    const bool closed = file.close();
    std::error_code ec;
    if (!written || !closed) {
        fs::remove(temp, ec);
        return false;
    }
    allowReplacing(path);
    fs::rename(temp, path, ec);
    if (ec) {
        std::error_code removeError;
        fs::remove(temp, removeError);
        return false;
    }
    return true;
}

}  // namespace routelet::platform
