#include "display/TakeConfirmation.h"

#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "ground/Trace.h"

#include <string>

namespace routelet {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

long long elapsedMs(const Panel& panel, Clock::TimePoint since) {
    return duration_cast<milliseconds>(panel.time().now() - since).count();
}

// The 1301's "- OFF -" goes out under a number of its own and may come back
// as it or as the number after the real sources: both mean nothing routed.
bool meansOff(const PanelState& s, std::int32_t source) { return IsOffNumber(s, source); }

bool sameSource(const PanelState& s, std::int32_t a, std::int32_t b) {
    return a == b || (meansOff(s, a) && meansOff(s, b));
}

// Whether `source`, read from the switcher now, is what the latest Take asked for.
bool isTakenSource(const PanelState& s, std::int32_t source) {
    const TakeWatch& w = s.Confirmation;
    return w.sourceMeantOff ? meansOff(s, source) : source == w.source && !meansOff(s, source);
}

void traceLine(const std::string& text) {
    if (trace::enabled()) trace::line(text);
}

void showConfirmed(Panel& panel) {
    TakeWatch& w = panel.state.Confirmation;
    traceLine("take confirmed: source " + std::to_string(w.source) + " to destination " +
              std::to_string(w.destination) + " after " + std::to_string(elapsedMs(panel, w.started)) + " ms");
    w.waiting = false;
    w.overdue = false;
    w.earlierSources.clear();
    w.showingConfirmed = true;
    w.clearAt = panel.time().now() + TakeConfirmedShownFor;
    w.status = TakeStatus::Confirmed;
}

void showNotConfirmed(Panel& panel, const std::string& why) {
    TakeWatch& w = panel.state.Confirmation;
    traceLine("take not confirmed: source " + std::to_string(w.source) + " to destination " +
              std::to_string(w.destination) + ": " + why);
    w.overdue = true;
    w.status = TakeStatus::NotConfirmed;
}

// Sources the switcher may still show without news for the latest Take:
// what the destination had at the Take and what earlier Takes asked for.
bool noNews(const PanelState& s, std::int32_t source) {
    const TakeWatch& w = s.Confirmation;
    if (sameSource(s, source, w.sourceBefore)) return true;
    for (const std::int32_t earlier : w.earlierSources)
        if (sameSource(s, source, earlier)) return true;
    return false;
}

// Whether the Source window shows the taken source for the taken
// destination, confirmed by the switcher's state.
bool windowShowsTakenSource(const Panel& panel) {
    const PanelState& s = panel.state;
    const TakeWatch& w = s.Confirmation;
    if (w.destination != s.OutputChannel) return false;
    const SourceWindow shown = DeriveSourceWindow(panel);
    return shown.confirmedSource != NoEntry && isTakenSource(s, shown.confirmedSource);
}

// Salvo mode takes the Source window over, setup may give it another
// destination, and a destination withdrawn leaves the panel controlling
// none: a crosspoint Take's wait ends with any of them, neither confirmed
// nor refused.
void endWaitWhenWindowMovesOn(PanelState& s) {
    TakeWatch& w = s.Confirmation;
    const bool waitOrLabel = w.waiting || w.status != TakeStatus::None;
    const bool sameWindow = isFalse(s.SalvoMode) && w.destination == s.OutputChannel && !s.NoControlledDestination;
    if (!waitOrLabel || sameWindow) return;
    w.waiting = false;
    w.overdue = false;
    w.showingConfirmed = false;
    w.earlierSources.clear();
    w.status = TakeStatus::None;
}

// Takes sent while an earlier one waits: at most this many are remembered.
constexpr std::size_t EarlierTakesKept = 32;

}  // namespace

std::chrono::milliseconds TakeDeadline(const PanelState& s) {
    if (isTrue(s.TcpIpMode)) return TakeDeadlineTcp;
    return milliseconds(3LL * s.RefreshRate) + TakeDeadlineFileExtra;
}

