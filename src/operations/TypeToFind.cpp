#include "operations/TypeToFind.h"

#include "display/Selector.h"
#include "operations/NameMatch.h"
#include "operations/PresetChoices.h"

#include <algorithm>

namespace routelet {

namespace {

constexpr int KeyNumberOfFirstValue = 2;  // selector value 0 shows "Key 002"

bool allSameCharacter(std::u32string_view text) {
    return std::all_of(text.begin(), text.end(), [&](char32_t c) { return FoldCase(c) == FoldCase(text.front()); });
}

// Moves the preset to the first choice named like `prefix`, scanning in list
// order from the preset (or from the entry after it) and wrapping once.
void moveToName(Panel& panel, std::u32string_view prefix, bool startAfterPreset) {
    const std::vector<PresetChoice> choices = PresetChoices(panel.state);
    if (choices.empty()) return;
    const int preset = PresetPosition(panel.state);
    const auto start = std::find_if(choices.begin(), choices.end(), [&](const PresetChoice& c) {
        return startAfterPreset ? c.position > preset : c.position >= preset;
    });
    const std::size_t first = static_cast<std::size_t>(start - choices.begin());
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const PresetChoice& choice = choices[(first + i) % choices.size()];
        if (NameStartsWith(choice.name, prefix)) {
            MovePresetTo(panel, choice.position);
            return;
        }
    }
}

// Key entry: the typed digits are the key number, kept within the numbers
// the selector can show.
void moveToKey(Panel& panel, std::u32string_view digits) {
    const int highest = LastKeyNumber;
    int number = 0;
    for (char32_t c : digits) {
        if (c < U'0' || c > U'9') return;
        number = std::min(number * 10 + static_cast<int>(c - U'0'), highest);
    }
    number = std::clamp(number, KeyNumberOfFirstValue, highest);
    MovePresetTo(panel, number - KeyNumberOfFirstValue);
}

}  // namespace

void TypeToFind::typed(Panel& panel, std::u32string_view text, std::int64_t nowMs) {
    if (text.empty()) return;
    const bool fresh = search_.empty() || nowMs - lastTypedMs_ >= PauseMs;
    if (fresh) search_.clear();
    search_ += text;
    lastTypedMs_ = nowMs;

    if (PresetChoiceKindOf(panel.state) == PresetChoiceKind::None) {
        moveToKey(panel, search_);
        return;
    }
    // Blanks alone name nothing: leading blanks are ignored.
    if (search_.find_first_not_of(U' ') == std::u32string::npos) return;
    // As in item views: a new search, or one key typed again and again,
    // moves on from the preset; a longer text may stay where it is.
    const bool repeatedKey = search_.size() > 1 && allSameCharacter(search_);
    moveToName(panel, repeatedKey ? std::u32string_view(search_).substr(0, 1) : std::u32string_view(search_),
               fresh || repeatedKey);
}

}  // namespace routelet
