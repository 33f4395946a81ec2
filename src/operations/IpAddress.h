// Checking and normalising the server module's address as the operator typed it.
#pragma once

#include <string>

namespace routelet {

// True when the text holds three dots and each of the four pieces they make
// starts (past blanks) with a digit; the text is then rewritten as four
// numbers 0..255 joined by "." (each piece read as a leading decimal number,
// rounded halves to even and clamped, so
// "010.001.002.003" becomes "10.1.2.3" and "1.2.3.4.5" becomes "1.2.3.4").
// A piece without a number ("a.b.c.d", "1..2.3") is refused, not read as 0.
// On false the text is left as it was.
bool ValidateIpAddress(std::string& text);

}  // namespace routelet
