/*
 * Reads what standard input holds each time the notifier fires and splits it at newlines. Each
 * complete line is emitted without its newline, and a trailing partial line waits in pending_. End
 * of input, or an error other than EINTR or EAGAIN, disables the notifier and emits endOfInput.
 */
#include "StdinReader.h"

#include <cerrno>
#include <unistd.h>

namespace sim {

StdinReader::StdinReader(QObject* parent)
    : QObject(parent), notifier_(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&notifier_, &QSocketNotifier::activated, this, &StdinReader::readAvailable);
}

bool StdinReader::isTerminal() { return ::isatty(STDIN_FILENO) == 1; }

void StdinReader::readAvailable()
{
    char buffer[1024];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (count <= 0) {
        notifier_.setEnabled(false);
        emit endOfInput();
        return;
    }
    pending_.append(buffer, count);
    qsizetype newline;
    while ((newline = pending_.indexOf('\n')) >= 0) {
        const QByteArray line = pending_.left(newline);
        pending_.remove(0, newline + 1);
        emit lineRead(QString::fromLocal8Bit(line));
    }
    // Without a newline within MaxLineLength bytes, the partial line is dropped.
    if (pending_.size() > MaxLineLength)
        pending_.clear(); // an endless line is no command
}

} // namespace sim
