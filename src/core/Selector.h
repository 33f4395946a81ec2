// Stepping the preset through the offered sources, and showing the source
// routed to the controlled destination.
#pragma once

#include "core/Panel.h"

namespace routelet {

// Change handler of the selector cmdInSel.
void StepSelector(Panel& panel);
// Shows the routed source in txtInputWindow; with setPreset also moves the
// preset and the selector onto it.
void DisplayCurrentInput(Panel& panel, bool setPreset);
// Whether list position p is offered by the selector.
bool IsOffered(const PanelState& s, int position);

}  // namespace routelet
