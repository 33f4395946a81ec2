#pragma once

#include "ground/Panel.h"

namespace routelet {

// The controlled destination turned out invalid: tell the operator which
// channel (1-based) is wrong, then send them through the login and, when it
// succeeds, the setup dialog. The main window leaves the top-most z-order
// while the dialogs are up. Returns false when the login failed (the caller
// then ends what it was doing).
bool RunChannelErrorSequence(Panel& panel, long long channelNumber);

// The controlled destination falls back to destination 0, and the
// destination list's position (which setup shows chosen) to that
// destination's entry, so that OK without a choice keeps what it shows.
void FallBackToFirstDestination(PanelState& s);

}  // namespace routelet
