// File-system faults for tests: a FIFO carrying a file's name, a full disk,
// and a count of the opens of a file. They exist only where the system has
// them; elsewhere the helpers report false or inactive and the test skips.
// This is the tests' one place of POSIX calls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/inotify.h>
#endif

namespace routelet::test {

// Creates a FIFO (named pipe) at `path`. Opening it for reading in the usual
// way would wait for a writer, and for writing for a reader.
inline bool makeFifo(const std::filesystem::path& path) {
#ifndef _WIN32
    return ::mkfifo(path.c_str(), 0600) == 0;
#else
    (void)path;
    return false;
#endif
}

// Holds a FIFO open for reading while it lives, so a writer would not be
// refused for want of a reader.
class FifoReader {
public:
    explicit FifoReader(const std::filesystem::path& path) {
#ifndef _WIN32
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
#else
        (void)path;
#endif
    }
    ~FifoReader() {
#ifndef _WIN32
        if (fd_ >= 0) ::close(fd_);
#endif
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    bool active() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// While it lives, this process cannot grow any file beyond `bytes`: writes
// past the limit fail as on a full disk (instead of raising a signal).
class DiskFullAfter {
public:
    explicit DiskFullAfter(unsigned long long bytes) {
#ifndef _WIN32
        if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
#else
        (void)bytes;
#endif
    }
    ~DiskFullAfter() {
#ifndef _WIN32
        if (active_) ::setrlimit(RLIMIT_FSIZE, &saved_);
        if (previousHandler_ != SIG_ERR) std::signal(SIGXFSZ, previousHandler_);
#endif
    }
    DiskFullAfter(const DiskFullAfter&) = delete;
    DiskFullAfter& operator=(const DiskFullAfter&) = delete;

    bool active() const { return active_; }

private:
    bool active_ = false;
#ifndef _WIN32
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_ERR;
#endif
};

// While it lives, new files get the permissions their creator asks for less
// `mask` (the umask), whatever the caller's environment set.
class FileCreationMask {
public:
    explicit FileCreationMask(unsigned mask) {
#ifndef _WIN32
        saved_ = ::umask(static_cast<mode_t>(mask));
#else
        (void)mask;
#endif
    }
    ~FileCreationMask() {
#ifndef _WIN32
        ::umask(saved_);
#endif
    }
    FileCreationMask(const FileCreationMask&) = delete;
    FileCreationMask& operator=(const FileCreationMask&) = delete;

private:
#ifndef _WIN32
    mode_t saved_ = 0;
#endif
};

// Stands for another instance of the program in the middle of a save in
// `directory`: while it lives (and `underWay`), it holds the directory's lock
// as a save does.
class SaveUnderWay {
public:
    SaveUnderWay(const std::filesystem::path& directory, bool underWay) {
#ifndef _WIN32
        if (!underWay) return;
        fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0 && ::flock(fd_, LOCK_SH) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
#else
        (void)directory;
        (void)underWay;
#endif
    }
    ~SaveUnderWay() {
#ifndef _WIN32
        if (fd_ >= 0) ::close(fd_);
#endif
    }
    SaveUnderWay(const SaveUnderWay&) = delete;
    SaveUnderWay& operator=(const SaveUnderWay&) = delete;
    bool active() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Counts the opens of, and the writes to, files in one directory (Linux only).
class FileOpenWatch {
public:
    explicit FileOpenWatch(const std::filesystem::path& directory) {
#ifdef __linux__
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Closes are watched too: the system merges an event into an equal
        // one just before it, so two opens in a row would count as one.
        if (fd_ >= 0) watch_ = ::inotify_add_watch(fd_, directory.c_str(), IN_OPEN | IN_CLOSE | IN_MODIFY);
#else
        (void)directory;
#endif
    }
    ~FileOpenWatch() {
#ifdef __linux__
        if (fd_ >= 0) ::close(fd_);
#endif
    }
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    bool active() const { return fd_ >= 0 && watch_ >= 0; }

    // Opens of the named file since the watch began.
    int opensOf(const std::string& name) { return count(name, OpenEvent); }
    // Writes to the file while it had this name, since the watch began.
    int writesOf(const std::string& name) { return count(name, WriteEvent); }

private:
#ifdef __linux__
    static constexpr std::uint32_t OpenEvent = IN_OPEN;
    static constexpr std::uint32_t WriteEvent = IN_MODIFY;
#else
    static constexpr std::uint32_t OpenEvent = 1;
    static constexpr std::uint32_t WriteEvent = 2;
#endif

    int count(const std::string& name, std::uint32_t kind) {
#ifdef __linux__
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) events_.emplace_back(event->name, event->mask);
                at += sizeof(inotify_event) + event->len;
            }
        }
#endif
        int matches = 0;
        for (const auto& [file, mask] : events_) matches += file == name && (mask & kind) != 0;
        return matches;
    }

    int fd_ = -1;
    int watch_ = -1;
    std::vector<std::pair<std::string, std::uint32_t>> events_;
};

}  // namespace routelet::test
