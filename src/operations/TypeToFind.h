// Type-to-find on the selector: printable characters typed while the selector
// has the focus collect into a search text, which starts afresh after a second
// without typing, as in item views. The preset moves to the first entry the
// selector offers whose name starts with the text; in salvo key entry the
// typed digits give the key number.
#pragma once

#include "ground/Panel.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace routelet {

class TypeToFind {
public:
    static constexpr std::int64_t PauseMs = 1000;

    // One key press's text, typed at nowMs on a monotonic millisecond clock.
    void typed(Panel& panel, std::u32string_view text, std::int64_t nowMs);
    const std::u32string& searchText() const { return search_; }

private:
    std::u32string search_;
    std::int64_t lastTypedMs_ = 0;
};

}  // namespace routelet
