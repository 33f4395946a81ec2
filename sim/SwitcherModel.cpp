/*
 * Holds the switcher's state and checks every change before making it. Channels are 0-based
 * indexes into sourceNames_ and destinationNames_. routes_ holds one source per destination,
 * NoSource for nothing, and inhibits_ is a flat destination-major grid addressed through cell.
 * Each successful change bumps revision_, and a refused one leaves all state as it was.
 */
#include "SwitcherModel.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace sim {

namespace {

constexpr std::array<std::string_view, 16> DemoSources = {
    "CAM 1", "CAM 2", "CAM 3", "CAM 4", "CAM 5", "CAM 6", "CAM 7", "CAM 8",
    "VTR 1", "VTR 2", "VTR 3", "VTR 4", "GFX 1", "BARS", SwitcherModel::UnusedName,
    SwitcherModel::UnusedName};
constexpr std::array<std::string_view, 8> DemoDestinations = {
    "PGM", "PVW", "MON 1", "MON 2", "MON 3", "MON 4", "MON 5", SwitcherModel::UnusedName};
constexpr int DemoBars = 13;
constexpr int DemoFirstVtr = 8;

// Within the table the demo name is used; past it, the prefix plus a 1-based number, so source
// index 16 becomes "IN 17   ". A name that paddedName rejects becomes UnusedName.
template <std::size_t N>
std::string demoName(const std::array<std::string_view, N>& names, int index, std::string_view prefix)
{
    const auto name = static_cast<std::size_t>(index) < names.size()
        ? std::string(names[static_cast<std::size_t>(index)])
        : std::string(prefix) + std::to_string(index + 1);
    return SwitcherModel::paddedName(name).value_or(std::string(SwitcherModel::UnusedName));
}

// source() caps a wanted number at the last source, so small switchers still get valid salvos:
// with 4 sources, source(8) is 3. ALL CAM routes destination d to source d % sources. VTR PLAY has
// key 3. BARS leaves out destination 0, the one where bars is inhibited.
std::vector<Salvo> demoSalvos(int sources, int destinations)
{
    auto source = [sources](int wanted) { return std::min(wanted, sources - 1); };
    Salvo allCameras{*SwitcherModel::paddedName("ALL CAM"), 0, {}};
    for (int d = 0; d < destinations; ++d)
        allCameras.crosspoints.push_back({d % sources, d});
    Salvo vtrPlay{*SwitcherModel::paddedName("VTR PLAY"), 3, {{source(DemoFirstVtr), 0}}};
    if (destinations > 1)
        vtrPlay.crosspoints.push_back({source(DemoFirstVtr + 1), 1});
    Salvo bars{*SwitcherModel::paddedName("BARS"), 0, {}};
    for (int d = 1; d < destinations; ++d)
        bars.crosspoints.push_back({source(DemoBars), d});
    return {allCameras, vtrPlay, bars};
}

} // namespace

// The fallback string covers a value outside the listed enumerators.
std::string_view describe(RouteResult result)
{
    switch (result) {
    case RouteResult::Done: return "done";
    case RouteResult::NoSuchSource: return "no such source";
    case RouteResult::NoSuchDestination: return "no such destination";
    case RouteResult::Inhibited: return "source inhibited for this destination";
    case RouteResult::LinkDown: return "switcher link is down";
    }
    return "unknown";
}

// Everything is validated before anything is filled in. Each destination d starts on source d %
// sources: with 16 sources and 8 destinations, destination 7 starts on source 7.
SwitcherModel::SwitcherModel(int sources, int destinations, int type) : type_(type)
{
    if (!isValidCount(sources) || !isValidCount(destinations) || !isValidType(type))
        throw std::invalid_argument("switcher size or type out of range");
    for (int s = 0; s < sources; ++s)
        sourceNames_.push_back(demoName(DemoSources, s, "IN "));
    for (int d = 0; d < destinations; ++d) {
        destinationNames_.push_back(demoName(DemoDestinations, d, "OUT "));
        routes_.push_back(d % sources);
    }
    // The product is taken in size_t, so 4096 × 4096 cells cannot overflow int. The inhibit below
    // bumps revision_, so a model with more than 13 sources starts at revision 1.
    inhibits_.assign(static_cast<std::size_t>(sources) * static_cast<std::size_t>(destinations), false);
    if (sources > DemoBars)
        setInhibit(0, DemoBars, true); // no bars on programme
    salvos_ = demoSalvos(sources, destinations);
}

