// The lines arriving on standard input, delivered as a signal on the thread
// that made the reader, through its event loop. Nothing is left waiting on
// standard input when the reader goes: the program ends whether or not the
// other end ever closes it.
//   POSIX: a socket notifier on descriptor 0 (terminals, pipes and files).
//   Windows: a thread that reads and hands each piece over; the reader
//   cancels its read and joins it when it goes.
#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

namespace routelet::platform {

class StandardInput : public QObject {
    Q_OBJECT
public:
    // An endless line is no command: beyond this it is dropped.
    static constexpr int MaxLineLength = 4096;

    explicit StandardInput(QObject* parent = nullptr);
    ~StandardInput() override;

    // Standard input is a terminal, where a person types the commands.
    static bool isTerminal();

signals:
    // One line without its line break (nor a carriage return before it).
    void lineRead(const QString& line);
    void endOfInput();

private:
    class Watch;
    void received(const QByteArray& bytes);
    void ended();

    QByteArray pending_;
    std::unique_ptr<Watch> watch_;
};

}  // namespace routelet::platform
