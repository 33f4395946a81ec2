// Salvo mode: stepping through the salvos, key entry, execute and the
// one-second result display.
#pragma once

#include "display/FirstSalvo.h"
#include "ground/Panel.h"

namespace routelet {

// mnuSalvoMode click: switches between crosspoint and salvo mode.
void ToggleSalvoMode(Panel& panel);
// Take in salvo selection and in key entry.
void SalvoTake(Panel& panel);
void KeyTake(Panel& panel);
// tick of tmrSalvoMsg
void SalvoMsgTick(Panel& panel);

}  // namespace routelet
