/*
 * Runs a line-based test channel on standard input. A StandardInput reader owned by the
 * application hands each line to run, which finds visible buttons, line edits or actions by
 * objectName and writes reply lines to standard output. StartAutomation must be given the main
 * window, which the commands that read or close it need. It also replaces the message box handler,
 * so every box is printed and answered with OK instead of waiting for a click.
 */
#include "app/Automation.h"

#include "platform/MessageBox.h"
#include "platform/StandardInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QWidget>

#include <cstdio>
#include <string>

namespace routelet {

namespace {

// A QPointer becomes null once the window is destroyed, and every use checks it. Commands that
// arrive after that get empty values instead of touching a dead window.
QPointer<QWidget> mainWindow;

// Each line is flushed at once, so a driver reading through a pipe sees the reply now rather than
// when the stdio buffer fills.
void reply(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Turns carriage returns and newlines into the two characters backslash-r and backslash-n. A
// two-line message box text therefore stays on one "message|title|text" reply line.
QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

// Only controls on screen count: the main window also owns the hidden
// dialogs, whose buttons share names such as cmdOk.
template <typename T>
T* findIn(QWidget* root, const QString& name) {
    // Null is expected here when no modal dialog is up, because activeModalWidget then returns
    // null.
    if (!root) return nullptr;
    // The root is tested on its own because findChildren searches only its descendants.
    if (root->objectName() == name) {
        if (auto* hit = qobject_cast<T*>(root); hit && hit->isVisible()) return hit;
    }
    // findChildren searches the whole subtree, and the first visible match wins in the order Qt
    // returns them.
    for (T* candidate : root->findChildren<T*>(name))
        if (candidate->isVisible()) return candidate;
    return nullptr;
}

// The active modal dialog is searched first, so its cmdOk wins over a hidden dialog's button of
// the same name. After it, each visible top-level window is searched in turn.
template <typename T>
T* findAnywhere(const QString& name) {
    if (auto* hit = findIn<T>(QApplication::activeModalWidget(), name)) return hit;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (auto* hit = findIn<T>(top, name)) return hit;
    return nullptr;
}

// Unlike buttons, actions are matched with no visibility check, in any top-level widget, shown or
// hidden.
QAction* findAction(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* a = top->findChild<QAction*>(name)) return a;
    return nullptr;
}

// A button of the name takes precedence over an action of the same name. "ok" is written only
// after click() or trigger() returns, so lines that the triggered handlers print through reply
// come first.
void click(const QString& name) {
    if (auto* button = findAnywhere<QAbstractButton>(name)) {
        button->click();
    } else if (QAction* action = findAction(name)) {
        action->trigger();
    } else {
        reply("error|no control " + name);
        return;
    }
    reply("ok");
}

// Writes a fixed series of key=value lines closed by "end", so a reader can collect until it sees
// "end". A missing widget gives an empty value, and the two menu lines appear only when their
// actions exist.
void printState() {
    auto text = [](const char* name) {
        auto* box = mainWindow ? mainWindow->findChild<QLineEdit*>(name) : nullptr;
        return box ? box->text() : QString();
    };
    reply("input=" + text("txtInputWindow"));
    auto* input = mainWindow ? mainWindow->findChild<QLineEdit*>("txtInputWindow") : nullptr;
    reply("inputDescription=" + (input ? input->accessibleDescription() : QString()));
    reply("preset=" + text("txtPresetWindow"));
    reply("caption=" + (mainWindow ? mainWindow->windowTitle() : QString()));
    for (int i = 1; i <= 3; ++i) {
        auto* panel = mainWindow ? mainWindow->findChild<QLabel*>(QString("StatusBar1Panel%1").arg(i)) : nullptr;
        reply(QString("status%1=").arg(i) + (panel ? panel->text() : QString()));
    }
    auto* take = mainWindow ? mainWindow->findChild<QLabel*>("lblTakeStatus") : nullptr;
    reply("take=" + (take ? take->text() : QString()));
    if (QAction* a = findAction("mnuConnect")) reply("mnuConnect=" + a->text());
    if (QAction* a = findAction("mnuSalvoMode")) reply("mnuSalvoMode=" + a->text());
    QWidget* modal = QApplication::activeModalWidget();
    reply("modal=" + (modal ? modal->objectName() : QString()));
    reply("end");
}

// section splits at the first space. For example, "type txtPresetWindow Main Hall" gives command
// "type", name "txtPresetWindow" and text "Main Hall". An empty line matches no branch and gets no
// reply.
void run(const QString& line) {
    const QString command = line.section(' ', 0, 0);
    const QString argument = line.section(' ', 1).trimmed();
    if (command == "click") {
        click(argument);
    } else if (command == "type") {
        const QString name = argument.section(' ', 0, 0);
        auto* box = findAnywhere<QLineEdit>(name);
        if (!box) return reply("error|no text box " + name);
        box->setText(argument.section(' ', 1));
        reply("ok");
    } else if (command == "step") {
        // Any argument other than "down" steps up.
        click(argument == "down" ? "cmdInSelDown" : "cmdInSelUp");
    } else if (command == "state") {
        printState();
    } else if (command == "quit") {
        if (mainWindow) mainWindow->close();
        // "ok" is written whether or not a main window was still there to close.
        reply("ok");
    } else if (!command.isEmpty()) {
        reply("error|unknown command " + command);
    }
}

}  // namespace

void StartAutomation(QWidget* window) {
    mainWindow = window;
    // Icon and buttons are ignored and every box returns Ok. Title and text are read as Latin-1.
    platform::setMessageBoxHandler([](const std::string& text, const std::string& title, MsgIcon, MsgButtons) {
        reply("message|" + oneLine(QString::fromLatin1(title.c_str())) + "|" +
              oneLine(QString::fromLatin1(text.c_str())));
        return MsgResult::Ok;
    });
    // Standard input is watched by the event loop itself: nothing is left
    // waiting on it when the program ends, even while the other end keeps it
    // open. The reader goes with the application.
    auto* input = new platform::StandardInput(qApp);
    // Each line is trimmed first, so a trailing carriage return from a Windows-style pipe does not
    // become part of a name.
    QObject::connect(input, &platform::StandardInput::lineRead, qApp, [](const QString& line) { run(line.trimmed()); });
}

}  // namespace routelet
