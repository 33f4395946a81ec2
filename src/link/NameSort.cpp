// Why this gives the exchange sort's order.
//
// Round i of the exchange sort leaves at position i the first (leftmost)
// name of the smallest key among positions i..n-1, and moves every "record
// low" met on the way (a name smaller than all before it in the round) one
// step along the chain of record lows. Two facts follow:
//
// 1. Names of key K are only moved by rounds in which names smaller than K
//    remain, and the names of key <= K, taken on their own, go through
//    exactly the rounds they would go through if the larger names were not
//    there. Once the smaller names are gone, the K names come out left to
//    right.
// 2. Write the names of key <= K as a word of K names and smaller names.
//    Each round removes the first smaller name; when the word starts with a
//    run of K names, the first of that run moves to the end of the run.
//
// So the K names behave like a queue: it starts empty; for each K name in
// input order, first every smaller name before it rotates the queue by one
// (front to back), then the K name joins at the back; the smaller names after
// the last K name rotate it once more each. Rotating a cycle only moves its
// head, so the queue is a growing cycle in which each new name is inserted
// just before the head: a list of insertions at known indexes, whose final
// layout a Fenwick tree resolves backwards in O(g log g) for g names.
#include "link/NameSort.h"

#include <algorithm>
#include <numeric>

namespace routelet {

namespace {

std::string upperCased(const std::string& name) {
    std::string key = name;
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

class Fenwick {
public:
    explicit Fenwick(std::size_t n) : tree_(n + 1, 0) {}

    void add(std::size_t index, int delta) {
        for (std::size_t i = index + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
    }
    // Sum of the entries before index.
    int prefix(std::size_t index) const {
        int sum = 0;
        for (std::size_t i = index; i > 0; i -= i & (~i + 1)) sum += tree_[i];
        return sum;
    }
    // Index of the entry where the running sum first exceeds k (entries 0 or 1).
    std::size_t kth(int k) const {
        std::size_t pos = 0;
        std::size_t step = 1;
        while (step * 2 < tree_.size()) step *= 2;
        for (; step > 0; step /= 2) {
            if (pos + step < tree_.size() && tree_[pos + step] <= k) {
                pos += step;
                k -= tree_[pos];
            }
        }
        return pos;
    }

private:
    std::vector<int> tree_;
};

// Order of one group of equal keys. positions: the group's input positions,
// ascending; smallerBefore[j]: names of smaller key before positions[j];
// smallerTotal: names of smaller key in all.
std::vector<std::size_t> groupOrder(const std::vector<std::size_t>& positions, const std::vector<int>& smallerBefore,
                                    int smallerTotal) {
    const std::size_t g = positions.size();
    std::vector<std::size_t> insertAt(g);
    std::size_t size = 0;
    std::size_t head = 0;
    int seen = 0;
    for (std::size_t j = 0; j < g; ++j) {
        const int rotations = smallerBefore[j] - seen;
        seen = smallerBefore[j];
        head = size == 0 ? 0 : (head + static_cast<std::size_t>(rotations)) % size;
        insertAt[j] = head;
        ++size;
        ++head;
    }
    head = (head + static_cast<std::size_t>(smallerTotal - seen)) % size;

    // Resolve the insertions backwards: each name takes the free slot whose
    // rank is its insertion index.
    std::vector<std::size_t> layout(g);
    Fenwick free(g);
    for (std::size_t slot = 0; slot < g; ++slot) free.add(slot, 1);
    for (std::size_t j = g; j-- > 0;) {
        const std::size_t slot = free.kth(static_cast<int>(insertAt[j]));
        layout[slot] = positions[j];
        free.add(slot, -1);
    }
    std::rotate(layout.begin(), layout.begin() + static_cast<std::ptrdiff_t>(head), layout.end());
    return layout;
}

}  // namespace

std::vector<std::size_t> ExchangeSortOrder(const std::vector<std::string>& names) {
    const std::size_t n = names.size();
    std::vector<std::string> keys(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = upperCased(names[i]);
    std::vector<std::size_t> byKey(n);
    std::iota(byKey.begin(), byKey.end(), std::size_t{0});
    std::stable_sort(byKey.begin(), byKey.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    std::vector<std::size_t> order;
    order.reserve(n);
    Fenwick smaller(n);  // input positions of the names already placed
    int placed = 0;
    std::vector<std::size_t> positions;
    std::vector<int> smallerBefore;
    for (std::size_t first = 0; first < n;) {
        std::size_t last = first + 1;
        while (last < n && keys[byKey[last]] == keys[byKey[first]]) ++last;
        positions.assign(byKey.begin() + static_cast<std::ptrdiff_t>(first),
                         byKey.begin() + static_cast<std::ptrdiff_t>(last));
        smallerBefore.resize(positions.size());
        for (std::size_t j = 0; j < positions.size(); ++j) smallerBefore[j] = smaller.prefix(positions[j]);
        for (std::size_t p : groupOrder(positions, smallerBefore, placed)) order.push_back(p);
        for (std::size_t p : positions) smaller.add(p, 1);
        placed += static_cast<int>(positions.size());
        first = last;
    }
    return order;
}

void SortNamesWithNumbers(std::vector<std::string>& names, std::vector<std::int16_t>& numbers) {
    const std::vector<std::size_t> order = ExchangeSortOrder(names);
    std::vector<std::string> sortedNames(names.size());
    std::vector<std::int16_t> sortedNumbers(numbers.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        sortedNames[k] = std::move(names[order[k]]);
        if (order[k] < numbers.size() && k < sortedNumbers.size()) sortedNumbers[k] = numbers[order[k]];
    }
    names = std::move(sortedNames);
    numbers = std::move(sortedNumbers);
}

}  // namespace routelet