// "CAM 1" becomes "CAM 1   "; an empty name, a name over 8 characters, or any byte outside
// 0x20..0x7E gives nothing.
std::optional<std::string> SwitcherModel::paddedName(std::string_view name)
{
    if (name.empty() || name.size() > NameLength)
        return std::nullopt;
    if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
        return std::nullopt;
    std::string padded(name);
    padded.resize(NameLength, ' ');
    return padded;
}

std::string SwitcherModel::sourceLabel(int source) const
{
    if (source >= 0 && source < sourceCount())
        return sourceName(source);
    return "- OFF -";
}

// Row-major by destination: with 16 sources, destination 2 and source 3 give cell 35. Callers
// check both ranges first.
std::size_t SwitcherModel::cell(int destination, int source) const
{
    return static_cast<std::size_t>(destination) * sourceNames_.size() + static_cast<std::size_t>(source);
}

bool SwitcherModel::isInhibited(int destination, int source) const
{
    if (destination < 0 || destination >= destinationCount() || source < 0 || source >= sourceCount())
        return false;
    return inhibits_[cell(destination, source)];
}

// The checks run in a fixed order: destination, source, link, inhibit. A bad number is therefore
// reported even while the link is down. The OFF number is accepted only on TypeWithOff and is
// never inhibited.
RouteResult SwitcherModel::route(int source, int destination)
{
    if (destination < 0 || destination >= destinationCount())
        return RouteResult::NoSuchDestination;
    const bool off = hasOffSource() && source == offSourceNumber();
    if (!off && (source < 0 || source >= sourceCount()))
        return RouteResult::NoSuchSource;
    if (!linkUp_)
        return RouteResult::LinkDown;
    if (!off && isInhibited(destination, source))
        return RouteResult::Inhibited;
    routes_.at(static_cast<std::size_t>(destination)) = off ? NoSource : source;
    ++revision_;
    return RouteResult::Done;
}

// Unlike route, this needs no source and no OFF type; only the destination and the link are
// checked.
RouteResult SwitcherModel::clear(int destination)
{
    if (destination < 0 || destination >= destinationCount())
        return RouteResult::NoSuchDestination;
    if (!linkUp_)
        return RouteResult::LinkDown;
    routes_.at(static_cast<std::size_t>(destination)) = NoSource;
    ++revision_;
    return RouteResult::Done;
}

bool SwitcherModel::renameSource(int source, std::string_view name)
{
    const auto padded = paddedName(name);
    // The name is checked before the index; both must pass before anything changes.
    if (!padded || source < 0 || source >= sourceCount())
        return false;
    sourceNames_[static_cast<std::size_t>(source)] = *padded;
    ++revision_;
    return true;
}

bool SwitcherModel::renameDestination(int destination, std::string_view name)
{
    const auto padded = paddedName(name);
    if (!padded || destination < 0 || destination >= destinationCount())
        return false;
    destinationNames_[static_cast<std::size_t>(destination)] = *padded;
    ++revision_;
    return true;
}

bool SwitcherModel::setInhibit(int destination, int source, bool inhibited)
{
    if (destination < 0 || destination >= destinationCount() || source < 0 || source >= sourceCount())
        return false;
    inhibits_[cell(destination, source)] = inhibited;
    ++revision_;
    return true;
}

// On switching to the type without OFF, every destination holding NoSource is moved to source 0.
// The link state is not checked here.
bool SwitcherModel::setType(int type)
{
    if (!isValidType(type))
        return false;
    type_ = type;
    if (!hasOffSource())
        for (auto& routed : routes_)
            if (routed == NoSource)
                routed = 0;
    ++revision_;
    return true;
}

} // namespace sim
