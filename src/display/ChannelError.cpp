#include "display/ChannelError.h"

namespace routelet {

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

void FallBackToFirstDestination(PanelState& s) {
    s.OutputChannel = 0;
    s.DestIndex = 0;
    for (std::size_t p = 0; p < s.DestListNumbers.size(); ++p) {
        if (s.DestListNumbers[p] == 0) {
            s.DestIndex = static_cast<std::int32_t>(p);
            break;
        }
    }
}

}  // namespace routelet
