/*
 * Keeps the console prompt on a line of its own: waiting_ records a prompt printed and not yet
 * answered, and print erases that line, writes the text and prints the prompt again.
 * takeQtMessages sends Qt's messages through print by way of a file-scope pointer, which the
 * destructor clears before putting back the previous handler.
 */
#include "PromptLine.h"

#include <utility>

namespace sim {

namespace {

// The message handler is a plain function, so it reaches the owning PromptLine only through this
// pointer; null means no object takes the messages.
PromptLine* qtMessageLine = nullptr;

void qtMessageThroughPrompt(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (qtMessageLine) qtMessageLine->print(message);
}

} // namespace

PromptLine::PromptLine(QTextStream& out, bool interactive, QString prompt)
    : out_(out), interactive_(interactive), prompt_(std::move(prompt)) {}

PromptLine::~PromptLine() {
    if (ownsQtMessages_) {
        qtMessageLine = nullptr;
        qInstallMessageHandler(previousHandler_);
    }
}

void PromptLine::show() {
    if (!interactive_) return;
    out_ << prompt_ << Qt::flush;
    waiting_ = true;
}

void PromptLine::lineEntered() { waiting_ = false; }

void PromptLine::print(const QString& line) {
    clearPrompt();
    out_ << line << Qt::endl;
    restorePrompt();
}

void PromptLine::takeQtMessages() {
    qtMessageLine = this;
    ownsQtMessages_ = true;
    previousHandler_ = qInstallMessageHandler(qtMessageThroughPrompt);
}

// A carriage return and "erase to the end of the line" give the prompt's line
// to the next text.
void PromptLine::clearPrompt() {
    if (waiting_) out_ << "\r\x1b[K";
}

void PromptLine::restorePrompt() {
    if (waiting_) out_ << prompt_ << Qt::flush;
}

} // namespace sim
