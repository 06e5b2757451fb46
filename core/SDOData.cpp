/*
 * Implements CData's buffer rules and its hex and XML renderings. Content buffers come from CAlloc
 * through AllocText, sized by Padding. Clear and Adopt swap buffers but never free the null text.
 * Renderings are built into the calling thread's scratch text `temp` by NewTemp or RenderXML, and
 * each of these frees the previous scratch, so a text returned by one rendering dies at the next
 * one on the same thread. Scratch texts are freed by a thread-local releaser when a thread ends,
 * and also when the live-object count drops to zero.
 */
#include "core/SDOData.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace SDO {

// One count for every live CData, including every subclass object, since each construction runs
// this constructor.
std::atomic<int> CData::count{0};
namespace {
// Not a constant expression on purpose: the members then get a per-thread
// initialiser, which other files' accesses call, instead of a weak null reference
// that the undefined-behaviour checker of g++ 12 reports as a null load.
template <class T> T* noScratch() { return nullptr; }
} // namespace

thread_local char* CData::temp = noScratch<char>();
thread_local wchar_t* CData::wtemp = noScratch<wchar_t>();
thread_local char* CData::err = noScratch<char>();

namespace {
// Frees the ending thread's scratch texts.
struct ScratchRelease {
    ~ScratchRelease() {
        std::free(CData::temp);
        std::free(CData::wtemp);
        std::free(CData::err);
        CData::temp = nullptr;
        CData::wtemp = nullptr;
        CData::err = nullptr;
    }
};
thread_local ScratchRelease scratchRelease;
} // namespace

void CData::KeepScratchForThread() { (void)&scratchRelease; }
CData::Allocator CData::allocator = std::calloc;
char CData::nulltext[8] = "(null*)";
const char* const CData::OUT_OF_MEMORY = "(out of memory)";
const char* const CData::XML_UNDEFINED = "<CData>\n\tundefined</CData>";

// A new object has no content: data points at the shared null text with length 0.
CData::CData() : classname("CData"), data(nulltext), datasize(0) { ++count; }

CData::~CData() {
    Clear();
    // Because the scratch pointers are thread_local, only the scratch texts of the thread that
    // destroys the last object are freed here.
    if (--count <= 0) {
        std::free(temp);
        std::free(wtemp);
        std::free(err);
        temp = nullptr;
        wtemp = nullptr;
        err = nullptr;
    }
}

void* CData::CAlloc(std::size_t count, std::size_t size) {
    // Asking for zero bytes yields null rather than whatever the allocator does for a zero size.
    if (count == 0 || size == 0) return nullptr;
    return allocator(count, size);
}

int CData::Padding(int n) {
    // The upper bound keeps n + 4 from overflowing int.
    if (n < 1 || n > INT_MAX - 4) return 0;
    // Adds one byte for the terminator and rounds up to a multiple of 4; for example, n = 3 gives
    // 7 & ~3 = 4, and n = 4 gives 8.
    return (n + 1 + 3) & ~3;
}

