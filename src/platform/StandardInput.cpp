/*
 * Turns standard input into lines delivered on the owner's thread: lineRead for each complete
 * line, and endOfInput when the input ends or fails. A platform-specific Watch gathers raw bytes
 * and passes them to received, which keeps an unfinished line in pending_ until its newline
 * arrives.
 */
#include "platform/StandardInput.h"

#include <QMetaObject>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <io.h>
#include <thread>
#else
#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>
#endif

namespace routelet::platform {

#ifdef _WIN32

// Windows has no way to wait for a pipe on the event loop, so a thread reads
// and hands each piece to the reader's thread. The thread keeps a handle to
// itself, so the reader can cancel the read it waits in and join it.
class StandardInput::Watch {
public:
    // reading_ is declared after the flags and the handle, so the thread starts only once they are
    // set up.
    explicit Watch(StandardInput* owner) : owner_(owner), reading_([this] { read(); }) {}
    ~Watch() {
        stopping_ = true;
        // Cancelling once is not enough: the thread may not have stored its handle yet, or may not
        // yet be inside ReadFile. So the destructor cancels again every millisecond until the
        // thread finishes.
        while (!finished_) {
            if (HANDLE self = self_.load()) CancelSynchronousIo(self);
            Sleep(1);
        }
        reading_.join();
        if (HANDLE self = self_.load()) CloseHandle(self);
    }

private:
    void read() {
        HANDLE self = nullptr;
        // GetCurrentThread gives a pseudo-handle that stands only for the calling thread; the
        // duplicate is a real handle that the destructor can cancel through.
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        self_ = self;
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        char buffer[1024];
        DWORD count = 0;
        while (!stopping_ && input && input != INVALID_HANDLE_VALUE &&
               ReadFile(input, buffer, sizeof buffer, &count, nullptr) && count > 0) {
            const QByteArray bytes(buffer, static_cast<qsizetype>(count));
            QMetaObject::invokeMethod(owner_, [owner = owner_, bytes] { owner->received(bytes); },
                                      Qt::QueuedConnection);
        }
        // A read ended by the destructor reports no end of input.
        if (!stopping_) QMetaObject::invokeMethod(owner_, [owner = owner_] { owner->ended(); }, Qt::QueuedConnection);
        finished_ = true;
    }

    StandardInput* owner_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};
    std::atomic<HANDLE> self_{nullptr};
    std::thread reading_;
};

bool StandardInput::isTerminal() { return _isatty(_fileno(stdin)) != 0; }

#else

class StandardInput::Watch {
public:
    explicit Watch(StandardInput* owner) : notifier_(STDIN_FILENO, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, owner, [this, owner] { readAvailable(owner); });
    }

private:
    void readAvailable(StandardInput* owner) {
        char buffer[1024];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // An interrupted or not-yet-ready read is tried again on the next activation.
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
        // Zero means end of input and below zero an error; disabling the notifier makes the end be
        // reported once.
        if (count <= 0) {
            notifier_.setEnabled(false);
            owner->ended();
            return;
        }
        owner->received(QByteArray(buffer, static_cast<qsizetype>(count)));
    }

    QSocketNotifier notifier_;
};

bool StandardInput::isTerminal() { return ::isatty(STDIN_FILENO) == 1; }

#endif

StandardInput::StandardInput(QObject* parent) : QObject(parent), watch_(std::make_unique<Watch>(this)) {}

StandardInput::~StandardInput() = default;

void StandardInput::received(const QByteArray& bytes) {
    pending_.append(bytes);
    qsizetype newline;
    while ((newline = pending_.indexOf('\n')) >= 0) {
        QByteArray line = pending_.left(newline);
        pending_.remove(0, newline + 1);
        // A line ending in "\r\n" loses both characters: "ab\r\ncd" emits "ab" and keeps "cd"
        // waiting for its newline.
        if (line.endsWith('\r')) line.chop(1);
        emit lineRead(QString::fromLocal8Bit(line));
    }
    // An unfinished piece longer than MaxLineLength is discarded rather than kept.
    if (pending_.size() > MaxLineLength) pending_.clear();
}

void StandardInput::ended() { emit endOfInput(); }

}  // namespace routelet::platform
