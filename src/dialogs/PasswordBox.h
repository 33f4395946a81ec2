// Password boxes of the dialogs: what they echo and what they accept. Whether
// a password can be stored is decided in operations/StorablePassword.h.
#pragma once

#include "operations/StorablePassword.h"

class QLineEdit;

namespace routelet {

// Echoes "*" for each character and takes single-byte (Latin-1) text only.
void MakePasswordBox(QLineEdit* box);

}  // namespace routelet
