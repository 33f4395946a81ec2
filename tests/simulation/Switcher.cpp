/*
 * Builds the simulated switcher and makes the random changes that other operators and the switcher
 * itself make to it. Every name comes from one shared counter, and the name-to-number maps only
 * ever gain entries, so a name the panel shows resolves to the channel it was given to. A change
 * that the model accepts is reported through notify to each listener, with its kind and the
 * destination it touched. A resize, or bringing back a controlled destination that lies past the
 * table, builds a new model of the new size. copyInto carries the old state into that model, the
 * added channels are named, and the model is swapped in, which raises Counts.
 */
#include "Switcher.h"

#include <algorithm>

namespace simulation {

namespace {

const char* const SourceWords[] = {"CAM", "VTR", "GFX", "SAT", "LINE"};
const char* const DestinationWords[] = {"PGM", "MON", "REC", "TX"};

}  // namespace

// Strips only space characters from both ends, so "CAM1    " becomes "CAM1" and a name of all
// blanks becomes "".
std::string Switcher::trimmed(const std::string& name) {
    std::size_t end = name.size();
    while (end > 0 && name[end - 1] == ' ') --end;
    std::size_t start = 0;
    while (start < end && name[start] == ' ') ++start;
    return name.substr(start, end - start);
}

// A single draw picks the size: below 0.02 with thousands allowed gives the largest table, below
// 0.15 gives hundreds of channels, and anything else keeps the defaults of 2 to 40 sources and 1
// to 12 destinations.
SwitcherSize SwitcherSize::Draw(Random& random, bool thousandsAllowed) {
    const double draw = random.unit();
    if (thousandsAllowed && draw < 0.02) return {2000, 4000, 130, 300};
    if (draw < 0.15) return {100, 400, 130, 200};
    return {};
}

// Names stay within the 8 characters a name may have: the counter in decimal
// while it fits, then the prefix's first letter and the counter in base 36.
std::string Switcher::freshName(const char* prefix) {
    // The counter is shared by every prefix, so no two names get the same number. For example,
    // "LINE9999" still fits in 8 characters, but counter 10000 with the prefix "LINE" becomes
    // "L7PS", because 10000 is 7·1296 + 25·36 + 28.
    const int n = ++nameCounter_;
    const std::string decimal = std::string(prefix) + std::to_string(n);
    if (decimal.size() <= 8) return decimal;
    std::string digits;
    // Each digit is inserted at the front, so the most significant digit ends up first.
    for (int rest = n; rest > 0; rest /= 36) digits.insert(digits.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[rest % 36]);
    return std::string(1, prefix[0]) + digits;
}

// Names every channel and records it in the maps, routes each destination to a random source, and
// makes a handful of salvos. Each salvo has a few random crosspoints that may repeat.
Switcher::Switcher(Random& random, SwitcherSize size, int sources, int destinations, int type, int protectedSalvos)
    : random_(random), size_(size), model_(std::make_unique<sim::SwitcherModel>(sources, destinations, type)) {
    for (int s = 0; s < sources; ++s) {
        const std::string name = freshName(SourceWords[random_.below(5)]);
        model_->renameSource(s, name);
        sources_[name] = s;
    }
    for (int d = 0; d < destinations; ++d) {
        const std::string name = freshName(DestinationWords[random_.below(4)]);
        model_->renameDestination(d, name);
        destinations_[name] = d;
    }
    // Routes through the model directly, so none of these first routes is reported to listeners.
    for (int d = 0; d < destinations; ++d) model_->route(random_.below(sources), d);
    std::vector<sim::Salvo> salvos;
    const int count = static_cast<int>(random_.between(1, 5));
    for (int i = 0; i < count; ++i) {
        const std::string name = freshName("SAL");
        salvos_[name] = i;
        // The first protectedSalvos salvos get a second field drawn from 1 to 200, and the rest
        // get 0.
        sim::Salvo salvo{*sim::SwitcherModel::paddedName(name), i < protectedSalvos ? static_cast<int>(random_.between(1, 200)) : 0, {}};
        const int crosspoints = static_cast<int>(random_.between(1, 3));
        for (int k = 0; k < crosspoints; ++k) salvo.crosspoints.push_back({random_.below(sources), random_.below(destinations)});
        salvos.push_back(std::move(salvo));
    }
    model_->setSalvos(std::move(salvos));
}

void Switcher::notify(Change change, int destination) {
    // Listeners are called in the order they were added.
    for (auto& listener : listeners) listener(change, destination);
}

bool Switcher::route(int source, int destination) {
    // Anything the model does not report as Done counts as a refusal, and nothing is reported for
    // it.
    if (model_->route(source, destination) != sim::RouteResult::Done) return false;
    notify(Change::Route, destination);
    return true;
}

bool Switcher::executeSalvo(int salvo) {
    const auto& salvos = model_->salvos();
    // An index out of range or a link that is down refuses the whole salvo before any crosspoint
    // is tried.
    if (salvo < 0 || salvo >= static_cast<int>(salvos.size()) || !model_->linkUp()) return false;
    // The loop works on a copy of the salvo, so its crosspoints stay the same whatever the
    // listeners do while route reports each one.
    const sim::Salvo chosen = salvos[static_cast<std::size_t>(salvo)];
    bool any = false;
    // route is written before "|| any", so every crosspoint is tried even after one has succeeded;
    // the result is true if at least one was routed.
    for (const sim::Crosspoint& xp : chosen.crosspoints) any = route(xp.source, xp.destination) || any;
    return any;
}

std::string Switcher::randomRoute(int controlled) {
    // Half of the routes go to the destination the panel controls.
    const int destination = random_.chance(0.5) ? controlled : random_.below(model_->destinationCount());
    // One number past the sources leaves nothing routed: "- OFF -" where the
    // switcher has it; elsewhere the switcher clears the destination.
    const int source = random_.below(model_->sourceCount() + 1);
    if (source == model_->sourceCount() && !model_->hasOffSource()) {
        const bool cleared = model_->clear(destination) == sim::RouteResult::Done;
        // Listeners hear of the clear only when the model accepted it.
        if (cleared) notify(Change::Route, destination);
        return "switcher: nothing routed to destination " + std::to_string(destination) + (cleared ? "" : " (refused)");
    }
    const bool done = route(source, destination);
    return "switcher: route source " + std::to_string(source) + " to destination " + std::to_string(destination) +
           (done ? "" : " (refused)");
}

std::string Switcher::randomSalvo() {
    const int salvo = random_.below(static_cast<int>(model_->salvos().size()));
    const bool done = executeSalvo(salvo);
    return "switcher: another panel runs salvo " + std::to_string(salvo) + (done ? "" : " (refused)");
}

std::string Switcher::randomRename(int controlled) {
    // Chances: 0.7 renames a source, 0.3·0.25 = 0.075 withdraws or restores the controlled
    // destination, and the remaining 0.225 renames a random destination.
    if (random_.chance(0.7)) {
        const int source = random_.below(model_->sourceCount());
        const std::string name = freshName(SourceWords[random_.below(5)]);
        model_->renameSource(source, name);
        // The source's old name stays in the map, still pointing at the same number.
        sources_[name] = source;
        notify(Change::Names, -1);
        return "switcher: source " + std::to_string(source) + " renamed " + name;
    }
    // Now and then the controlled destination goes out of use, or comes
    // back: the panel falls into its channel-error dialogs.
    if (random_.chance(0.25)) return withdrawOrRestore(controlled);
    int destination = random_.below(model_->destinationCount());
    // If the pick lands on the controlled destination while it is withdrawn, that destination is
    // brought back into use instead of being renamed.
    if (destination == controlled && withdrawn(controlled)) return withdrawOrRestore(controlled);
    const std::string name = freshName(DestinationWords[random_.below(4)]);
    model_->renameDestination(destination, name);
    destinations_[name] = destination;
    notify(Change::Names, -1);
    return "switcher: destination " + std::to_string(destination) + " renamed " + name +
           (destination == controlled ? " (the controlled one)" : "");
}

std::string Switcher::withdrawOrRestore(int controlled) {
    // A controlled number at or past the table's end means the table is grown to exactly
    // controlled + 1 destinations, keeping the source count and the model type.
    if (controlled >= model_->destinationCount()) {
        // Back by a larger table: the destinations added get new names.
        const int sources = model_->sourceCount();
        auto next = std::make_unique<sim::SwitcherModel>(sources, controlled + 1, model_->type());
        copyInto(*next);
        // Names only the destinations beyond the old count; copyInto has already carried over
        // those below it.
        for (int d = model_->destinationCount(); d <= controlled; ++d) {
            const std::string name = freshName(DestinationWords[random_.below(4)]);
            next->renameDestination(d, name);
            destinations_[name] = d;
        }
        model_ = std::move(next);
        notify(Change::Counts, -1);
        return "switcher: now " + std::to_string(controlled + 1) + " destinations (the controlled one back in use)";
    }
    // The second and third cases flip the controlled destination between a fresh name and the
    // unused name, and each reports Names.
    if (withdrawn(controlled)) {
        const std::string name = freshName(DestinationWords[random_.below(4)]);
        model_->renameDestination(controlled, name);
        destinations_[name] = controlled;
        notify(Change::Names, -1);
        return "switcher: the controlled destination " + std::to_string(controlled) + " back in use as " + name;
    }
    // The unused name is not added to destinations_, so destinationNamed never resolves it.
    model_->renameDestination(controlled, sim::SwitcherModel::UnusedName);
    notify(Change::Names, -1);
    return "switcher: the controlled destination " + std::to_string(controlled) + " renamed " +
           std::string(sim::SwitcherModel::UnusedName) + " (not in use)";
}

bool Switcher::withdrawn(int destination) const {
    // A negative number or one past the table counts as withdrawn, as does a name that starts with
    // '{'; rfind with position 0 tests only the first character.
    return destination < 0 || destination >= model_->destinationCount() ||
           model_->destinationName(destination).rfind('{', 0) == 0;
}

std::string Switcher::randomInhibit() {
    const int destination = random_.below(model_->destinationCount());
    const int source = random_.below(model_->sourceCount());
    // Flips the current inhibit for a random pair, so calling it twice on the same pair restores
    // the original state.
    const bool inhibit = !model_->isInhibited(destination, source);
    model_->setInhibit(destination, source, inhibit);
    notify(Change::Inhibit, destination);
    return "switcher: source " + std::to_string(source) + (inhibit ? " inhibited" : " allowed") + " for destination " +
           std::to_string(destination);
}

std::string Switcher::setLink(bool up) {
    // Listeners are told of Link even when the state did not change.
    model_->setLink(up);
    notify(Change::Link, -1);
    return up ? "switcher: link up" : "switcher: link down";
}

std::string Switcher::toggleLink() { return setLink(!model_->linkUp()); }

// Copies the overlap of the two tables. Names and inhibits are copied for channels in both tables.
// A route whose source lies past the new source count falls back to source 0; for example, source
// 8 with the table cut to 6 sources becomes 0. NoSource becomes the target's off source number.
// Destinations that are new in the target are routed to source 0. Salvos keep only the crosspoints
// that still fit, and a salvo left empty is kept. The link state is carried over last.
void Switcher::copyInto(sim::SwitcherModel& target) const {
    const int sources = std::min(model_->sourceCount(), target.sourceCount());
    for (int s = 0; s < target.sourceCount(); ++s)
        if (s < sources) target.renameSource(s, trimmed(model_->sourceName(s)));
    for (int d = 0; d < target.destinationCount(); ++d) {
        if (d < model_->destinationCount()) {
            target.renameDestination(d, trimmed(model_->destinationName(d)));
            const int routed = model_->routedSource(d);
            target.route(routed == sim::SwitcherModel::NoSource ? target.offSourceNumber()
                         : routed < target.sourceCount()           ? routed
                                                                   : 0,
                         d);
            for (int s = 0; s < sources; ++s) target.setInhibit(d, s, model_->isInhibited(d, s));
        } else {
            target.route(0, d);
        }
    }
    std::vector<sim::Salvo> salvos;
    for (sim::Salvo salvo : model_->salvos()) {
        std::erase_if(salvo.crosspoints, [&](const sim::Crosspoint& xp) {
            return xp.source >= target.sourceCount() || xp.destination >= target.destinationCount();
        });
        salvos.push_back(std::move(salvo));
    }
    target.setSalvos(std::move(salvos));
    target.setLink(model_->linkUp());
}

std::string Switcher::randomResize(int controlled) {
    // The new source count is drawn afresh within the run's size, so it may be smaller or larger
    // than before.
    const int sources = static_cast<int>(random_.between(size_.fewestSources, size_.mostSources));
    // Now and then the table ends before the controlled destination.
    const int fewest = size_.small() ? std::max(1, controlled - 1)
                                     : std::max(1, std::min(controlled - 1, size_.fewestDestinations));
    const int destinations = static_cast<int>(
        random_.between(fewest, std::max(controlled + 12, size_.small() ? 0 : size_.mostDestinations)));
    auto next = std::make_unique<sim::SwitcherModel>(sources, destinations, model_->type());
    copyInto(*next);
    // Only the channels past the old counts get new names. Names of channels that were cut stay in
    // the maps with numbers that may now be past the table.
    for (int s = model_->sourceCount(); s < sources; ++s) {
        const std::string name = freshName(SourceWords[random_.below(5)]);
        next->renameSource(s, name);
        sources_[name] = s;
    }
    for (int d = model_->destinationCount(); d < destinations; ++d) {
        const std::string name = freshName(DestinationWords[random_.below(4)]);
        next->renameDestination(d, name);
        destinations_[name] = d;
    }
    model_ = std::move(next);
    notify(Change::Counts, -1);
    return "switcher: now " + std::to_string(sources) + " sources and " + std::to_string(destinations) + " destinations";
}

std::optional<int> Switcher::sourceNamed(const std::string& shown) const {
    const std::string name = trimmed(shown);
    // "- OFF -" stands for the off source only when the model has one; otherwise it is looked up
    // like any other name.
    if (model_->hasOffSource() && name == "- OFF -") return model_->offSourceNumber();
    auto it = sources_.find(name);
    // An old name still resolves to its number, even if the table has since shrunk below that
    // number.
    if (it == sources_.end()) return std::nullopt;
    return it->second;
}

std::optional<int> Switcher::destinationNamed(const std::string& shown) const {
    auto it = destinations_.find(trimmed(shown));
    if (it == destinations_.end()) return std::nullopt;
    return it->second;
}

std::optional<int> Switcher::salvoNamed(const std::string& shown) const {
    auto it = salvos_.find(trimmed(shown));
    if (it == salvos_.end()) return std::nullopt;
    return it->second;
}

std::string Switcher::routedSourceName(int destination) const {
    if (destination < 0 || destination >= model_->destinationCount()) return {};
    const int source = model_->routedSource(destination);
    // A destination with nothing routed reads "- OFF -". A number out of range gives "" from the
    // check above.
    if (source == sim::SwitcherModel::NoSource) return "- OFF -";
    return trimmed(model_->sourceName(source));
}

std::string Switcher::destinationName(int destination) const {
    if (destination < 0 || destination >= model_->destinationCount()) return {};
    return trimmed(model_->destinationName(destination));
}

}  // namespace simulation
