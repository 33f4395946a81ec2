// Stepping the preset through the offered sources, and showing the source
// routed to the controlled destination.
#pragma once

#include "ground/Panel.h"

namespace routelet {

// Change handler of the selector cmdInSel.
void StepSelector(Panel& panel);
// Shows the routed source in txtInputWindow; with setPreset also moves the
// preset and the selector onto it.
void DisplayCurrentInput(Panel& panel, bool setPreset);
// List position of a source number: through SourcePosition in File Mode and
// SourcePositionTcp in TCP/IP Mode; the appended "- OFF -" source sits at its
// own number. -1 when the tables do not know the source.
int ListPositionOfSource(const PanelState& s, int source);
// Whether list position p is offered by the selector.
bool IsOffered(const PanelState& s, int position);

}  // namespace routelet
