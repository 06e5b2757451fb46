// Text utilities of CString: indexing, searching, replacing, cutting, trimming,
// case changes, number conversions, character tests, splitting, files and XML.
#include "core/SDOString.h"
#include "core/SDOStringList.h"

#include "platform/foundation/CLocale.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace SDO {

// Unicode() stores each byte in one wchar_t element, so this assertion pins that element to 32
// bits.
static_assert(sizeof(wchar_t) == 4, "the wide copy holds one 32-bit element per byte");

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A text argument that points into the string being changed is copied first, so
// releasing the old buffer cannot pull it away.
struct StableText {
    std::string copy;
    const char* text;
    // The copy is taken only when the text aliases this string, and `text` then points into it;
    // `copy` is declared before `text`, so it is built first and `c_str()` is valid here.
    StableText(const char* t, bool aliased) : copy(aliased ? t : ""), text(aliased ? copy.c_str() : t) {}
};
} // namespace

int CString::At(int i) const {
    if (datasize < 1 || i < 0 || i >= datasize) return 0;
    // A byte is sign-extended, so 0xE9 reads as -23; an empty string or an index out of range
    // gives 0, the same as a NUL byte.
    return static_cast<signed char>(data[i]);
}

int CString::First() const { return At(0); }
// On an empty string the index is -1, and At answers 0.
int CString::Last() const { return At(datasize - 1); }

int CString::Find(const char* text, int start) const {
    const int length = StrLen(text);
    if (datasize < 1 || length < 1) return -1;
    if (start < 0) start = 0;
    // The subtraction avoids overflow; with datasize 5, start 3 and a text of length 3, the text
    // cannot fit and the result is -1 without searching.
    if (start >= datasize || length > datasize - start) return -1;
    const char* begin = data;
    const char* end = begin + datasize;
    const char* hit = std::search(begin + start, end, text, text + length);
    return hit == end ? -1 : static_cast<int>(hit - begin);
}

bool CString::Replace(const char* search, const char* replace, int start, bool all) {
    if (datasize < 1 || !search) return false;
    // Replacing text with an identical text counts as no change and returns false.
    if (replace && std::strcmp(replace, search) == 0) return false;
    // Both texts are stabilised before Adopt releases the old buffer they might point into.
    const StableText what(search, Aliases(search));
    const StableText with(replace, Aliases(replace));
    const int pos = Find(what.text, start);
    if (pos < 0) return false;
    const int searchLength = StrLen(what.text), replaceLength = StrLen(with.text);
    // The sum is computed in 64 bits so it cannot overflow. For example, with datasize 10, a
    // search of 2 bytes and a replacement of 3, the new length is 11.
    const std::int64_t length = static_cast<std::int64_t>(datasize) - searchLength + replaceLength;
    if (length > INT_MAX - 4) return false;
    if (length == 0) {
        // The whole text was the search text and nothing replaces it.
        Clear();
        return true;
    }
    char* buffer = AllocText(static_cast<int>(length));
    if (!buffer) return false;
    // Each CopyBytes returns the position after what it wrote, so the three pieces are laid end to
    // end: the prefix, the replacement, then the rest.
    char* p = CopyBytes(buffer, data, pos);
    p = CopyBytes(p, with.text, replaceLength);
    CopyBytes(p, data + pos + searchLength, datasize - pos - searchLength);
    Adopt(buffer, static_cast<int>(length));
    if (all) {
        // Later occurrences one at a time, each searched after the text inserted
        // before it; a loop rather than recursion keeps long texts off the stack.
        int next = pos + replaceLength;
        // Each search starts after the inserted text, so it is never rescanned. Replacing "a" with
        // "bb" in "aaa" goes "bbaa", then "bbbba", then "bbbbbb", and stops at 6.
        for (int hit = Find(what.text, next); hit >= 0; hit = Find(what.text, next)) {
            if (!Replace(what.text, with.text, hit, false)) break;
            next = hit + replaceLength;
        }
    }
    return true;
}

