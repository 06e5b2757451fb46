// Construction, assignment, appending, comparison and the two-operand operators.
#include "core/SDOString.h"

#include "platform/foundation/CLocale.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace SDO {

// Counted apart from CData::count; constructing a CString increments both, because the CData
// constructor runs first.
std::atomic<int> CString::count{0};
thread_local CString CString::tempstr;
char CString::nirvana = 0;

namespace {
// A null text takes part in comparisons as the empty text.
const char* OrEmpty(const char* text) { return text ? text : ""; }

// Length of a + b, or -1 when the sum no longer fits a buffer size.
int SumLength(std::int64_t a, std::int64_t b) {
    // The sum is taken in 64 bits so two large lengths cannot overflow int before the check; the
    // limit matches Padding's.
    const std::int64_t sum = a + b;
    return sum > INT_MAX - 4 ? -1 : static_cast<int>(sum);
}
} // namespace

CString::CString() { init(); }

CString::CString(const char* text) {
    init();
    Assign(text, StrLen(text));
}

// Only the base is default-constructed; the bytes are copied by Assign, not the pointer.
CString::CString(const CString& other) : CData() {
    init();
    Assign(other.data, other.datasize);
}

// ~CData runs after this and decrements CData::count as well.
CString::~CString() {
    Clear();
    --count;
}

void CString::init() {
    ++count;
    classname = "CString";
}

void CString::reassign(int n) {
    Clear();
    // AllocText's block is zero-filled, so the new content is n zero bytes; a failed allocation
    // leaves the string empty through Adopt.
    if (n > 0) Adopt(AllocText(n), n);
}

// An empty string reads as the null text rather than as a null pointer, so c_str() is always valid
// for strcmp.
const char* CString::Data() const { return datasize > 0 && OwnsBuffer() ? data : nulltext; }
const char* CString::c_str() const { return Data(); }
const char* CString::ClassName() const { return classname; }
int CString::ClassCount() const { return count; }
const char* CString::String() const { return Data(); }

void CString::Assign(const char* bytes, int length) {
    // The copy is made before the old buffer goes, so `bytes` may point into it.
    char* buffer = bytes && length > 0 ? AllocText(length) : nullptr;
    if (buffer) CopyBytes(buffer, bytes, length);
    // A null buffer leaves the string empty, which covers both a null input and a failed
    // allocation.
    Adopt(buffer, length);
}

void CString::Append(const char* bytes, int length) {
    if (!bytes || length < 1) return;
    // SumLength answers -1 on overflow, so no buffer is made and the string is kept as it was.
    const int total = SumLength(datasize, length);
    char* buffer = total > 0 ? AllocText(total) : nullptr;
    if (!buffer) return;
    // The old content is copied before Adopt frees the old buffer, so `bytes` may point into this
    // string.
    CopyBytes(CopyBytes(buffer, data, datasize), bytes, length);
    Adopt(buffer, total);
}

void CString::Keep(int from, int to) {
    // Keeping the whole content costs no allocation.
    if (from == 0 && to == datasize) return;
    if (to <= from) {
        Clear();
        return;
    }
    char* buffer = AllocText(to - from);
    if (!buffer) return;
    CopyBytes(buffer, data + from, to - from);
    Adopt(buffer, to - from);
}

int CString::operator=(const CString& other) {
    if (&other != this) Assign(other.data, other.datasize);
    return 0;
}

int CString::operator=(char* text) {
    Assign(text, StrLen(text));
    return 0;
}

int CString::operator=(const char* text) {
    Assign(text, StrLen(text));
    return datasize;
}

int CString::operator=(int n) {
    // The number is formatted with "%d" by foundation::formatC and then copied in.
    const std::string text = foundation::formatC("%d", n);
    Assign(text.data(), static_cast<int>(text.size()));
    return 0;
}

int CString::operator=(double x) {
    const std::string text = foundation::formatC("%f", x);
    Assign(text.data(), static_cast<int>(text.size()));
    return 0;
}

char& CString::operator[](int i) {
    if (i >= 0 && i < datasize) return data[i];
    // Reset on every out-of-range access, so a byte written there earlier is not read back.
    nirvana = 0;
    return nirvana;
}

