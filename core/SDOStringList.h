#pragma once
// CStringList: the list of strings that CString::Split fills. It keeps its own
// copies, so the strings it hands out stay valid until the list is cleared or
// destroyed.

#include "core/SDOString.h"

#include <deque>

namespace SDO {

class CStringList {
public:
    CStringList();
    ~CStringList();
    CStringList(const CStringList&) = delete;
    CStringList& operator=(const CStringList&) = delete;

    void Clear();
    // Appends a copy of the text (a null text appends an empty string); answers the count.
    int Append(const char* text);
    int Append(const CString& text);
    int Count() const;
    // The string at `index`, or null when the index is out of range.
    CString* Item(int index);

    // Live lists.
    static std::atomic<int> classcount;
    // A scratch string of the list type, kept for code written against it.
    static CString temp;

private:
    std::deque<CString> items;
};

} // namespace SDO
