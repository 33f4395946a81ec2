/*
 * Turns a description text into a SwitcherModel in two passes. splitLines drops blank and '#' rows
 * and cuts each remaining row into a lowercased keyword, its words and the raw text after the
 * first argument. readSize first scans every line for type, sources and destinations, so those
 * take effect wherever they stand; buildSwitcher merges them with the overrides and defaults and
 * constructs the model. Builder then applies the lines in file order, stopping at the first fault
 * with its line number, and finish hands over the link state and any salvos collected on the way.
 */
#include "Description.h"

#include <QRegularExpression>
#include <QStringList>

namespace sim {

namespace {

// number is the 1-based row in the whole text, counting the skipped blank and comment rows, so
// error messages point at the file's own line.
struct Line {
    int number = 0;
    QString keyword;
    QStringList words; // after the keyword
    // For "source 0 CAM 1", words holds 0, CAM and 1 while rest is "CAM 1" with its inner spacing
    // kept; rest stays empty when the row has fewer than three words.
    QString rest;      // text after the keyword and its first argument
};

std::vector<Line> splitLines(const QString& text)
{
    // Static, so each expression is compiled once and reused by every call.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression restForm(QStringLiteral("^\\S+\\s+\\S+\\s+(.*)$"));
    std::vector<Line> lines;
    const QStringList rows = text.split(QLatin1Char('\n'));
    for (int i = 0; i < rows.size(); ++i) {
        const QString row = rows[i].trimmed();
        if (row.isEmpty() || row.startsWith(QLatin1Char('#')))
            continue;
        QStringList words = row.split(blanks);
        // A trimmed, non-empty row always splits into at least one word, so takeFirst has one to
        // take; only the keyword is lowercased, so names keep their case.
        Line line{i + 1, words.takeFirst().toLower(), words, {}};
        if (const auto match = restForm.match(row); match.hasMatch())
            line.rest = match.captured(1);
        lines.push_back(line);
    }
    return lines;
}

// value is overwritten even when the text is not a number, so callers must look at the returned
// flag, not at value.
bool number(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// Applies lines to a model it holds by reference; the link state and the salvo list are only
// collected here and reach the model in finish, so the last link line wins and salvo lines can
// build on one another.
class Builder {
public:
    explicit Builder(SwitcherModel& model) : model_(model) {}

    // Returns an empty text on success, else what is wrong.
    QString apply(const Line& line)
    {
        const QString& k = line.keyword;
        const QStringList& w = line.words;
        int a = 0;
        int b = 0;
        // These were already read by readSize before the model existed, so here they are accepted
        // and skipped.
        if (k == QLatin1String("type") || k == QLatin1String("sources") || k == QLatin1String("destinations"))
            return {};
        if (k == QLatin1String("source") || k == QLatin1String("destination")) {
            if (w.size() < 2 || !number(w[0], a))
                return k + QStringLiteral(" N NAME expected");
            // The name comes from rest, not from the second word, so a name with spaces survives;
            // renameSource and renameDestination report a bad index and a bad name alike as false.
            const std::string name = line.rest.toLatin1().toStdString();
            const bool ok = k == QLatin1String("source") ? model_.renameSource(a, name) : model_.renameDestination(a, name);
            return ok ? QString() : QStringLiteral("no %1 %2, or the name is not 1 to 8 printable ASCII characters").arg(k).arg(a);
        }
        if (k == QLatin1String("route")) {
            if (w.size() != 2 || !source(w[0], a) || !number(w[1], b))
                return QStringLiteral("route SRC DST expected");
            const RouteResult result = model_.route(a, b);
            return result == RouteResult::Done ? QString() : QString::fromLatin1(describe(result).data());
        }
        if (k == QLatin1String("inhibit")) {
            if (w.size() != 3 || !number(w[0], a) || !number(w[1], b) || (w[2] != QLatin1String("on") && w[2] != QLatin1String("off")))
                return QStringLiteral("inhibit DST SRC on|off expected");
            return model_.setInhibit(a, b, w[2] == QLatin1String("on")) ? QString() : QStringLiteral("no such destination or source");
        }
        if (k == QLatin1String("link")) {
            if (w.size() != 1 || (w[0] != QLatin1String("up") && w[0] != QLatin1String("down")))
                return QStringLiteral("link up|down expected");
            // Only remembered; the model sees it in finish.
            linkUp_ = w[0] == QLatin1String("up");
            return {};
        }
        if (k == QLatin1String("salvos")) {
            if (w.size() != 1 || w[0] != QLatin1String("none"))
                return QStringLiteral("salvos none expected");
            // Marks the list as owned, so finish installs the empty list in place of the demo
            // salvos and a later salvo line appends to it without clearing again.
            salvos_.clear();
            ownSalvos_ = true;
            return {};
        }
        if (k == QLatin1String("salvo")) {
            const auto name = SwitcherModel::paddedName(line.rest.toLatin1().toStdString());
            if (w.size() < 2 || !number(w[0], a) || a < 0 || a > SwitcherModel::MaxKey || !name)
                return QStringLiteral("salvo KEY NAME expected (KEY 0..16383, NAME 1 to 8 printable ASCII characters)");
            // The first salvo line drops the demo salvos; each later one appends.
            if (!ownSalvos_)
                salvos_.clear();
            ownSalvos_ = true;
            salvos_.push_back({*name, a, {}});
            return {};
        }
        if (k == QLatin1String("take")) {
            // A take joins the most recently added salvo; with no salvo line before it, including
            // after "salvos none" alone, it is refused.
            if (!ownSalvos_ || salvos_.empty())
                return QStringLiteral("take belongs under a salvo line");
            if (w.size() != 2 || !source(w[0], a) || !number(w[1], b))
                return QStringLiteral("take SRC DST expected");
            // The OFF number counts only on a type that has an OFF source, and then passes even
            // though it lies outside 0..sourceCount-1.
            const bool off = a == model_.offSourceNumber() && a != SwitcherModel::NoSource;
            if ((!off && (a < 0 || a >= model_.sourceCount())) || b < 0 || b >= model_.destinationCount())
                return QStringLiteral("no such source or destination");
            salvos_.back().crosspoints.push_back({a, b});
            return {};
        }
        return QStringLiteral("unknown setting \"%1\"").arg(k);
    }

    // Runs once, after every line applied without fault; without any salvo or "salvos none" line
    // the model keeps the salvos it was built with.
    void finish()
    {
        model_.setLink(linkUp_);
        if (ownSalvos_)
            model_.setSalvos(salvos_);
    }

private:
    bool source(const QString& text, int& value) const
    {
        // "off" in any case maps to the model's OFF number; on a type without one this fails, so
        // "route off 0" there is answered with the "route SRC DST expected" message.
        if (text.compare(QStringLiteral("off"), Qt::CaseInsensitive) == 0) {
            value = model_.offSourceNumber();
            return value != SwitcherModel::NoSource;
        }
        return number(text, value);
    }

    SwitcherModel& model_;
    bool linkUp_ = true;
    bool ownSalvos_ = false;
    std::vector<Salvo> salvos_;
};

// Each size line simply assigns, so a later duplicate replaces an earlier one; the ranges are
// checked later by buildSwitcher, not here.
QString readSize(const std::vector<Line>& lines, SwitcherSize& size)
{
    for (const Line& line : lines) {
        // Points at the field the line fills, or nullptr for any other keyword, which is then
        // skipped.
        std::optional<int>* target = line.keyword == QLatin1String("type") ? &size.type
            : line.keyword == QLatin1String("sources")                      ? &size.sources
            : line.keyword == QLatin1String("destinations")                 ? &size.destinations
                                                                            : nullptr;
        if (!target)
            continue;
        int value = 0;
        if (line.words.size() != 1 || !number(line.words[0], value))
            return QStringLiteral("line %1: %2 needs one number").arg(line.number).arg(line.keyword);
        *target = value;
    }
    return {};
}

} // namespace

QString descriptionHelp()
{
    return QStringLiteral(
        "Description file (--describe FILE): one setting per line, '#' starts a comment line.\n"
        "Counts and type take effect first wherever they stand; the other lines apply in order\n"
        "on top of the demo switcher of that size. Numbers count from 0.\n"
        "  type 1201|1301            switcher type (1301 has an OFF source)\n"
        "  sources N                 number of sources, 1..4096\n"
        "  destinations N            number of destinations, 1..4096\n"
        "  source N NAME             name of source N (1 to 8 printable ASCII characters;\n"
        "                            \"{{{{{{{{\" marks a channel not in use)\n"
        "  destination N NAME        name of destination N\n"
        "  route SRC DST             initial crosspoint (SRC may be \"off\" on a 1301)\n"
        "  inhibit DST SRC on|off    inhibit or allow source SRC for destination DST\n"
        "  link up|down              serial link state at start\n"
        "  salvos none               no salvos\n"
        "  salvo KEY NAME            a salvo (the first replaces the demo salvos); KEY 0 = no key\n"
        "  take SRC DST              a crosspoint of the salvo above\n"
        "Example:\n"
        "  type 1301\n"
        "  sources 4\n"
        "  source 0 CAM 1\n"
        "  inhibit 0 3 on\n"
        "  salvo 5 OPENING\n"
        "  take 1 0\n"
        "  take off 1");
}

std::optional<SwitcherModel> buildSwitcher(const QString& description, const SwitcherSize& overrides, QString& error)
{
    const std::vector<Line> lines = splitLines(description);
    SwitcherSize size;
    if (error = readSize(lines, size); !error.isEmpty())
        return std::nullopt;
    // Overrides win over the text, the text over the defaults: text "sources 4" with an override
    // of 32 sources gives 32 sources and 8 destinations.
    const int sources = overrides.sources.value_or(size.sources.value_or(16));
    const int destinations = overrides.destinations.value_or(size.destinations.value_or(8));
    const int type = overrides.type.value_or(size.type.value_or(SwitcherModel::TypeWithoutOff));
    // Checked only after merging, so an override can replace an out-of-range count in the text.
    if (!SwitcherModel::isValidCount(sources) || !SwitcherModel::isValidCount(destinations)) {
        error = QStringLiteral("source and destination counts must lie in 1..%1").arg(SwitcherModel::MaxChannels);
        return std::nullopt;
    }
    if (!SwitcherModel::isValidType(type)) {
        error = QStringLiteral("switcher type must be 1201 or 1301");
        return std::nullopt;
    }
    SwitcherModel model(sources, destinations, type);
    Builder builder(model);
    for (const Line& line : lines) {
        // The first faulty line ends the build and the half-built model is dropped.
        if (const QString fault = builder.apply(line); !fault.isEmpty()) {
            error = QStringLiteral("line %1: %2").arg(line.number).arg(fault);
            return std::nullopt;
        }
    }
    builder.finish();
    return model;
}

} // namespace sim
