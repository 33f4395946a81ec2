/*
 * Reads the leading decimal number of an entry box's text by gathering its sign, digits and one
 * decimal point, blanks dropped, into a compact string and parsing that with std::from_chars.
 */
#include "operations/LeadingNumber.h"

#include <charconv>
#include <limits>
#include <string>

namespace routelet {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double LeadingNumber(std::string_view text) {
    std::string number;  // sign, digits and the decimal point, blanks taken out
    bool negative = false;
    bool signSeen = false;
    bool pointSeen = false;
    bool digitSeen = false;
    for (char c : text) {
        if (isBlank(c)) continue;
        // A sign counts only once and only before any digit or point: "-5" gives -5, while "5-3"
        // stops at the "-" and gives 5.
        if ((c == '+' || c == '-') && !signSeen && number.empty()) {
            signSeen = true;
            negative = c == '-';
            continue;
        }
        // A second point ends the number: "1.2.3" gives 1.2.
        if (c == '.' && !pointSeen) {
            pointSeen = true;
            number += c;
            continue;
        }
        if (!isDigit(c)) break;
        digitSeen = true;
        number += c;
    }
    // A text of only a sign or a point, such as "-" or ".", reads as 0.
    if (!digitSeen) return 0.0;
    // ".5" is parsed as "0.5".
    if (number.front() == '.') number.insert(number.begin(), '0');

    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
    return negative ? -value : value;
}

}  // namespace routelet
