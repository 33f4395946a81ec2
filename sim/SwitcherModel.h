// The simulated routing switcher: its channels and their names, what is routed
// where, which sources are inhibited for which destination, its salvos and the
// state of the server's serial link to it. Plain data with checked changes;
// the two server halves read it and the Simulator changes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One crosspoint: source routed to destination. Source NoSource stands for
// nothing routed (the switcher type with an OFF source).
struct Crosspoint {
    int source = 0;
    int destination = 0;
};

struct Salvo {
    std::string name;                    // padded to the name length
    int key = 0;                         // 0: runs without a key
    std::vector<Crosspoint> crosspoints; // applied in this order
};

enum class RouteResult { Done, NoSuchSource, NoSuchDestination, Inhibited, LinkDown };
std::string_view describe(RouteResult result);

class SwitcherModel {
public:
    static constexpr int TypeWithoutOff = 1201;
    static constexpr int TypeWithOff = 1301;
    static constexpr int NoSource = -1;
    static constexpr int NameLength = 8;
    static constexpr int MaxChannels = 4096;
    static constexpr int MaxKey = 16383;
    static constexpr std::string_view UnusedName = "{{{{{{{{";

    // A demo switcher: cameras, tape machines, graphics, bars and two unused
    // inputs, a programme, a preview and monitors, one inhibit and three
    // salvos (one with a key). Counts must lie in 1..MaxChannels.
    SwitcherModel(int sources = 16, int destinations = 8, int type = TypeWithoutOff);

    static bool isValidType(int type) { return type == TypeWithoutOff || type == TypeWithOff; }
    static bool isValidCount(int count) { return count >= 1 && count <= MaxChannels; }
    // A name of 1..8 printable ASCII characters, padded with blanks to 8;
    // nothing for anything else (names travel as 7-bit codes).
    static std::optional<std::string> paddedName(std::string_view name);

    int type() const { return type_; }
    bool hasOffSource() const { return type_ == TypeWithOff; }
    int sourceCount() const { return static_cast<int>(sourceNames_.size()); }
    int destinationCount() const { return static_cast<int>(destinationNames_.size()); }
    // The source number that stands for OFF in commands (one past the real
    // sources), or NoSource when this switcher type has none.
    int offSourceNumber() const { return hasOffSource() ? sourceCount() : NoSource; }

    const std::string& sourceName(int source) const { return sourceNames_.at(static_cast<std::size_t>(source)); }
    const std::string& destinationName(int destination) const { return destinationNames_.at(static_cast<std::size_t>(destination)); }
    // Name for messages to a person: the channel's name, or "- OFF -".
    std::string sourceLabel(int source) const;

    int routedSource(int destination) const { return routes_.at(static_cast<std::size_t>(destination)); }
    bool isInhibited(int destination, int source) const;
    bool linkUp() const { return linkUp_; }
    const std::vector<Salvo>& salvos() const { return salvos_; }
    // Counts every change, so that what was built from the model can tell it
    // is still current.
    std::uint64_t revision() const { return revision_; }

    // source may be offSourceNumber() to route nothing.
    RouteResult route(int source, int destination);
    // Leaves nothing routed to the destination, as a switcher of either type
    // may (a cleared or never used output).
    RouteResult clear(int destination);
    bool renameSource(int source, std::string_view name);
    bool renameDestination(int destination, std::string_view name);
    bool setInhibit(int destination, int source, bool inhibited);
    void setLink(bool up)
    {
        linkUp_ = up;
        ++revision_;
    }
    bool setType(int type);
    void setSalvos(std::vector<Salvo> salvos)
    {
        salvos_ = std::move(salvos);
        ++revision_;
    }

private:
    std::size_t cell(int destination, int source) const;

    int type_;
    bool linkUp_ = true;
    std::vector<std::string> sourceNames_;
    std::vector<std::string> destinationNames_;
    std::vector<int> routes_;
    std::vector<bool> inhibits_; // destination-major
    std::vector<Salvo> salvos_;
    std::uint64_t revision_ = 0;
};

} // namespace sim
