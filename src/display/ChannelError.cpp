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

}  // namespace routelet
