// Sorting a received name table by name, ignoring letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace routelet {

// The order in which the names are listed: entry k of the result is the
// index of the name at list position k.
//
// The panel has always listed names in the order of a simple exchange sort
// (for each i, every later j: swap when upper(i) > upper(j)). That sort is
// not stable: names equal apart from letter case end up in an order of its
// own, and operators' lists depend on it. This computes exactly that order
// in O(n log n); see NameSort.cpp for why it is the same.
std::vector<std::size_t> ExchangeSortOrder(const std::vector<std::string>& names);

// Sorts names in that order, carrying numbers (same length) along.
void SortNamesWithNumbers(std::vector<std::string>& names, std::vector<std::int16_t>& numbers);

}  // namespace routelet
