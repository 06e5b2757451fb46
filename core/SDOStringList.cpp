/*
 * Keeps a list of CString items with a live-list counter. Append copies the text into a new item
 * and answers the new count. Item answers a pointer to the item, or null when the index is out of
 * range.
 */
#include "core/SDOStringList.h"

namespace SDO {

std::atomic<int> CStringList::classcount{0};
CString CStringList::temp;

CStringList::CStringList() { ++classcount; }
CStringList::~CStringList() { --classcount; }

void CStringList::Clear() { items.clear(); }

int CStringList::Append(const char* text) {
    // Builds the item from the text with CString's own constructor, which copies its bytes.
    items.emplace_back(text);
    return Count();
}

int CStringList::Append(const CString& text) {
    items.emplace_back(text);
    return Count();
}

int CStringList::Count() const { return static_cast<int>(items.size()); }

CString* CStringList::Item(int index) {
    return index >= 0 && index < Count() ? &items[static_cast<std::size_t>(index)] : nullptr;
}

} // namespace SDO
