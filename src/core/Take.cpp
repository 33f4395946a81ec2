/*
 * Here Take does nothing, and SendCrosspointFile always returns false.
 */
#include "core/Take.h"

namespace routelet {

void Take(Panel&) {}
bool SendCrosspointFile(Panel&, int, int) { return false; }

}  // namespace routelet
