// Password boxes of the dialogs: what they echo and what they accept, and
// the refusal of a password that the configuration file cannot hold.
#pragma once

#include "ground/PanelView.h"
#include "files/Config.h"

#include <string>

class QLineEdit;

namespace routelet {

// Echoes "*" for each character and takes single-byte (Latin-1) text only.
void MakePasswordBox(QLineEdit* box);

// The message for a password with characters that cannot be stored where
// they stand; empty when the password can be stored.
std::string UnstorablePasswordMessage(const std::string& password, PasswordKind kind);

// Shows UnstorablePasswordMessage when there is one; true when the password
// can be stored.
bool AcceptStorablePassword(PanelView& view, const std::string& password, PasswordKind kind);

inline const std::string PasswordErrorTitle = "Password Error";

}  // namespace routelet
