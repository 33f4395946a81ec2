// routelet-sim: a substitute for the switcher's server software (File Mode)
// and its server module (TCP/IP Mode), for demos and end-to-end tests.
#include "Console.h"
#include "Description.h"
#include "FileServer.h"
#include "Simulator.h"
#include "TcpServer.h"
#include "platform/StandardInput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

// Exit status 2 covers a bad command line, option value or description; 1 covers a server that
// fails to start.
constexpr int UsageError = 2;
constexpr int StartError = 1;
// Used only when --port is absent and File Mode is not selected.
constexpr quint16 DefaultPort = 1250;
const char* const ConsolePrompt = "sim> ";

QString usageText(const QCommandLineParser& parser)
{
    return parser.helpText() + QStringLiteral(
        "\nModes: --dir starts the File-Mode server, --port the TCP/IP server; with neither,\n"
        "the TCP/IP server runs on port 1250; with both, both run on the same switcher.\n"
        "--port 0 picks a free port; the line \"TCP/IP Mode: listening on ADDR:PORT\" names it.\n"
        "File Mode writes lalpha.ndf, lxptmap.ndf, linhbt.ndf (or with --fixed Alpha.ndf,\n"
        "Xptmap.ndf, Inhbt.ndf) and Status.ndf, and consumes xpt00001.wcf / xpt00002.wcf.\n"
        "A password given with --password can be seen by other users in the process list;\n"
        "--password-file FILE (first line of FILE) avoids that.\n\n")
        + sim::descriptionHelp() + QStringLiteral("\n\n") + sim::consoleHelp()
        + QStringLiteral(
            "\nEnd of input leaves the simulator running; stop it with quit or Ctrl+C.\n\n"
            "Examples:\n"
            "  routelet-sim --dir /tmp/server           File Mode, demo switcher\n"
            "  routelet-sim --port 1250 --type 1301     TCP/IP Mode with an OFF source\n"
            "  routelet-sim --port 1250 --password-file pw.txt --describe studio.txt\n"
            "  routelet-sim --port 1250 & routelet-sim --port 1251   a main and a backup server\n"
            "  (pause in one of them stops its answers without closing its connections)\n");
}

// Leaves value empty when the option is absent. A value that is not an integer, such as "--sources
// 1x", fails with a message naming the option.
bool readNumber(const QCommandLineParser& parser, const QString& name, std::optional<int>& value, QString& error)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    value = parser.value(name).toInt(&ok);
    if (!ok)
        error = QStringLiteral("--%1 needs a number").arg(name);
    return ok;
}

