// Delivers the lines typed on standard input as a signal, without a thread.
// This is the one platform-bound file of the simulator: it watches file
// descriptor 0 with a socket notifier, which works for terminals, pipes and
// files on Unix-like systems. A Windows build would replace this file (for
// example with a console-input wait on the event loop).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

namespace sim {

class StdinReader : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxLineLength = 4096;

    explicit StdinReader(QObject* parent = nullptr);

    // Standard input is a terminal, where a person types the commands.
    static bool isTerminal();

signals:
    void lineRead(const QString& line);
    void endOfInput();

private:
    void readAvailable();

    QSocketNotifier notifier_;
    QByteArray pending_;
};

} // namespace sim
