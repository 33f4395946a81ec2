// Whether a password can be stored in the configuration file (and, for the
// server password, sent in the login message), and the refusal the operator
// sees when it cannot.
#pragma once

#include "files/Config.h"
#include "ground/PanelView.h"

#include <string>

namespace routelet {

inline const std::string PasswordErrorTitle = "Password Error";

// The message for a password with characters that cannot be stored where
// they stand; empty when the password can be stored.
std::string UnstorablePasswordMessage(const std::string& password, PasswordKind kind);

// Shows UnstorablePasswordMessage when there is one; true when the password
// can be stored.
bool AcceptStorablePassword(PanelView& view, const std::string& password, PasswordKind kind);

}  // namespace routelet
