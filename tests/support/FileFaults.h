// File-system faults for tests: a FIFO carrying a file's name, and a full
// disk. They exist only where the system has them; elsewhere the helpers
// report false and the test skips. This is the tests' one place of POSIX calls.
#pragma once

#include <filesystem>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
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

}  // namespace routelet::test
