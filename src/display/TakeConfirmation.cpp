#include "display/TakeConfirmation.h"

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
// as any number from the last source up: all of them mean nothing routed.
bool meansOff(const PanelState& s, std::int32_t source) {
    return s.SwitcherType == SwitcherType1301 && source >= s.NumSources - 1;
}

bool sameSource(const PanelState& s, std::int32_t a, std::int32_t b) {
    return a == b || (meansOff(s, a) && meansOff(s, b));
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
    w.showingConfirmed = true;
    w.clearAt = panel.time().now() + TakeConfirmedShownFor;
    panel.view.setTakeStatus(TakeStatus::Confirmed);
}

void showNotConfirmed(Panel& panel, const std::string& why) {
    const TakeWatch& w = panel.state.Confirmation;
    traceLine("take not confirmed: source " + std::to_string(w.source) + " to destination " +
              std::to_string(w.destination) + ": " + why);
    panel.view.setTakeStatus(TakeStatus::NotConfirmed);
}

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
    w.waiting = true;
    w.overdue = false;
    w.showingConfirmed = false;
    w.source = source;
    w.destination = destination;
    w.sourceBefore = inRange(destination, s.Crosspoints.size())
                         ? s.Crosspoints[static_cast<std::size_t>(destination)].Sources[0]
                         : -1;
    w.started = now;
    w.deadline = now + deadline;
    traceLine("take pending: source " + std::to_string(source) + " to destination " + std::to_string(destination) +
              ", confirmation due within " + std::to_string(deadline.count()) + " ms");
    panel.view.setTakeStatus(TakeStatus::Pending);
}

// The switcher showing the destination's earlier source again is no news:
// the command may not have been carried out yet. Any other source is a route
// made by someone else, which ends the wait.
void ReportRoutedSource(Panel& panel, std::int32_t destination, std::int32_t source) {
    const PanelState& s = panel.state;
    TakeWatch& w = panel.state.Confirmation;
    if (!w.waiting || destination != w.destination) return;
    if (sameSource(s, source, w.source)) {
        showConfirmed(panel);
        return;
    }
    if (sameSource(s, source, w.sourceBefore)) return;
    const bool alreadyShown = w.overdue;
    w.waiting = false;
    w.overdue = false;
    if (alreadyShown)
        traceLine("take not confirmed: source " + std::to_string(source) + " routed to destination " +
                  std::to_string(destination) + " instead; no longer waiting");
    else
        showNotConfirmed(panel, "source " + std::to_string(source) + " routed instead");
}

void ReportControlledRoute(Panel& panel) {
    const PanelState& s = panel.state;
    if (!inRange(s.OutputChannel, s.Crosspoints.size())) return;
    ReportRoutedSource(panel, s.OutputChannel, s.Crosspoints[static_cast<std::size_t>(s.OutputChannel)].Sources[0]);
}

void TakeWatchTick(Panel& panel) {
    TakeWatch& w = panel.state.Confirmation;
    const auto now = panel.time().now();
    if (w.waiting && !w.overdue && now >= w.deadline) {
        w.overdue = true;
        showNotConfirmed(panel, "nothing within " +
                                    std::to_string(duration_cast<milliseconds>(w.deadline - w.started).count()) +
                                    " ms");
    }
    if (w.showingConfirmed && now >= w.clearAt) {
        w.showingConfirmed = false;
        panel.view.setTakeStatus(TakeStatus::None);
    }
}

bool SwitcherStateConfirmed(const PanelState& s) {
    if (isTrue(s.TcpIpMode))
        return isTrue(s.SocketConnected) && isTrue(s.SwitcherLinkOk) && s.PendingRequests == 0;
    return isTrue(s.SwitcherLinkOk) && !isTrue(s.ServerLost) && s.StatusByte != 0;
}

void RefreshSourceConfidence(Panel& panel) {
    TakeWatch& w = panel.state.Confirmation;
    const bool dim = !SwitcherStateConfirmed(panel.state) && panel.view.inputText() != texts::NoSystem;
    if (dim == w.sourceDimmed) return;
    w.sourceDimmed = dim;
    const std::string description =
        dim ? "Last known source; not confirmed since " + panel.time().timeOfDay() : std::string();
    panel.view.setInputDimmed(dim, description);
}

}  // namespace routelet
