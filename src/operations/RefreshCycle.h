// The File-Mode refresh cycle: one tick of tmrFileCheck in File Mode.
#pragma once

#include "ground/Panel.h"

namespace routelet {

void FileModeTick(Panel& panel);

}  // namespace routelet
