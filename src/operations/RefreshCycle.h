// The File-Mode refresh cycle: one tick of tmrFileCheck in File Mode.
#pragma once

#include "ground/Panel.h"

namespace routelet {

void FileModeTick(Panel& panel);

// The backup directory the panel reads was changed or removed: the panel goes
// back to the main directory and the next cycle reads every file there.
void ReturnToMainDirectory(Panel& panel);

}  // namespace routelet
