// routelet: the control panel for one destination of a routing switcher.
#include "app/Automation.h"
#include "app/CommandLine.h"
#include "mainwindow/MainWindow.h"
#include "ground/PanelState.h"
#include "ground/Trace.h"
#include "platform/CoreDumps.h"
#include "platform/QtTcpSocket.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

// Exit codes: 0 after help or version, 2 for a bad command line, 1 when the trace or the
// configuration directory fails, and otherwise the event loop's code.
int main(int argc, char* argv[]) {
    std::vector<std::string> args;
    // argv[0] is skipped, as ParseCommandLine expects.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const routelet::CommandLine cmd = routelet::ParseCommandLine(args);
    switch (cmd.action) {
        case routelet::CommandLine::Action::Help:
            std::fputs(routelet::CommandLineHelp().c_str(), stdout);
            return 0;
        case routelet::CommandLine::Action::Version:
            std::fputs(routelet::VersionText().c_str(), stdout);
            return 0;
        case routelet::CommandLine::Action::Error:
            std::fprintf(stderr, "routelet: %s\nTry 'routelet --help' for more information.\n", cmd.error.c_str());
            return 2;
        case routelet::CommandLine::Action::Run:
            break;
    }
    // Before any password is read: nothing of the panel's memory goes into a
    // core dump.
    routelet::platform::KeepMemoryOutOfCoreDumps();

    // The trace is opened before QApplication exists, so its start line comes before anything the
    // panel logs. Failing to open it ends the program.
    if (!cmd.traceTarget.empty()) {
        std::string error;
        if (!routelet::trace::open(cmd.traceTarget, error)) {
            std::fprintf(stderr, "routelet: %s\n", error.c_str());
            return 1;
        }
        // ROUTELET_VERSION must be a string literal, since it is joined to the neighbouring
        // literals at compile time.
        routelet::trace::line("routelet " ROUTELET_VERSION " started");
    }

    QApplication app(argc, argv);
    // These names must be set before ResolveAppDir, because Qt derives AppConfigLocation from
    // them.
    QApplication::setApplicationName("routelet");
    QApplication::setOrganizationName("routelet");
    QApplication::setQuitOnLastWindowClosed(true);

    const std::string appDir = routelet::ResolveAppDir(
        cmd.configDir, QDir::toNativeSeparators(QApplication::applicationDirPath()).toStdString(),
        QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).toStdString());
    if (appDir.empty()) {
        std::fprintf(stderr, "routelet: no usable configuration directory%s%s\n",
                     cmd.configDir.empty() ? "" : ": ", cmd.configDir.c_str());
        return 1;
    }

    // Locals are destroyed in reverse order, so state and socket outlive the window that refers to
    // them.
    routelet::PanelState state;
    routelet::platform::QtTcpSocket socket;  // outlives the window
    routelet::MainWindow window(state, &socket);
    // Automation starts before load and show, so the message box handler is already in place for
    // anything they report.
    if (cmd.automation) routelet::StartAutomation(&window);
    window.load(appDir);
    window.show();
    const int exitCode = QApplication::exec();
    routelet::trace::line("routelet stopped");
    return exitCode;
}
