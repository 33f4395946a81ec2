// What assistive tools see of the up/down selector: a spin box whose value is
// the selector's list position, from 0 to the maximum the program set.
// Setting the value through it is an operator's step: the same change event
// runs, so entries that are not offered are skipped as a click skips them.
#pragma once

namespace routelet {

// Registers the selector's accessible interface with Qt; safe to call often.
void installSelectorAccessibility();

}  // namespace routelet