void CString::Insert(int pos, const char* text) {
    const int length = StrLen(text);
    // The position must lie inside the string, so an empty string takes no insertion and pos ==
    // datasize, the end, is refused.
    if (length < 1 || pos < 0 || pos >= datasize || length > INT_MAX - 4 - datasize) return;
    char* buffer = AllocText(datasize + length);
    if (!buffer) return;
    char* p = CopyBytes(buffer, data, pos);
    p = CopyBytes(p, text, length);
    CopyBytes(p, data + pos, datasize - pos);
    Adopt(buffer, datasize + length);
}

const char* CString::SubStr(int start, int count) const {
    const std::int64_t length =
        datasize < 1 || start < 0 || start >= datasize ? 0 : std::min<std::int64_t>(count, datasize - start);
    if (length < 1) {
        // An empty result resets the scratch and answers null, not an empty text.
        NewTemp(0);
        return nullptr;
    }
    char* out = NewTemp(Padding(static_cast<int>(length)));
    if (out) CopyBytes(out, data + start, length);
    return out;
}

void CString::Trim() {
    if (datasize < 1) return;
    TrimLeft();
    TrimRight();
}

void CString::TrimLeft() {
    int from = 0;
    while (from < datasize && IsBlank(data[from])) ++from;
    // Keep takes the range [from, to); an all-blank string gives from == datasize and so ends
    // empty.
    Keep(from, datasize);
}

void CString::TrimRight() {
    int to = datasize;
    while (to > 0 && IsBlank(data[to - 1])) --to;
    Keep(0, to);
}

// A start of 0 clears the list first, while a later start appends to it. Empty pieces are skipped,
// so "a,,b" split on "," gives "a" and "b" and answers 2. An empty separator is never found, so
// the rest becomes one piece; bad arguments answer -1.
int CString::Split(const char* sep, CStringList* list, int max, int start) const {
    if (!sep || !list || datasize < 1 || start < 0) return -1;
    if (start == 0) list->Clear();
    const int sepLength = StrLen(sep);
    for (;;) {
        const int pos = Find(sep, start);
        const int end = pos < 0 ? datasize : pos;
        if (end > start) {
            CString piece;
            piece.Assign(data + start, end - start);
            list->Append(piece);
            // With max positive, the split stops once the list holds that many strings, leaving
            // the rest of the text unsplit.
            if (max > 0 && list->Count() >= max) return list->Count();
        }
        if (pos < 0) return list->Count();
        start = pos + sepLength;
    }
}

template <typename Map>
void CString::MapBytes(Map map) {
    // The mapping is per byte, so only ASCII letters change case and bytes of multibyte characters
    // pass through.
    for (int i = 0; i < datasize; ++i) data[i] = map(data[i]);
}

