// File-system faults for tests: a FIFO carrying a file's name, a full disk,
// and a count of the opens of a file. They exist only where the system has
// them; elsewhere the helpers report false or inactive and the test skips.
// This is the tests' one place of POSIX calls.
#pragma once

#include <filesystem>
#include <string>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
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

// Counts the opens of files in one directory (Linux only).
class FileOpenWatch {
public:
    explicit FileOpenWatch(const std::filesystem::path& directory) {
#ifdef __linux__
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Closes are watched too: the system merges an event into an equal
        // one just before it, so two opens in a row would count as one.
        if (fd_ >= 0) watch_ = ::inotify_add_watch(fd_, directory.c_str(), IN_OPEN | IN_CLOSE);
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

    // Opens of the named file since the watch began or the last call.
    int opensOf(const std::string& name) {
        int count = 0;
#ifdef __linux__
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_OPEN) && event->len > 0 && name == event->name) ++count;
                at += sizeof(inotify_event) + event->len;
            }
        }
#else
        (void)name;
#endif
        return count;
    }

private:
    int fd_ = -1;
    int watch_ = -1;
};

}  // namespace routelet::test
