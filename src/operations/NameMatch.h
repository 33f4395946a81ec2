// Finding names the way an operator types them: without regard to case, over
// the panel's single-byte (Latin-1) names. What is typed is Unicode; a
// character beyond Latin-1 can never match a name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace routelet {

// Latin-1 letters folded to lower case; every other character unchanged.
char32_t FoldCase(char32_t c);
std::u32string FoldCase(std::u32string_view text);

// Whether `name`, leading blanks ignored, starts with `prefix` (leading
// blanks ignored too), case-insensitive.
bool NameStartsWith(std::string_view name, std::u32string_view prefix);

// Case-insensitive substring filter over a fixed list of names, for the
// finder: the names are folded once, each keystroke only scans them.
class NameFilter {
public:
    explicit NameFilter(const std::vector<std::string>& names);
    // Indexes of the names containing `text`, in list order; all of them for
    // an empty text.
    std::vector<int> matching(std::u32string_view text) const;

private:
    std::vector<std::u32string> folded_;
};

}  // namespace routelet
