#include "core/RefreshCycle.h"

namespace routelet {

void FileModeTick(Panel&) {}

}  // namespace routelet
