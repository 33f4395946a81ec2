// The first salvo shown anew: what salvo mode shows whenever its tables are
// (re)loaded or the mode is entered.
#pragma once

#include "ground/Panel.h"

namespace routelet {

// Does nothing outside salvo mode.
void DisplayFirstSalvo(Panel& panel);

// Key entry and the salvo preset end: the salvo tables they belong to are
// gone or replaced.
void EndSalvoChoice(PanelState& s);

}  // namespace routelet
