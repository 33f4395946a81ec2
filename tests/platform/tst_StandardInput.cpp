// Lines on standard input arrive through the event loop, and nothing keeps
// reading standard input once the reader is gone: a program whose input
// stays open still ends (a thread left blocked in a read kept the panel's
// automation from exiting).
#include "platform/StandardInput.h"

#include <QSignalSpy>
#include <QtTest>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

using routelet::platform::StandardInput;

namespace {

// Standard input replaced by a pipe the test writes to, for as long as it
// lives (POSIX only; elsewhere it stays inactive).
class PipedStandardInput {
public:
    PipedStandardInput() {
#ifndef _WIN32
        int ends[2];
        if (::pipe(ends) != 0) return;
        saved_ = ::dup(STDIN_FILENO);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
        writeEnd_ = ends[1];
#endif
    }
    ~PipedStandardInput() {
#ifndef _WIN32
        closeWriting();
        if (saved_ >= 0) {
            ::dup2(saved_, STDIN_FILENO);
            ::close(saved_);
        }
#endif
    }
    PipedStandardInput(const PipedStandardInput&) = delete;
    PipedStandardInput& operator=(const PipedStandardInput&) = delete;

    bool active() const { return writeEnd_ >= 0; }
#ifndef _WIN32
    void write(const QByteArray& bytes) { QCOMPARE(::write(writeEnd_, bytes.data(), bytes.size()), bytes.size()); }
    void closeWriting() {
        if (writeEnd_ >= 0) ::close(writeEnd_);
        writeEnd_ = -1;
    }
    // What is in the pipe now, without waiting.
    static QByteArray unread() {
        const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
        ::fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        ::fcntl(STDIN_FILENO, F_SETFL, flags);
        return got > 0 ? QByteArray(buffer, got) : QByteArray();
    }
#else
    void write(const QByteArray&) {}
    void closeWriting() {}
    static QByteArray unread() { return {}; }
#endif

private:
    int saved_ = -1;
    int writeEnd_ = -1;
};

}  // namespace

class TestStandardInput : public QObject {
    Q_OBJECT
private slots:
    void linesArriveWholeWithoutTheirLineBreaks() {
        PipedStandardInput input;
        if (!input.active()) QSKIP("standard input cannot be piped here");
        StandardInput reader;
        QSignalSpy lines(&reader, &StandardInput::lineRead);
        input.write("click cmdTake\r\nstate\npart");
        QTRY_COMPARE(lines.size(), 2);
        input.write("ial\n");
        QTRY_COMPARE(lines.size(), 3);
        const QStringList expected = {"click cmdTake", "state", "partial"};
        for (int i = 0; i < 3; ++i) QCOMPARE(lines.at(i).at(0).toString(), expected.at(i));
    }

    void endOfInputIsReported() {
        PipedStandardInput input;
        if (!input.active()) QSKIP("standard input cannot be piped here");
        StandardInput reader;
        QSignalSpy ended(&reader, &StandardInput::endOfInput);
        input.write("quit\n");
        input.closeWriting();
        QTRY_COMPARE(ended.size(), 1);
    }

    // Regression: input was read by a detached thread that stayed blocked in
    // a read after the program was done with it.
    void nothingReadsStandardInputOnceTheReaderIsGone() {
        PipedStandardInput input;
        if (!input.active()) QSKIP("standard input cannot be piped here");
        {
            StandardInput reader;
            QSignalSpy lines(&reader, &StandardInput::lineRead);
            input.write("state\n");
            QTRY_COMPARE(lines.size(), 1);
        }
        input.write("after\n");
        QTest::qWait(100);  // time for a stray reader to take it
        QCOMPARE(PipedStandardInput::unread(), QByteArray("after\n"));
    }
};

QTEST_GUILESS_MAIN(TestStandardInput)
#include "tst_StandardInput.moc"