void CString::Uppercase() {
    MapBytes([](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
}

void CString::Lowercase() {
    MapBytes([](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
}

void CString::Revertcase() {
    // For ASCII letters, bit 0x20 is the only difference between the two cases.
    MapBytes([](char c) { return IsAsciiLetter(c) ? static_cast<char>(c ^ 0x20) : c; });
}

int CString::Integer() const {
    if (datasize < 1) return 0;
    const long value = std::strtol(Data(), nullptr, 10);
    // The clamp matters where long is 64-bit: "99999999999" gives INT_MAX instead of a truncated
    // value.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

int CString::HexToInt() const {
    if (datasize < 1) return 0;
    // The low 32 bits, so "FFFFFFFF" reads as -1 as a 32-bit colour or mask would.
    return static_cast<int>(static_cast<std::uint32_t>(std::strtol(Data(), nullptr, 16)));
}

float CString::Float() const {
    const double value = Double();
    if (std::isnan(value)) return static_cast<float>(value);
    // A double outside float's range would be undefined to convert, so it becomes an infinity of
    // the same sign, for example 1e39 gives HUGE_VALF.
    if (value > FLT_MAX) return HUGE_VALF;
    if (value < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(value);
}

double CString::Double() const { return datasize < 1 ? 0.0 : foundation::parseDoubleC(Data()); }

// Any non-empty text is true, including "0" and "false".
bool CString::ToBool() const { return datasize > 0; }

const wchar_t* CString::Unicode() const {
    KeepScratchForThread();
    // Each call frees the previous wide buffer, so a pointer from an earlier call stops being
    // valid.
    std::free(wtemp);
    wtemp = nullptr;
    if (datasize < 1) return nullptr;
    wtemp = static_cast<wchar_t*>(CAlloc(static_cast<std::size_t>(Padding(datasize)), sizeof(wchar_t)));
    if (!wtemp) return nullptr;
    // There is no UTF-8 decoding: each byte becomes one sign-extended element, so 0xC3 becomes
    // -61.
    for (int i = 0; i < datasize; ++i) wtemp[i] = static_cast<signed char>(data[i]);
    return wtemp;
}

void CString::Decode() {}

void CString::Encode() {
    if (datasize < 1) return;
    const char* hex = Hex2();
    // When the encoding fails the string stays unchanged.
    if (hex == OUT_OF_MEMORY) return;
    operator=(hex);
}

bool CString::IsASCII() const {
    // The walk stops at the first NUL, so later bytes go unchecked; an empty string is ASCII.
    for (const char* p = c_str(); *p; ++p) {
        if (static_cast<unsigned char>(*p) & 0x80) return false;
    }
    return true;
}

bool CString::IsKeyword() const {
    for (int i = 0; i < datasize; ++i) {
        const char c = data[i];
        // The first byte must be a letter and the rest letters or digits; underscores fail, and an
        // empty string passes.
        if (!IsAsciiLetter(c) && !(IsAsciiDigit(c) && i > 0)) return false;
    }
    return true;
}

const char* CString::XML(int indent) const {
    if (datasize < 1) {
        NewTemp(0);
        return XML_UNDEFINED;
    }
    return RenderXML("<CString encoding='UTF8'>\n\t", "</CString>\n", data, datasize, indent);
}

int CString::operator>>(int n) const {
    if (datasize < 1) return 0;
    // Prints the text n times, and nothing for n ≤ 0; the result is always 0.
    for (int i = 0; i < n; ++i) std::printf("%s", Data());
    return 0;
}

int CString::operator<<(const char* path) {
    if (!path) return 0;
    const std::string file(path); // the path may lie in this string's own buffer
    // Clearing first means any failure below leaves the string empty.
    Clear();
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        std::printf("\nERROR: File '%s' could not be opened for loading.", file.c_str());
        return 0;
    }
    // A failed seek gives -1, so an unreadable size, like an empty file, leaves the string empty
    // and returns 0.
    const long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
        char* buffer = size <= INT_MAX - 4 ? AllocText(static_cast<int>(size)) : nullptr;
        const std::size_t got = buffer ? std::fread(buffer, 1, static_cast<std::size_t>(size), f) : 0;
        if (got < static_cast<std::size_t>(size)) {
            std::printf("\nERROR: While reading file.");
            // Keep what was actually read, in a buffer sized for it.
            Assign(buffer, static_cast<int>(got));
            std::free(buffer);
        } else {
            // Adopt takes over the buffer, whereas the short-read path copies and frees it.
            Adopt(buffer, static_cast<int>(size));
        }
    }
    std::fclose(f);
    return datasize;
}

int CString::operator>>(const char* path) const {
    if (!path) return 0;
    if (datasize < 1) {
        std::printf("\nError: String object is empty.");
        return 0;
    }
    // Mode "wb" truncates an existing file before writing.
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::printf("\nERROR: File '%s' could not be opened for saving.", path);
        return 0;
    }
    const bool written = std::fwrite(data, 1, static_cast<std::size_t>(datasize), f) == static_cast<std::size_t>(datasize);
    // Data still buffered is written by fclose, so its failure is a short write too.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) std::printf("\nERROR: While writing file.");
    // Success and failure both answer 0; failure shows only in the printed message.
    return 0;
}

} // namespace SDO