void StartTakeWait(Panel& panel, std::int32_t source, std::int32_t destination) {
    PanelState& s = panel.state;
    TakeWatch& w = s.Confirmation;
    const auto now = panel.time().now();
    const milliseconds deadline = TakeDeadline(s);
    if (w.waiting && w.destination == destination) {
        if (w.earlierSources.size() >= EarlierTakesKept) w.earlierSources.erase(w.earlierSources.begin());
        w.earlierSources.push_back(w.source);
    } else {
        w.earlierSources.clear();
    }
    // Each Take is judged against the state at its own press: what others
    // routed during an earlier wait is no news for this one.
    w.sourceBefore = RouteNumber(s, destination);
    w.waiting = true;
    w.overdue = false;
    w.showingConfirmed = false;
    w.stateReadSinceTake = false;
    w.source = source;
    w.sourceMeantOff = meansOff(s, source);
    w.destination = destination;
    w.started = now;
    w.deadline = now + deadline;
    w.status = TakeStatus::Pending;
    traceLine("take pending: source " + std::to_string(source) + " to destination " + std::to_string(destination) +
              ", confirmation due within " + std::to_string(deadline.count()) + " ms");
}

void ReportRoutedSource(Panel& panel, std::int32_t destination, std::int32_t) {
    TakeWatch& w = panel.state.Confirmation;
    if (w.waiting && destination == w.destination) w.stateReadSinceTake = true;
}

void ReportControlledRoute(Panel& panel) {
    const PanelState& s = panel.state;
    if (!inRange(s.OutputChannel, s.Crosspoints.size())) return;
    ReportRoutedSource(panel, s.OutputChannel, s.Crosspoints[static_cast<std::size_t>(s.OutputChannel)].Sources[0]);
}

// Confirmed only when the Source window shows the taken source, confirmed by
// the switcher's state. Another source routed there (not one the switcher
// showed before, nor an earlier Take's) is someone else's route: the label
// says so at once, and the wait goes on in case the Take follows.
void EvaluateTakeWatch(Panel& panel) {
    const PanelState& s = panel.state;
    TakeWatch& w = panel.state.Confirmation;
    endWaitWhenWindowMovesOn(panel.state);
    if (w.showingConfirmed && !windowShowsTakenSource(panel)) {
        // The window moved on (another route, a lost link, another
        // destination): the label no longer vouches for it.
        w.showingConfirmed = false;
        w.status = TakeStatus::None;
    }
    if (!w.waiting || !w.stateReadSinceTake) return;
    if (w.destination != s.OutputChannel || !inRange(w.destination, s.Crosspoints.size())) return;
    if (windowShowsTakenSource(panel)) {
        showConfirmed(panel);
        return;
    }
    // A route the panel has not been told of is no news either.
    const std::int32_t routed = RouteNumber(s, w.destination);
    if (routed == NoEntry || isTakenSource(s, routed) || noNews(s, routed) || w.overdue) return;
    showNotConfirmed(panel, "source " + std::to_string(routed) + " routed instead");
}

void TakeWatchTick(Panel& panel) {
    TakeWatch& w = panel.state.Confirmation;
    endWaitWhenWindowMovesOn(panel.state);
    const auto now = panel.time().now();
    if (w.waiting && !w.overdue && now >= w.deadline) {
        // A Take of the source already there may bring no news at all (the
        // switcher had nothing to change): the window still showing it,
        // confirmed, is its confirmation.
        if (windowShowsTakenSource(panel))
            showConfirmed(panel);
        else
            showNotConfirmed(panel, "nothing within " +
                                        std::to_string(duration_cast<milliseconds>(w.deadline - w.started).count()) +
                                        " ms");
    }
    if (w.showingConfirmed && now >= w.clearAt) {
        w.showingConfirmed = false;
        w.status = TakeStatus::None;
    }
    DrawMainWindow(panel);
}

bool SwitcherStateConfirmed(const PanelState& s) {
    // The Source window rests on the names and the map; the inhibit map and
    // the salvo events, which may come later, do not change what it shows.
    constexpr std::int32_t sourceWindowTables = PendingXptMap | PendingSourceNames | PendingDestNames;
    if (isTrue(s.TcpIpMode))
        return isTrue(s.SocketConnected) && isTrue(s.SwitcherLinkOk) && (s.PendingRequests & sourceWindowTables) == 0;
    return isTrue(s.SwitcherLinkOk) && !isTrue(s.ServerLost) && s.StatusByte != 0;
}

}  // namespace routelet
