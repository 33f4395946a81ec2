// How the panel's entry boxes read a number out of their text.
#pragma once

#include <string_view>

namespace routelet {

// The decimal number a text starts with: blanks anywhere are skipped, an
// optional sign, digits with at most one decimal point. The number ends at the
// first character that cannot continue it; a text without a number reads as 0.
// A number too large for a double reads as plus or minus infinity.
double LeadingNumber(std::string_view text);

}  // namespace routelet
