/*
 * Gives the selector functions empty bodies; IsOffered reports every position as offered.
 */
#include "core/Selector.h"

namespace routelet {

void StepSelector(Panel&) {}
void DisplayCurrentInput(Panel&, bool) {}
bool IsOffered(const PanelState&, int) { return true; }

}  // namespace routelet
