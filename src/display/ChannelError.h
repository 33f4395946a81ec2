#pragma once

#include "ground/Panel.h"

#include <cstdint>

namespace routelet {

// The controlled destination turned out invalid: tell the operator which
// channel (1-based) is wrong, then send them through the login and, when it
// succeeds, the setup dialog. The main window leaves the top-most z-order
// while the dialogs are up. Returns false when the login failed (the caller
// then ends what it was doing). The caller has made the panel control no
// destination first: only a destination chosen in setup is controlled
// afterwards.
bool RunChannelErrorSequence(Panel& panel, long long channelNumber);

// Whether the destination tables held name this destination number as one
// in use: within the destination count, listed, and its name not beginning
// with "{" (the mark of a channel not in use). What the setup dialog offers
// and what the panel accepts as its controlled destination.
bool DestinationInUse(const PanelState& s, std::int32_t number);

// The panel controls no destination: status panel 2 says "(None)", a Take
// sends nothing and the Source window names no source, until a valid one is
// chosen or found valid. The configured destination stays as it is, so the
// configuration keeps it.
void ControlNoDestination(PanelState& s);

// The destination number is controlled (chosen in setup, or the configured
// one found valid by a full check of the tables).
void ControlDestination(PanelState& s, std::int32_t number);

// The controlled destination's validity against tables that just changed
// while the panel runs: a destination withdrawn is given up at once and
// noted for the next main-timer tick to report. Tables that stand in for a
// link that is down are not checked.
void CheckControlledDestinationStillInUse(PanelState& s);

// Reports a destination withdrawn while the panel ran ("Channel Error", then
// login and setup), once; true when there was one to report.
bool ReportWithdrawnDestination(Panel& panel);

}  // namespace routelet
