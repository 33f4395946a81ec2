// The console's prompt at a terminal. Lines the simulator prints while the
// prompt waits (a panel connecting, a take) and the messages of Qt take the
// prompt's line and the prompt follows them again, so no line ever starts
// after "sim> ". Without a terminal there is no prompt and lines are printed
// as they come.
#pragma once

#include <QString>
#include <QTextStream>

namespace sim {

class PromptLine {
public:
    PromptLine(QTextStream& out, bool interactive, QString prompt);
    ~PromptLine();

    void show();         // prints the prompt; the cursor waits after it
    void lineEntered();  // the operator pressed Enter: the cursor is on a new line
    void print(const QString& line);

    // Prints this process's Qt messages as lines of the console, for as
    // long as this object lives; for a terminal, where they would otherwise
    // land on the prompt's line.
    void takeQtMessages();

private:
    void clearPrompt();
    void restorePrompt();

    QTextStream& out_;
    bool interactive_;
    QString prompt_;
    bool waiting_ = false;
    bool ownsQtMessages_ = false;
    QtMessageHandler previousHandler_ = nullptr;
};

} // namespace sim
