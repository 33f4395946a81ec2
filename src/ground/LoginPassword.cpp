/*
 * Checks a server password against the login message's limits and returns an operator sentence for
 * the first one broken: length is checked before any byte 255.
 */
#include "ground/LoginPassword.h"

namespace routelet {

std::string LoginPasswordProblem(const std::string& password) {
    // 254 is the largest length one byte can carry without being 255.
    if (password.size() > LongestLoginPassword)
        return "The server password is " + std::to_string(password.size()) + " characters long; at most " +
               std::to_string(LongestLoginPassword) + " can be sent to the server.";
    if (password.find('\xFF') != std::string::npos)
        return "The server password holds the character \xFF (code 255), which cannot be sent to the server.";
    return {};
}

}  // namespace routelet
