/*
 * Notices when the destination under control has left the destination list and tells the operator.
 * CheckControlledDestinationStillInUse drops control and stores the channel, plus one, in
 * WithdrawnChannelToReport; ReportWithdrawnDestination later consumes that value, redraws and runs
 * RunChannelErrorSequence, which shows the error, asks for login and opens setup tagged "Initial".
 */
#include "display/ChannelError.h"

#include "display/MainWindowDrawing.h"

#include <algorithm>

namespace routelet {

// The panel leaves topmost for the login and setup windows, and StayOnTop is restored on both
// exits; true means login succeeded and setup was shown.
bool RunChannelErrorSequence(Panel& panel, long long channelNumber) {
    PanelState& s = panel.state;
    PanelView& v = panel.view;
    v.messageBox("Ch. " + std::to_string(channelNumber) + " is an invalid Output Channel.\rPlease select a new output channel",
                 "Channel Error", MsgIcon::Critical);
    v.setZOrder(ZOrderNotTopMost);
    v.showLogin("");
    if (!isTrue(s.LoginOk)) {
        v.setZOrder(s.StayOnTop);
        return false;
    }
    v.showSetup("Initial");
    v.setZOrder(s.StayOnTop);
    return true;
}

// A number in range counts as in use when its list entry exists and the name does not start with
// '{'; an empty name counts as in use.
bool DestinationInUse(const PanelState& s, std::int32_t number) {
    if (number < 0 || number > s.NumDestinations - 1) return false;
    // The smallest of the three sizes bounds every index, so a short list can never be read past
    // its end.
    const auto count = std::min<std::size_t>({static_cast<std::size_t>(s.NumDestinations), s.DestList.size(),
                                              s.DestListNumbers.size()});
    // The number-to-position map first, when it agrees with the list.
    std::size_t position = count;
    const int mapped = valueAt<std::int16_t>(s.DestPosition, number, -1);
    if (mapped >= 0 && static_cast<std::size_t>(mapped) < count && s.DestListNumbers[static_cast<std::size_t>(mapped)] == number)
        position = static_cast<std::size_t>(mapped);
    // Runs only when the map gave no position, stopping at the first match.
    for (std::size_t p = 0; position == count && p < count; ++p)
        if (s.DestListNumbers[p] == number) position = p;
    if (position == count) return false;
    const std::string& name = s.DestList[position];
    return name.empty() || name.front() != '{';
}

void ControlNoDestination(PanelState& s) { s.NoControlledDestination = true; }

void ControlDestination(PanelState& s, std::int32_t number) {
    s.OutputChannel = number;
    s.NoControlledDestination = false;
    // A newly controlled destination cancels any report still pending.
    s.WithdrawnChannelToReport = 0;
}

void CheckControlledDestinationStillInUse(PanelState& s) {
    if (s.NoControlledDestination || s.NoSystem || DestinationInUse(s, s.OutputChannel)) return;
    ControlNoDestination(s);
    // The plus one keeps zero free for nothing to report: OutputChannel 3 is reported as channel
    // 4.
    s.WithdrawnChannelToReport = s.OutputChannel + 1;
}

bool ReportWithdrawnDestination(Panel& panel) {
    PanelState& s = panel.state;
    const std::int32_t channel = s.WithdrawnChannelToReport;
    // Setup is up already: its OK chooses the destination; after a Cancel
    // the next tick reports it.
    if (channel == 0 || isTrue(s.SetupOpen)) return false;
    // Cleared before the sequence runs, so the same withdrawal is reported once.
    s.WithdrawnChannelToReport = 0;
    // The window shows the panel controlling none before the box opens.
    DrawMainWindow(panel);
    RunChannelErrorSequence(panel, channel);
    return true;
}

}  // namespace routelet
