/*
 * Matches typed Unicode text against single-byte Latin-1 names without regard to case: each name
 * byte is widened to its Latin-1 code point, and both sides pass through FoldCase before they are
 * compared. NameStartsWith folds both texts as it compares, once per call, while NameFilter folds
 * its names once when built, so each matching call folds only the typed text and scans.
 */
#include "operations/NameMatch.h"

#include <algorithm>

namespace routelet {

namespace {

constexpr char32_t LatinCapitalA = U'A', LatinCapitalZ = U'Z';
// À to Þ, except the multiplication sign ×, are the capitals of à to þ.
constexpr char32_t Latin1CapitalFirst = 0xC0, Latin1CapitalLast = 0xDE, MultiplicationSign = 0xD7;
constexpr char32_t LowerCaseOffset = 0x20;

// Going through unsigned char maps bytes 0x80..0xFF to U+0080..U+00FF instead of negative values,
// so a name byte 0xE9 matches a typed U+00E9.
char32_t fromByte(char c) { return static_cast<unsigned char>(c); }

template <typename Text>
std::size_t firstNonBlank(const Text& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    return i;
}

}  // namespace

char32_t FoldCase(char32_t c) {
    if (c >= LatinCapitalA && c <= LatinCapitalZ) return c + LowerCaseOffset;
    // For example 0xC4 folds to 0xE4; 0xDF lies outside the range and stays as it is.
    if (c >= Latin1CapitalFirst && c <= Latin1CapitalLast && c != MultiplicationSign) return c + LowerCaseOffset;
    return c;
}

std::u32string FoldCase(std::u32string_view text) {
    std::u32string folded(text);
    for (char32_t& c : folded) c = FoldCase(c);
    return folded;
}

bool NameStartsWith(std::string_view name, std::u32string_view prefix) {
    name.remove_prefix(firstNonBlank(name));
    prefix.remove_prefix(firstNonBlank(prefix));
    // Only spaces count as blanks, on both sides: "  Mic 2" starts with " mIC", while a leading
    // tab is compared as a character.
    if (prefix.size() > name.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (FoldCase(fromByte(name[i])) != FoldCase(prefix[i])) return false;
    return true;
}

NameFilter::NameFilter(const std::vector<std::string>& names) {
    folded_.reserve(names.size());
    for (const std::string& name : names) {
        std::u32string wide(name.size(), U'\0');
        std::transform(name.begin(), name.end(), wide.begin(), [](char c) { return FoldCase(fromByte(c)); });
        folded_.push_back(std::move(wide));
    }
}

std::vector<int> NameFilter::matching(std::u32string_view text) const {
    const std::u32string needle = FoldCase(text);
    std::vector<int> hits;
    hits.reserve(folded_.size());
    for (std::size_t i = 0; i < folded_.size(); ++i)
        if (folded_[i].find(needle) != std::u32string::npos) hits.push_back(static_cast<int>(i));
    return hits;
}

}  // namespace routelet
