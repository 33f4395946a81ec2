#include "core/SalvoMode.h"

namespace routelet {

void ToggleSalvoMode(Panel&) {}
void DisplayFirstSalvo(Panel&) {}
void SalvoTake(Panel&) {}
void KeyTake(Panel&) {}
void SalvoMsgTick(Panel&) {}

}  // namespace routelet
