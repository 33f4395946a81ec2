/*
 * Builds the refusal text for a password that cannot be kept in the configuration file and shows
 * it through the view; an empty message means the password is accepted.
 */
#include "operations/StorablePassword.h"

#include "ground/LoginPassword.h"

namespace routelet {

std::string UnstorablePasswordMessage(const std::string& password, PasswordKind kind) {
    if (kind == PasswordKind::Ip) {
        // For the server password, a problem found by the login rules is returned alone, and the
        // character check is skipped.
        if (const std::string problem = LoginPasswordProblem(password); !problem.empty())
            return problem + "\rPlease enter another password.";
    }
    const std::string unstorable = UnstorablePasswordCharacters(password, kind);
    if (unstorable.empty()) return {};
    std::string listed;
    // Each unstorable character is quoted and separated by a space, so "a" and "b" list as "a"
    // "b".
    for (const char c : unstorable) {
        if (!listed.empty()) listed += ' ';
        listed += '"';
        listed += c;
        listed += '"';
    }
    return "This password cannot be stored in the configuration file.\r"
           "These characters cannot be stored where they stand in it: " +
           listed + "\rPlease enter another password.";
}

bool AcceptStorablePassword(PanelView& view, const std::string& password, PasswordKind kind) {
    const std::string message = UnstorablePasswordMessage(password, kind);
    if (message.empty()) return true;
    view.messageBox(message, PasswordErrorTitle, MsgIcon::Exclamation);
    return false;
}

}  // namespace routelet
