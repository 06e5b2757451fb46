#pragma once
// A stable sort by sample time for the list stages. It merges through a scratch
// buffer that the stage keeps, so once the buffer has grown to the usual list
// size no call allocates on the render thread (std::stable_sort would).

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename Item, typename TimeOf>
void stableSortByTime(std::vector<Item>& items, std::vector<Item>& scratch, TimeOf timeOf) {
    const std::size_t n = items.size();
    if (n < 2) return;
    if (scratch.size() < n) scratch.resize(n);
    const auto earlier = [&](const Item& a, const Item& b) { return timeOf(a) < timeOf(b); };
    // Bottom-up merge sort; std::merge takes from the first run on ties, which keeps it stable.
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::merge(items.begin() + lo, items.begin() + mid, items.begin() + mid, items.begin() + hi,
                       scratch.begin() + lo, earlier);
        }
        std::copy(scratch.begin(), scratch.begin() + n, items.begin());
    }
}
