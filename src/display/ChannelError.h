#pragma once

#include "ground/Panel.h"

namespace routelet {

// The controlled destination turned out invalid: tell the operator which
// channel (1-based) is wrong, then send them through the login and, when it
// succeeds, the setup dialog. The main window leaves the top-most z-order
// while the dialogs are up. Returns false when the login failed (the caller
// then ends what it was doing).
bool RunChannelErrorSequence(Panel& panel, long long channelNumber);

}  // namespace routelet
