/*
 * Converts between source numbers, the editor's "Ch." keys and DisplayListFlags, a string holding
 * one character per source. MasterListRows lists every named source and CurrentListRows the
 * flagged ones, both through MakeDisplayListRow. The keys the editor hands back go through
 * FlagPositionFromKey into FlagsFromKeys, and RowsToAdd chooses which master rows join the current
 * list without repeating one. Key digits are 1-based, while source numbers and flag indexes are
 * 0-based.
 */
#include "operations/DisplayListRows.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace routelet {

namespace {

constexpr std::string_view KeyPrefix = "Ch.";
constexpr std::size_t KeyMinDigits = 4;
// Enough for any 32-bit position; longer digit runs cannot name a source.
constexpr std::size_t KeyMaxDigits = 9;

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::int32_t sourceCount(const PanelState& state) { return std::max<std::int32_t>(state.NumSources, 0); }

bool hasName(const PanelState& state, std::int32_t sourceNumber) {
    return static_cast<std::size_t>(sourceNumber) < state.SourceAlphas.size();
}

}  // namespace

std::string DisplayListKey(std::int32_t sourceNumber) {
    // Widened before adding 1 so the largest source number does not overflow; padding only adds
    // zeros: source 41 gives "Ch.0042", source 12345 gives "Ch.12346".
    std::string digits = std::to_string(static_cast<std::int64_t>(sourceNumber) + 1);
    if (digits.size() < KeyMinDigits) digits.insert(0, KeyMinDigits - digits.size(), '0');
    return std::string(KeyPrefix) + digits;
}

DisplayListRow MakeDisplayListRow(std::int32_t sourceNumber, const std::string& name) {
    DisplayListRow row;
    row.key = DisplayListKey(sourceNumber);
    // The pseudo-source for "nothing routed" shows its name alone.
    row.text = name == OffSourceAlpha ? name : name + " (" + row.key + ")";
    return row;
}

std::optional<std::int32_t> FlagPositionFromKey(std::string_view key) {
    if (!key.starts_with(KeyPrefix)) return std::nullopt;
    const std::string_view digits = key.substr(KeyPrefix.size());
    if (digits.empty() || digits.size() > KeyMaxDigits || !allDigits(digits)) return std::nullopt;
    std::int32_t position = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), position);
    // Leading zeros are accepted, so "Ch.0042" and "Ch.42" both give 42; "Ch.0000" gives 0 and is
    // refused, since positions are 1-based.
    if (error != std::errc{} || end != digits.data() + digits.size() || position < 1) return std::nullopt;
    return position;
}

std::vector<DisplayListRow> MasterListRows(const PanelState& state) {
    std::vector<DisplayListRow> rows;
    const std::int32_t count = sourceCount(state);
    // Reserves no more than the name table can fill, so a NumSources larger than SourceAlphas
    // never reserves room that is not used.
    rows.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, state.SourceAlphas.size())));
    for (std::int32_t n = 0; n < count && hasName(state, n); ++n)
        rows.push_back(MakeDisplayListRow(n, state.SourceAlphas[static_cast<std::size_t>(n)]));
    return rows;
}

std::vector<DisplayListRow> CurrentListRows(const PanelState& state) {
    std::vector<DisplayListRow> rows;
    const std::string& flags = state.DisplayListFlags;
    // Flags shorter than the source count leave the later sources unlisted, and flag characters
    // beyond the source count are ignored.
    const std::size_t last = std::min(static_cast<std::size_t>(sourceCount(state)), flags.size());
    for (std::size_t i = 0; i < last; ++i) {
        if (flags[i] != '1') continue;
        const auto n = static_cast<std::int32_t>(i);
        // A break, not a skip: the first flagged source without a name ends the list, as in
        // MasterListRows.
        if (!hasName(state, n)) break;
        rows.push_back(MakeDisplayListRow(n, state.SourceAlphas[i]));
    }
    return rows;
}

std::string FlagsFromKeys(const std::vector<std::string>& keys, std::int32_t numSources) {
    std::string flags(static_cast<std::size_t>(std::max<std::int32_t>(numSources, 0)), '0');
    for (const std::string& key : keys) {
        const auto position = FlagPositionFromKey(key);
        // Positions start at 1, so the index runs 0..size-1: with numSources 3, "Ch.0004" gives
        // position 4 and is dropped; a repeated key sets the same flag again.
        if (position && static_cast<std::size_t>(*position) <= flags.size())
            flags[static_cast<std::size_t>(*position) - 1] = '1';
    }
    return flags;
}

std::vector<std::size_t> RowsToAdd(const std::vector<std::string>& masterKeys, const std::vector<bool>& chosen,
                                   const std::vector<std::string>& listedKeys) {
    std::unordered_set<std::string_view> listed(listedKeys.begin(), listedKeys.end());
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < masterKeys.size(); ++i) {
        if (i >= chosen.size() || !chosen[i]) continue;
        // Each added key goes into the set too, so a key repeated in masterKeys is appended only
        // once, at its first chosen row.
        if (listed.insert(masterKeys[i]).second) rows.push_back(i);
    }
    return rows;
}

}  // namespace routelet