int CData::StrLen(const char* text) {
    if (!text) return 0;
    std::size_t n = std::strlen(text);
    // Lengths beyond INT_MAX are clamped rather than wrapped.
    return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

void CData::Clear() {
    if (OwnsBuffer()) std::free(data);
    data = nulltext;
    datasize = 0;
}

char* CData::AllocText(int length) {
    int size = Padding(length);
    return size > 0 ? static_cast<char*>(CAlloc(static_cast<std::size_t>(size), 1)) : nullptr;
}

char* CData::NewTemp(std::int64_t bytes) {
    // The old scratch is always freed, so NewTemp(0) just drops it and answers null.
    KeepScratchForThread();
    std::free(temp);
    temp = nullptr;
    if (bytes < 1 || bytes > INT_MAX) return nullptr;
    temp = static_cast<char*>(CAlloc(static_cast<std::size_t>(bytes), 1));
    return temp;
}

void CData::Adopt(char* buffer, int length) {
    Clear();
    // A rejected buffer is still freed, so the caller hands over ownership in every case.
    if (!buffer || length < 1) {
        std::free(buffer);
        return;
    }
    data = buffer;
    datasize = length;
}

char* CData::CopyBytes(char* to, const char* from, std::int64_t n) {
    if (n < 1) return to;
    std::memcpy(to, from, static_cast<std::size_t>(n));
    return to + n;
}

bool CData::Aliases(const char* text) const {
    if (!text || !OwnsBuffer()) return false;
    auto p = reinterpret_cast<std::uintptr_t>(text);
    auto begin = reinterpret_cast<std::uintptr_t>(data);
    // The range covers the whole padded buffer, terminator and pad bytes included.
    return p >= begin && p < begin + static_cast<std::uintptr_t>(Padding(datasize));
}

const char* CData::ClassName() const { return classname; }
int CData::ClassCount() const { return count; }
int CData::Length() const { return datasize; }
bool CData::Empty() const { return datasize == 0; }
int CData::DataSize() const { return Padding(datasize); }
int CData::ObjectSize() const { return static_cast<int>(sizeof(CData)); }
const char* CData::String() const { return Hex5(); }

const char* CData::RenderHex(const char* lead, const char* prefix, const char* separator,
                             const char* whenEmpty) const {
    // An empty object drops the scratch text and answers the constant, which is never freed.
    if (datasize < 1) {
        NewTemp(0);
        return whenEmpty;
    }
    const std::int64_t leadLen = StrLen(lead), prefixLen = StrLen(prefix), sepLen = StrLen(separator);
    // Computed in 64 bits; for example, Hex5 of 3 bytes gives 0 + 3 * (2 + 2) + 2 * 1 = 14, the
    // length of "0x01 0x02 0x03".
    const std::int64_t length = leadLen + datasize * (prefixLen + 2) + (datasize - 1) * sepLen;
    if (length > INT_MAX - 4) {
        NewTemp(0);
        return OUT_OF_MEMORY;
    }
    // The padded, zero-filled block leaves a NUL after the last written byte.
    char* out = NewTemp(Padding(static_cast<int>(length)));
    if (!out) return OUT_OF_MEMORY;
    char* p = CopyBytes(out, lead, leadLen);
    for (int i = 0; i < datasize; ++i) {
        if (i > 0) p = CopyBytes(p, separator, sepLen);
        p = CopyBytes(p, prefix, prefixLen);
        // The cast to unsigned char keeps bytes above 0x7F from giving a negative index.
        p = CopyBytes(p, hextable[static_cast<unsigned char>(data[i])], 2);
    }
    return out;
}

const char* CData::Hex2() const { return RenderHex("", "", "", "00"); }
const char* CData::ColorRGB() const { return RenderHex("#", "", "", "#000000"); }
const char* CData::Hex3() const { return RenderHex("", "", " ", "00"); }
const char* CData::Hex4() const { return RenderHex("", "#", " ", "#00"); }
const char* CData::Hex5() const { return RenderHex("", "0x", " ", "0x00"); }

const char* CData::RenderXML(const char* open, const char* close, const char* body, int bodyLength,
                             int indent) {
    // A negative indent counts as no tabs.
    const std::int64_t tabs = indent > 0 ? indent : 0;
    const std::int64_t openLen = StrLen(open), closeLen = StrLen(close);
    // The three indents, open, body, one line feed and close; the extra byte allocated below stays
    // zero as the terminator.
    const std::int64_t length = tabs + openLen + tabs + bodyLength + 1 + tabs + closeLen;
    char* out = length < INT_MAX ? static_cast<char*>(CAlloc(static_cast<std::size_t>(length) + 1, 1)) : nullptr;
    if (out) {
        // `body` may be the current scratch text, so it is released only after the copy.
        char* p = out;
        auto putTabs = [&p, tabs] {
            std::memset(p, '\t', static_cast<std::size_t>(tabs));
            p += tabs;
        };
        putTabs();
        p = CopyBytes(p, open, openLen);
        putTabs();
        p = CopyBytes(p, body, bodyLength);
        p = CopyBytes(p, "\n", 1);
        putTabs();
        CopyBytes(p, close, closeLen);
    }
    // The old scratch is freed even when the allocation failed, so `temp` is then null.
    KeepScratchForThread();
    std::free(temp);
    temp = out;
    return out ? out : XML_UNDEFINED;
}

const char* CData::XML(int indent) const {
    if (datasize < 1) {
        NewTemp(0);
        return XML_UNDEFINED;
    }
    // The hex text lands in the scratch; RenderXML copies it before replacing the scratch.
    const char* hex = Hex5();
    // Compared by address: only the constant pointer marks a failed rendering.
    if (hex == OUT_OF_MEMORY) return XML_UNDEFINED;
    return RenderXML("<CData encoding='HEX5'>\n\t", "</CData>\n", hex, StrLen(hex), indent);
}

} // namespace SDO