// Bytes are decoded as Latin-1, one character per byte. Text mode turns CRLF line ends into LF.
bool readTextFile(const QString& path, QString& text, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    text = QString::fromLatin1(file.readAll());
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("routelet-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ROUTELET_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated switcher server for the routelet panel."));
    const auto help = parser.addHelpOption();
    const auto version = parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("dir"), QStringLiteral("File Mode: keep the network data files in <dir> (must exist)."), QStringLiteral("dir")},
        {QStringLiteral("fixed"), QStringLiteral("File Mode: write the fixed 256 x 256 formats (type 1201 only).")},
        {QStringLiteral("port"), QStringLiteral("TCP/IP Mode: listen on <port> (default 1250)."), QStringLiteral("port")},
        {QStringLiteral("listen"), QStringLiteral("TCP/IP Mode: listen on <address> (default 127.0.0.1)."), QStringLiteral("address")},
        {QStringLiteral("password"), QStringLiteral("TCP/IP Mode: panels must log in with <password>."), QStringLiteral("password")},
        {QStringLiteral("password-file"), QStringLiteral("TCP/IP Mode: as --password, from the first line of <file>."), QStringLiteral("file")},
        {QStringLiteral("sources"), QStringLiteral("Number of sources, 1..4096 (default 16)."), QStringLiteral("n")},
        {QStringLiteral("destinations"), QStringLiteral("Number of destinations, 1..4096 (default 8)."), QStringLiteral("n")},
        {QStringLiteral("type"), QStringLiteral("Switcher type 1201 or 1301 (default 1201)."), QStringLiteral("type")},
        {QStringLiteral("describe"), QStringLiteral("Read the switcher's description from <file> (see below)."), QStringLiteral("file")},
    });
    // Unknown options or missing option values end with status 2.
    if (!parser.parse(QCoreApplication::arguments())) {
        err << parser.errorText() << "\nTry --help.\n";
        return UsageError;
    }
    if (parser.isSet(help)) {
        out << usageText(parser);
        return 0;
    }
    if (parser.isSet(version)) {
        out << "routelet-sim " << QCoreApplication::applicationVersion() << "\n";
        return 0;
    }

    // error is shared by the steps below; each writes it only when it fails.
    QString error;
    sim::SwitcherSize size;
    QString description;
    // The || chain stops at the first failure, so error holds that failure's message.
    if (!readNumber(parser, QStringLiteral("sources"), size.sources, error)
        || !readNumber(parser, QStringLiteral("destinations"), size.destinations, error)
        || !readNumber(parser, QStringLiteral("type"), size.type, error)
        || (parser.isSet(QStringLiteral("describe")) && !readTextFile(parser.value(QStringLiteral("describe")), description, error))) {
        err << "routelet-sim: " << error << "\n";
        return UsageError;
    }
    // With no --describe the description is empty and only the size options shape the switcher.
    auto model = sim::buildSwitcher(description, size, error);
    if (!model) {
        // The description file's path is printed before the message only when one was given.
        err << "routelet-sim: " << (parser.isSet(QStringLiteral("describe")) ? parser.value(QStringLiteral("describe")) + QStringLiteral(": ") : QString())
            << error << "\n";
        return UsageError;
    }

    // Empty when --password is absent, which disables login; --password-file, if given, replaces
    // it.
    std::u16string password = parser.value(QStringLiteral("password")).toStdU16String();
    if (parser.isSet(QStringLiteral("password-file"))) {
        QString text;
        if (!readTextFile(parser.value(QStringLiteral("password-file")), text, error)) {
            err << "routelet-sim: " << error << "\n";
            return UsageError;
        }
        // Only the text before the first newline is used. An empty first line is an error here,
        // whereas an empty --password simply means no login.
        password = text.section(QLatin1Char('\n'), 0, 0).toStdU16String();
        if (password.empty()) {
            err << "routelet-sim: the password file's first line is empty\n";
            return UsageError;
        }
    }
    // A login carries its character count in a single data byte, so longer passwords could never
    // be matched.
    if (password.size() > 255) {
        err << "routelet-sim: the password may have at most 255 characters\n";
        return UsageError;
    }

    // Every simulator report goes to standard output, one line each.
    sim::Simulator simulator(*model, [&out](const QString& line) { out << line << Qt::endl; });

    std::unique_ptr<sim::FileServer> files;
    if (parser.isSet(QStringLiteral("dir"))) {
        files = std::make_unique<sim::FileServer>(*model, parser.value(QStringLiteral("dir")).toStdString(),
                                                  parser.isSet(QStringLiteral("fixed")));
        simulator.attach(files.get());
        std::string reason;
        // A File-Mode start failure ends the program before any TCP server exists.
        if (!files->start(reason)) {
            err << "routelet-sim: " << QString::fromStdString(reason) << "\n";
            return StartError;
        }
        out << "File Mode: data files in " << QString::fromStdString(files->directory().string())
            << (parser.isSet(QStringLiteral("fixed")) ? " (fixed formats)" : " (variable formats)") << Qt::endl;
    }

    std::unique_ptr<sim::TcpServer> tcp;
    // TCP/IP Mode runs when --port is given or when File Mode is not selected, so both can run on
    // the same model.
    if (parser.isSet(QStringLiteral("port")) || !files) {
        bool ok = true;
        // The port is read as unsigned and checked against 65535 below. 0 passes, and the real
        // port is printed from tcp->port().
        const uint port = parser.isSet(QStringLiteral("port")) ? parser.value(QStringLiteral("port")).toUInt(&ok) : DefaultPort;
        // An address that does not parse gives a null QHostAddress and is refused below.
        const QHostAddress address(parser.value(QStringLiteral("listen")).isEmpty() ? QStringLiteral("127.0.0.1")
                                                                                     : parser.value(QStringLiteral("listen")));
        if (!ok || port > 65535 || address.isNull()) {
            err << "routelet-sim: bad --port or --listen value\n";
            return UsageError;
        }
        tcp = std::make_unique<sim::TcpServer>(*model);
        // Set before listening, so even the first panel is asked for the password.
        tcp->setPassword(password);
        simulator.attach(tcp.get());
        if (!tcp->listen(address, static_cast<quint16>(port), error)) {
            err << "routelet-sim: cannot listen on " << address.toString() << ":" << port << ": " << error << "\n";
            return StartError;
        }
        out << "TCP/IP Mode: listening on " << address.toString() << ":" << tcp->port()
            << (password.empty() ? "" : " (login required)") << Qt::endl;
        // Only for a non-loopback address without a password.
        if (!address.isLoopback() && password.empty())
            out << "note: no password set; anyone who can reach this port can route the switcher" << Qt::endl;
    }

    out << "switcher type " << model->type() << ", " << model->sourceCount() << " sources, "
        << model->destinationCount() << " destinations, " << model->salvos().size()
        << " salvos; type help for commands" << Qt::endl;

    // A person at a terminal is shown where to type; scripts feeding the
    // console through a pipe get only the answers.
    const bool interactive = routelet::platform::StandardInput::isTerminal();
    const auto prompt = [&out, interactive] {
        if (interactive)
            out << ConsolePrompt << Qt::flush;
    };
    routelet::platform::StandardInput input;
    // A false result from runConsoleCommand ends the event loop. Otherwise the prompt is shown
    // again for the next line.
    QObject::connect(&input, &routelet::platform::StandardInput::lineRead, &app, [&](const QString& line) {
        if (!sim::runConsoleCommand(simulator, line)) {
            QCoreApplication::quit();
            return;
        }
        prompt();
    });
    // The first prompt, before any input has arrived.
    prompt();
    return QCoreApplication::exec();
}
