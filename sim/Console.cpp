/*
 * Turns each line typed at the simulator's console into one call on the Simulator, printing a
 * usage line instead when the arguments do not fit. runConsoleCommand trims the line, splits it on
 * runs of whitespace and picks the command by its lowercased first word; numbers go through
 * toNumber and source words through parseSource. The show helper reads only the SwitcherModel and
 * prints type, link state, sources, each destination's route and inhibits, then the salvos. The
 * boolean result tells the caller whether to keep reading lines: false only for quit or exit.
 */
#include "Console.h"

#include "Simulator.h"

#include <QRegularExpression>
#include <QStringList>

namespace sim {

namespace {

// QString::toInt reports failure through ok for empty, signed-overflowing or non-integer text such
// as "3a", and value is then 0; callers act only on the returned flag.
bool toNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// Names are held as Latin-1 std::string; trimming strips the leading and trailing blanks so padded
// names print without them.
QString label(const std::string& name) { return QString::fromLatin1(name).trimmed(); }

// For every destination the inner loop tests every source, so the inhibit listing costs
// destinations times sources calls to isInhibited.
void show(Simulator& sim)
{
    const SwitcherModel& m = sim.model();
    sim.print(QStringLiteral("switcher type %1, link %2, %3 sources, %4 destinations")
                  .arg(m.type())
                  .arg(m.linkUp() ? QStringLiteral("up") : QStringLiteral("down"))
                  .arg(m.sourceCount())
                  .arg(m.destinationCount()));
    QStringList sources;
    for (int s = 0; s < m.sourceCount(); ++s)
        sources << QStringLiteral("%1 %2").arg(s).arg(label(m.sourceName(s)));
    // The OFF source is not among the numbered sources, so it is appended with its own number, and
    // only when the model has one.
    if (m.hasOffSource())
        sources << QStringLiteral("%1 - OFF -").arg(m.offSourceNumber());
    sim.print(QStringLiteral("sources: ") + sources.join(QStringLiteral(", ")));
    for (int d = 0; d < m.destinationCount(); ++d) {
        QStringList inhibited;
        for (int s = 0; s < m.sourceCount(); ++s)
            if (m.isInhibited(d, s))
                inhibited << QString::number(s);
        // The routed source is printed through sourceLabel rather than sourceName, and the
        // inhibited suffix appears only when at least one source is inhibited.
        sim.print(QStringLiteral("  destination %1 %2 <- %3%4")
                      .arg(d)
                      .arg(label(m.destinationName(d)), label(m.sourceLabel(m.routedSource(d))))
                      .arg(inhibited.isEmpty() ? QString() : QStringLiteral("  (inhibited: %1)").arg(inhibited.join(' '))));
    }
    for (std::size_t k = 0; k < m.salvos().size(); ++k) {
        const Salvo& salvo = m.salvos()[k];
        sim.print(QStringLiteral("  salvo %1 %2, key %3, %4 crosspoint(s)")
                      .arg(k)
                      .arg(label(salvo.name))
                      .arg(salvo.key)
                      .arg(salvo.crosspoints.size()));
    }
}

// "off" in any letter case becomes the model's OFF number and fails when that number is NoSource;
// anything else must be an integer, with no range check made here.
bool parseSource(const SwitcherModel& model, const QString& text, int& source)
{
    if (text.compare(QStringLiteral("off"), Qt::CaseInsensitive) == 0) {
        source = model.offSourceNumber();
        return source != SwitcherModel::NoSource;
    }
    return toNumber(text, source);
}

} // namespace

QString consoleHelp()
{
    return QStringLiteral(
        "Commands (channel numbers count from 0, as in the data files and on the wire):\n"
        "  route SRC DST            route source SRC (or \"off\" on a 1301) to destination DST\n"
        "  rename src|dst N NAME    rename source or destination N (1 to 8 printable ASCII characters)\n"
        "  inhibit DST SRC on|off   inhibit or allow source SRC for destination DST\n"
        "  link down|up             take the server's serial link to the switcher down or up\n"
        "  ignore takes on|off      drop (or again carry out) the takes panels send\n"
        "  salvo N                  execute salvo N\n"
        "  drop                     close every TCP connection\n"
        "  pause                    stop answering, connections kept (File Mode: Status.ndf hidden)\n"
        "  resume                   answer again after pause\n"
        "  query                    send a device query to every connected panel\n"
        "  show                     list channels, routes, inhibits and salvos\n"
        "  help                     this list\n"
        "  quit                     stop the simulator");
}

bool runConsoleCommand(Simulator& sim, const QString& line)
{
    const QString text = line.trimmed();
    if (text.isEmpty())
        return true;
    // The text was trimmed and is not empty, so the split yields no empty words and words.front()
    // always exists.
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")));
    const QString command = words.front().toLower();
    const auto usage = [&sim](const char* form) { sim.print(QStringLiteral("usage: ") + QLatin1String(form)); };
    int a = 0;
    int b = 0;

    if (command == QLatin1String("quit") || command == QLatin1String("exit")) {
        sim.print(QStringLiteral("bye"));
        return false;
    }
    if (command == QLatin1String("help")) {
        sim.print(consoleHelp());
    } else if (command == QLatin1String("show")) {
        show(sim);
    } else if (command == QLatin1String("route")) {
        // Testing for "off" before parsing gives a switcher without an OFF source a specific
        // message; parseSource would otherwise fail and print only the usage line.
        if (words.size() == 3 && words[1].compare(QLatin1String("off"), Qt::CaseInsensitive) == 0
            && !sim.model().hasOffSource())
            sim.print(QStringLiteral("switcher type %1 has no OFF source").arg(sim.model().type()));
        else if (words.size() != 3 || !parseSource(sim.model(), words[1], a) || !toNumber(words[2], b))
            usage("route SRC DST");
        else
            sim.route(a, b, QStringLiteral("console"));
    } else if (command == QLatin1String("rename")) {
        // The name is the rest of the line, blanks inside it included.
        static const QRegularExpression form(QStringLiteral("^\\S+\\s+(src|dst)\\s+(\\d+)\\s+(.+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
        // The pattern runs over the whole trimmed line, so the third capture keeps inner blanks:
        // "rename dst 4 CAM 2" names destination 4 "CAM 2".
        const auto match = form.match(text);
        if (!match.hasMatch() || !toNumber(match.captured(2), a))
            usage("rename src|dst N NAME");
        else
            sim.rename(match.captured(1).toLower() == QLatin1String("src"), a, match.captured(3));
    } else if (command == QLatin1String("inhibit")) {
        // When there are not exactly four words, state stays empty and fails the on/off test
        // first, so words[1] and words[2] are never read out of range.
        const QString state = words.size() == 4 ? words[3].toLower() : QString();
        if ((state != QLatin1String("on") && state != QLatin1String("off")) || !toNumber(words[1], a)
            || !toNumber(words[2], b))
            usage("inhibit DST SRC on|off");
        else
            sim.setInhibit(a, b, state == QLatin1String("on"));
    } else if (command == QLatin1String("link")) {
        const QString state = words.size() == 2 ? words[1].toLower() : QString();
        if (state != QLatin1String("up") && state != QLatin1String("down"))
            usage("link down|up");
        else
            sim.setLink(state == QLatin1String("up"));
    } else if (command == QLatin1String("ignore")) {
        // The size test comes first for the same reason: words[1] is read only when three words
        // exist.
        const QString state = words.size() == 3 ? words[2].toLower() : QString();
        if (words.size() != 3 || words[1].toLower() != QLatin1String("takes")
            || (state != QLatin1String("on") && state != QLatin1String("off")))
            usage("ignore takes on|off");
        else
            sim.setIgnoreTakes(state == QLatin1String("on"));
    } else if (command == QLatin1String("salvo")) {
        if (words.size() != 2 || !toNumber(words[1], a))
            usage("salvo N");
        else
            sim.executeSalvo(a, QStringLiteral("console"));
    } else if (command == QLatin1String("drop")) {
        sim.dropConnections();
    } else if (command == QLatin1String("pause") || command == QLatin1String("resume")) {
        // Pause and resume share one call, whose argument is true only for pause.
        sim.setPaused(command == QLatin1String("pause"));
    } else if (command == QLatin1String("query")) {
        sim.sendDeviceQuery();
    } else {
        sim.print(QStringLiteral("unknown command \"%1\"; type help").arg(command));
    }
    // Every command except quit and exit keeps the console running, including ones that only
    // printed a usage or unknown-command line.
    return true;
}

} // namespace sim
