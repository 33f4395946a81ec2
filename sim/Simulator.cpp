/*
 * Carries every change to the switcher model and then on to the servers. Panel requests arrive as
 * signals from FileServer and TcpServer, connected in attach. Console actions call the public
 * methods directly. Each change method calls the matching SwitcherModel method. If the model
 * refuses, it prints why and returns false. Otherwise it prints one line and notifies whichever
 * servers are attached; files_ and tcp_ stay null until attach, so changes made earlier reach no
 * server.
 */
#include "Simulator.h"

#include "FileServer.h"
#include "TcpServer.h"

namespace sim {

namespace {

// Model names are kept blank-padded to eight characters; printed lines drop that padding.
QString trimmed(const std::string& name) { return QString::fromLatin1(name).trimmed(); }

} // namespace

Simulator::Simulator(SwitcherModel& model, Printer print, QObject* parent)
    : QObject(parent), model_(model), print_(std::move(print))
{
}

void Simulator::attach(FileServer* files)
{
    files_ = files;
    connect(files, &FileServer::crosspointRequested, this,
            [this](int source, int destination, const QString& file) { takeFromPanel(source, destination, file); });
    connect(files, &FileServer::report, this, [this](const QString& line) { print_(line); });
}

void Simulator::attach(TcpServer* tcp)
{
    tcp_ = tcp;
    connect(tcp, &TcpServer::crosspointRequested, this,
            [this](int source, int destination, const QString& panel) { takeFromPanel(source, destination, panel); });
    connect(tcp, &TcpServer::salvoRequested, this,
            [this](int salvo, const QString& panel) { executeSalvo(salvo, panel); });
    connect(tcp, &TcpServer::report, this, [this](const QString& line) { print_(line); });
}

// Nothing routed is printed with sourceLabel's "- OFF -" and the number sourceCount, the OFF
// number panels use. With 16 sources and nothing on destination 2, this gives "take: - OFF - (16)
// -> MON 1 (2)".
QString Simulator::takeLine(int destination) const
{
    const int source = model_.routedSource(destination);
    return QStringLiteral("take: %1 (%2) -> %3 (%4)")
        .arg(trimmed(model_.sourceLabel(source)))
        .arg(source == SwitcherModel::NoSource ? model_.sourceCount() : source)
        .arg(trimmed(model_.destinationName(destination)))
        .arg(destination);
}

// The model checks the request and makes the change in one call. Only after it succeeds are the
// data files and the TCP panels told, the TCP side for this one destination.
bool Simulator::route(int source, int destination, const QString& origin)
{
    const RouteResult result = model_.route(source, destination);
    if (result != RouteResult::Done) {
        print_(QStringLiteral("refused take of source %1 to destination %2 from %3: %4")
                   .arg(source)
                   .arg(destination)
                   .arg(origin, QString::fromLatin1(describe(result).data(), static_cast<qsizetype>(describe(result).size()))));
        return false;
    }
    print_(takeLine(destination) + QStringLiteral(" [%1]").arg(origin));
    if (files_)
        files_->crosspointsChanged();
    if (tcp_)
        tcp_->crosspointChanged(destination);
    return true;
}

// Only this panel path looks at ignoreTakes_; console routes call route directly. An ignored take
// is printed here, and nothing is sent back to the panel.
bool Simulator::takeFromPanel(int source, int destination, const QString& origin)
{
    if (!ignoreTakes_)
        return route(source, destination, origin);
    print_(QStringLiteral("ignored take of source %1 to destination %2 from %3").arg(source).arg(destination).arg(origin));
    return false;
}

void Simulator::setIgnoreTakes(bool ignore)
{
    ignoreTakes_ = ignore;
    print_(ignore ? QStringLiteral("takes from panels are ignored") : QStringLiteral("takes from panels are carried out"));
}

// The index and the link are checked before any crosspoint, so a bad number or a down link refuses
// the whole salvo in one line.
bool Simulator::executeSalvo(int salvo, const QString& origin)
{
    const auto& salvos = model_.salvos();
    if (salvo < 0 || salvo >= static_cast<int>(salvos.size())) {
        print_(QStringLiteral("refused salvo %1 from %2: no such salvo").arg(salvo).arg(origin));
        return false;
    }
    if (!model_.linkUp()) {
        print_(QStringLiteral("refused salvo %1 from %2: %3").arg(salvo).arg(origin, QString::fromLatin1(describe(RouteResult::LinkDown).data())));
        return false;
    }
    const Salvo chosen = salvos[static_cast<std::size_t>(salvo)];
    print_(QStringLiteral("salvo %1 %2 [%3]").arg(salvo).arg(trimmed(chosen.name), origin));
    int applied = 0;
    // Crosspoints are applied in salvo order. One the model refuses is printed and skipped, and
    // the rest still run.
    for (const Crosspoint& xp : chosen.crosspoints) {
        const RouteResult result = model_.route(xp.source, xp.destination);
        if (result != RouteResult::Done) {
            print_(QStringLiteral("  skipped source %1 to destination %2: %3")
                       .arg(xp.source)
                       .arg(xp.destination)
                       .arg(QString::fromLatin1(describe(result).data(), static_cast<qsizetype>(describe(result).size()))));
            continue;
        }
        ++applied;
        print_(QStringLiteral("  ") + takeLine(xp.destination));
        if (tcp_)
            tcp_->crosspointChanged(xp.destination);
    }
    // TCP panels hear of each crosspoint as it is made, but the data files are rewritten only
    // once, after the loop, and only if something changed. The result is true when at least one
    // crosspoint was applied.
    if (applied > 0 && files_)
        files_->crosspointsChanged();
    return applied > 0;
}

bool Simulator::rename(bool source, int number, const QString& name)
{
    // The name goes to Latin-1 for the model, which accepts only 1 to 8 printable ASCII characters
    // and pads them.
    const std::string latin = name.toLatin1().toStdString();
    const bool done = source ? model_.renameSource(number, latin) : model_.renameDestination(number, latin);
    if (!done) {
        print_(QStringLiteral("rename refused: no %1 %2, or the name is not 1 to 8 printable ASCII characters")
                   .arg(source ? QStringLiteral("source") : QStringLiteral("destination"))
                   .arg(number));
        return false;
    }
    print_(QStringLiteral("%1 %2 is now \"%3\"")
               .arg(source ? QStringLiteral("source") : QStringLiteral("destination"))
               .arg(number)
               .arg(name));
    if (files_)
        files_->namesChanged();
    // The flag tells the TCP side which name table, sources or destinations, is now out of date.
    if (tcp_)
        tcp_->namesChanged(source);
    return true;
}

bool Simulator::setInhibit(int destination, int source, bool inhibited)
{
    if (!model_.setInhibit(destination, source, inhibited)) {
        print_(QStringLiteral("inhibit refused: no destination %1 or no source %2").arg(destination).arg(source));
        return false;
    }
    print_(QStringLiteral("source %1 %2 for destination %3")
               .arg(source)
               .arg(inhibited ? QStringLiteral("inhibited") : QStringLiteral("allowed"))
               .arg(destination));
    if (files_)
        files_->inhibitsChanged();
    if (tcp_)
        tcp_->inhibitsChanged(destination);
    return true;
}

// While the link is down the model refuses routes and clears; both servers are told of the new
// state.
void Simulator::setLink(bool up)
{
    model_.setLink(up);
    print_(up ? QStringLiteral("switcher link up") : QStringLiteral("switcher link down"));
    if (files_)
        files_->linkChanged();
    if (tcp_)
        tcp_->linkChanged();
}

void Simulator::dropConnections()
{
    if (!tcp_) {
        print_(QStringLiteral("no TCP server running"));
        return;
    }
    // The count is printed before dropAll, so it shows how many panels are being closed.
    print_(QStringLiteral("closing %1 connection(s)").arg(tcp_->panelCount()));
    tcp_->dropAll();
}

// Touches no model state; only the attached servers stop or resume answering.
void Simulator::setPaused(bool paused)
{
    if (tcp_)
        tcp_->setPaused(paused);
    if (files_)
        files_->setPaused(paused);
    print_(paused ? QStringLiteral("paused: not answering") : QStringLiteral("answering again"));
}

void Simulator::sendDeviceQuery()
{
    if (!tcp_) {
        print_(QStringLiteral("no TCP server running"));
        return;
    }
    print_(QStringLiteral("device query sent to %1 panel(s)").arg(tcp_->panelCount()));
    tcp_->sendDeviceQuery();
}

} // namespace sim
