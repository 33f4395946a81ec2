// The rows of the display list editor and the flag text they stand for, kept
// apart from the widgets so that they can be checked on their own.
//
// Every row names one source: its key is "Ch." followed by the 1-based source
// number in at least four digits (Ch.0001 for source 0, Ch.10000 for source
// 9999), its first column the name followed by the key in brackets.
// Names are single-byte Latin-1 text, as the switcher sends them.
#pragma once

#include "ground/PanelState.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace routelet {

struct DisplayListRow {
    std::string key;   // also the second column
    std::string text;  // first column, Latin-1
};

std::string DisplayListKey(std::int32_t sourceNumber);
DisplayListRow MakeDisplayListRow(std::int32_t sourceNumber, const std::string& name);

// The 1-based flag position a key names: the whole number after "Ch.", so a
// five-digit key lands on its own position. Nothing for a malformed key.
std::optional<std::int32_t> FlagPositionFromKey(std::string_view key);

// Every source in number order. Stops at the end of SourceAlphas when the name
// table is shorter than NumSources, keeping the rows made so far.
std::vector<DisplayListRow> MasterListRows(const PanelState& state);

// The sources whose flag is "1", in number order; stops like MasterListRows.
std::vector<DisplayListRow> CurrentListRows(const PanelState& state);

// NumSources characters "0" with "1" at the position each key names. Keys
// naming a position beyond that length (the source count shrank while the
// editor was open) or no position at all are left out.
std::string FlagsFromKeys(const std::vector<std::string>& keys, std::int32_t numSources);

// Which master rows to append to the current list, in master order: the
// chosen ones whose key is not listed yet. `chosen` runs parallel to
// `masterKeys`; a missing entry counts as not chosen.
std::vector<std::size_t> RowsToAdd(const std::vector<std::string>& masterKeys, const std::vector<bool>& chosen,
                                   const std::vector<std::string>& listedKeys);

}  // namespace routelet
