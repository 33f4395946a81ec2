// The File-Mode refresh cycle: one tick of tmrFileCheck in File Mode.
#pragma once

#include "ground/Panel.h"

namespace routelet {

void FileModeTick(Panel& panel);

// The backup directory the panel reads was changed or removed: the panel goes
// back to the main directory and the next cycle reads every file there.
void ReturnToMainDirectory(Panel& panel);

// Before a full read of the server files: when the main directory has no
// server files while the backup has them, the panel reads the backup at once,
// as the refresh cycle would move it there after the time-out anyway, rather
// than through the loss messages.
void PreferWorkingDirectory(PanelState& s);

}  // namespace routelet