// c_str() never answers null, and OrEmpty covers a null argument, so strcmp always gets two texts.
bool CString::operator==(const char* text) const { return std::strcmp(c_str(), OrEmpty(text)) == 0; }
bool CString::operator!=(const char* text) const { return std::strcmp(c_str(), OrEmpty(text)) != 0; }
bool CString::operator==(const CString& other) const { return std::strcmp(c_str(), other.c_str()) == 0; }
bool CString::operator!=(const CString& other) const { return std::strcmp(c_str(), other.c_str()) != 0; }
bool CString::operator<(const CString& other) const { return std::strcmp(c_str(), other.c_str()) < 0; }
bool CString::operator>(const CString& other) const { return std::strcmp(c_str(), other.c_str()) > 0; }
bool CString::operator<=(const CString& other) const { return std::strcmp(c_str(), other.c_str()) <= 0; }
bool CString::operator>=(const CString& other) const { return std::strcmp(c_str(), other.c_str()) >= 0; }

int CString::operator+=(const CString& other) {
    Append(other.data, other.datasize);
    return 0;
}

int CString::operator+=(const char* text) {
    Append(text, StrLen(text));
    return 0;
}

int CString::operator+=(char c) {
    Append(&c, 1);
    return 0;
}

int CString::operator+=(int n) {
    const std::string text = foundation::formatC("%d", n);
    Append(text.data(), static_cast<int>(text.size()));
    return 0;
}

int CString::operator+=(double x) {
    const std::string text = foundation::formatC("%f", x);
    Append(text.data(), static_cast<int>(text.size()));
    return 0;
}

int CString::operator-=(const char* text) {
    Replace(text, nullptr, 0, true);
    return 0;
}

int CString::operator-=(int n) {
    // Dropping as many bytes as the length or more empties the string; for example, "abcde" minus
    // 2 keeps [0, 3), which is "abc".
    if (n >= 1) Keep(0, n >= datasize ? 0 : datasize - n);
    return 0;
}

CString& CString::Concat(const char* left, int leftLength, const char* right, int rightLength) {
    // Both parts are copied before tempstr's old buffer is released, so either may
    // be tempstr itself (a chain such as a + b + c).
    const int total = SumLength(leftLength, rightLength);
    char* buffer = total > 0 ? AllocText(total) : nullptr;
    if (buffer) {
        CopyBytes(CopyBytes(buffer, left, leftLength), right, rightLength);
    }
    // A zero total or a failed allocation gives a null buffer, which leaves tempstr empty.
    tempstr.Adopt(buffer, total);
    return tempstr;
}

CString& CString::operator+(const CString& other) {
    // Adding nothing answers the left operand itself, not tempstr, so a caller that changes the
    // result changes the operand.
    if (other.datasize < 1) return *this;
    return Concat(data, datasize, other.data, other.datasize);
}

CString& CString::operator+(const char* text) {
    const int length = StrLen(text);
    if (length < 1) return *this;
    return Concat(data, datasize, text, length);
}

CString& CString::operator+(int n) {
    const std::string text = foundation::formatC("%d", n);
    return Concat(data, datasize, text.data(), static_cast<int>(text.size()));
}

CString& CString::operator+(double x) {
    const std::string text = foundation::formatC("%f", x);
    return Concat(data, datasize, text.data(), static_cast<int>(text.size()));
}

CString& CString::operator*(int n) {
    // A factor below 2 answers the left operand itself; for example, "ab" * 3 yields "ababab" with
    // total 6.
    if (n < 2) return *this;
    const std::int64_t total = static_cast<std::int64_t>(datasize) * n;
    char* buffer = total > 0 && total <= INT_MAX - 4 ? AllocText(static_cast<int>(total)) : nullptr;
    if (buffer) {
        char* p = buffer;
        for (int i = 0; i < n; ++i) p = CopyBytes(p, data, datasize);
    }
    // An empty operand (total 0) or a failed allocation leaves tempstr empty.
    tempstr.Adopt(buffer, buffer ? static_cast<int>(total) : 0);
    return tempstr;
}

CString& CString::operator-(int n) {
    if (n < 1) return *this;
    // Concat with an empty right part copies a shortened prefix; for example, "abcde" - 2 copies 3
    // bytes into tempstr.
    return Concat(data, n >= datasize ? 0 : datasize - n, "", 0);
}

CString& CString::operator-(const char* text) {
    if (!text) return *this;
    // Keep the text alive when it points into tempstr, which is about to be rebuilt.
    const bool aliased = tempstr.Aliases(text);
    const std::string copy = aliased ? std::string(text) : std::string();
    const char* search = aliased ? copy.c_str() : text;
    // The left operand is copied into tempstr first; every occurrence is then removed there by the
    // same call that operator-= uses.
    Concat(data, datasize, "", 0);
    tempstr.Replace(search, nullptr, 0, true);
    return tempstr;
}

} // namespace SDO
