// What a server password must be to travel in the login message: hex 80, 0,
// the length in one byte, the password bytes as they are, the checksum and
// 255. A byte 255 anywhere before the end would end the message there, so
// neither the length nor any password byte may be 255.
#pragma once

#include <cstddef>
#include <string>

namespace routelet {

inline constexpr std::size_t LongestLoginPassword = 254;

// Why `password` (one byte per character) cannot be sent in the login
// message, as a sentence for the operator; empty when it can.
std::string LoginPasswordProblem(const std::string& password);

}  // namespace routelet
