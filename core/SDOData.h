#pragma once
// CData: the byte buffer with a length at the bottom of the SDO data library.
//
// Memory rule shared by every SDO class: a buffer is allocated zero-filled with
// Padding(length) bytes (length + 1 rounded up to a multiple of 4), so it always
// holds the content, a NUL terminator and up to three more zero bytes. An object
// without content points at the library's null text "(null*)", which is never
// released. Renderings go into one shared scratch text that the next rendering
// of any object replaces.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace SDO {

// The 256 two-digit upper-case pairs "00" ... "FF"; a byte is rendered by the pair
// at its unsigned value.
struct HexTable {
    char pair[256][3];
    constexpr const char* operator[](int byte) const { return pair[byte & 0xFF]; }
};

constexpr HexTable MakeHexTable() {
    constexpr char digits[] = "0123456789ABCDEF";
    HexTable table{};
    for (int b = 0; b < 256; ++b) {
        table.pair[b][0] = digits[b >> 4];
        table.pair[b][1] = digits[b & 0x0F];
        table.pair[b][2] = 0;
    }
    return table;
}

inline constexpr HexTable hextable = MakeHexTable();

class CData {
public:
    CData();
    virtual ~CData();

    CData(const CData&) = delete;
    CData& operator=(const CData&) = delete;

    // Zero-filled block of count * size bytes; null when either is 0 or the
    // allocation fails. Released with free().
    static void* CAlloc(std::size_t count, std::size_t size);
    // Where CAlloc takes its memory: calloc, swapped only by tests that need a
    // failing allocation.
    using Allocator = void* (*)(std::size_t count, std::size_t size);
    static Allocator allocator;
    // Buffer size for a content of n bytes: 0 when n < 1 (or when it cannot be
    // represented), else n + 1 rounded up to a multiple of 4.
    static int Padding(int n);
    // Bytes before the terminator; 0 for a null text.
    static int StrLen(const char* text);

    // Releases the owned buffer (never the null text) and leaves no content.
    void Clear();

    virtual const char* ClassName() const;
    virtual int ClassCount() const;
    virtual int Length() const;
    virtual bool Empty() const;
    virtual int DataSize() const;
    virtual int ObjectSize() const;
    virtual const char* String() const;
    virtual const char* Hex2() const;
    virtual const char* ColorRGB() const;
    virtual const char* Hex3() const;
    virtual const char* Hex4() const;
    virtual const char* Hex5() const;
    virtual const char* XML(int indent) const;

    // Live CData objects, strings included.
    static std::atomic<int> count;
    // Scratch texts, one set per thread (strings are rendered on several threads at
    // once): `temp` for renderings, `wtemp` for the wide copy, `err` for nothing yet.
    // Released when the last CData object goes away, and when the thread ends.
    static thread_local char* temp;
    static thread_local wchar_t* wtemp;
    static thread_local char* err;

    // The text of an object without content.
    static char nulltext[8];

    // Texts returned where a rendering has nothing to render or cannot allocate.
    static const char* const OUT_OF_MEMORY;
    static const char* const XML_UNDEFINED;

protected:
    // Buffer for a content of `length` bytes (Padding rule); null when length < 1
    // or the allocation fails.
    static char* AllocText(int length);
    // Makes sure this thread's scratch texts are released when the thread ends.
    static void KeepScratchForThread();
    // Replaces the scratch text by a new zero-filled block of `bytes` bytes.
    static char* NewTemp(std::int64_t bytes);
    // Makes the XML element T open T body LF T close (T: `indent` tabs) the
    // scratch text; XML_UNDEFINED when it cannot be allocated.
    static const char* RenderXML(const char* open, const char* close, const char* body,
                                 int bodyLength, int indent);
    // Releases the current buffer and takes `buffer` holding `length` bytes;
    // a null buffer or a zero length leaves the object without content.
    void Adopt(char* buffer, int length);
    // Copies n bytes (none when n < 1, so `from` may then be null); answers the
    // position after them.
    static char* CopyBytes(char* to, const char* from, std::int64_t n);
    bool OwnsBuffer() const { return data != nulltext && data != nullptr; }
    // True when `text` points into this object's buffer (so changing the buffer
    // would pull the text away under the caller).
    bool Aliases(const char* text) const;

    const char* classname;
    char* data;
    std::int32_t datasize;

private:
    // Renders the content as `lead`, then `prefix` + pair for every byte with
    // `separator` between them.
    const char* RenderHex(const char* lead, const char* prefix, const char* separator,
                          const char* whenEmpty) const;
};

} // namespace SDO
