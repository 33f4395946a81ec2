// Salvo mode: stepping through the salvos, key entry, execute and the
// one-second result display.
#pragma once

#include "core/Panel.h"

namespace routelet {

// mnuSalvoMode click: switches between crosspoint and salvo mode.
void ToggleSalvoMode(Panel& panel);
void DisplayFirstSalvo(Panel& panel);
// Take in salvo selection and in key entry.
void SalvoTake(Panel& panel);
void KeyTake(Panel& panel);
// tick of tmrSalvoMsg
void SalvoMsgTick(Panel& panel);

}  // namespace routelet
