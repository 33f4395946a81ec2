// Take: routes the preset to the controlled destination (or runs the salvo
// branches), and the File-Mode crosspoint command file.
#pragma once

#include "ground/Panel.h"

namespace routelet {

void Take(Panel& panel);
// Writes the crosspoint command file; false (after the "Command Error"
// message) when it could not be written.
bool SendCrosspointFile(Panel& panel, int source, int destination);

}  // namespace routelet
