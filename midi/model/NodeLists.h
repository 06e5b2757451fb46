#pragma once
// List operations the pattern, track and sequence nodes share: lookups that
// find the first match from the front, removals by predicate or identity, and
// positions checked against the list instead of trusted.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace nodelists {

template <class T, class Pred>
std::shared_ptr<T> findFirst(const std::vector<std::shared_ptr<T>>& list, Pred pred) {
    auto found = std::find_if(list.begin(), list.end(), pred);
    return found != list.end() ? *found : nullptr;
}

template <class T, class Pred>
bool removeFirst(std::vector<std::shared_ptr<T>>& list, Pred pred) {
    auto found = std::find_if(list.begin(), list.end(), pred);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

template <class T>
bool removeSame(std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<T>& node) {
    return removeFirst(list, [&node](const auto& entry) { return entry == node; });
}

template <class T>
bool validIndex(const std::vector<T>& list, std::ptrdiff_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

template <class T>
void removeAt(std::vector<T>& list, std::ptrdiff_t index) {
    if (validIndex(list, index)) list.erase(list.begin() + index);
}

template <class T>
std::shared_ptr<T> elementAt(const std::vector<std::shared_ptr<T>>& list, std::ptrdiff_t index) {
    return validIndex(list, index) ? list[static_cast<std::size_t>(index)] : nullptr;
}

} // namespace nodelists
