#pragma once
// CString: the length-counted, always NUL-terminated string of the real-time core
// (script paths, print and command queue slots, pending file paths).
//
// An empty string has no buffer and reads as "(null*)"; a queue treats a string of
// length 0 as a free slot. Every change of length allocates a new zero-filled
// buffer by the Padding rule; a failed allocation leaves the string as it was
// (assignment and construction leave it empty) and reports nothing.
//
// Two-operand operators (+, *, -) answer either the left operand itself or the
// result string `tempstr` of the calling thread, which its next such operator overwrites;
// renderings (Hex*, XML, SubStr) answer the shared scratch text.

#include "core/SDOData.h"

namespace SDO {

class CStringList;

class CString : public CData {
public:
    CString();
    CString(const char* text);
    CString(const CString& other);
    ~CString() override;

protected:
    void init();

public:
    // Releases the buffer; for n > 0 allocates n zero bytes of content.
    void reassign(int n);
    // The buffer, or the null text "(null*)" when there is no content.
    const char* Data() const;

    const char* ClassName() const override;
    int ClassCount() const override;
    const char* String() const override;
    const char* XML(int indent) const override;

    // Assignment. The text overloads differ in their answer: the constant text
    // answers the new length, the others 0.
    virtual int operator=(const CString& other);
    virtual int operator=(char* text);
    virtual int operator=(const char* text);
    virtual int operator=(int n);
    virtual int operator=(double x);

    // Byte i, or the shared byte `nirvana` (reset to 0) when i is out of range.
    virtual char& operator[](int i);

    // strcmp of the two c_str() texts; a null text compares as an empty text.
    virtual bool operator==(const char* text) const;
    virtual bool operator==(const CString& other) const;
    virtual bool operator!=(const CString& other) const;
    virtual bool operator!=(const char* text) const;
    virtual bool operator<(const CString& other) const;
    virtual bool operator>(const CString& other) const;
    virtual bool operator<=(const CString& other) const;
    virtual bool operator>=(const CString& other) const;

    // Appending; all answer 0.
    virtual int operator+=(const CString& other);
    virtual int operator+=(const char* text);
    virtual int operator+=(char c);
    virtual int operator+=(int n);
    virtual int operator+=(double x);
    // Removes every occurrence of the text.
    virtual int operator-=(const char* text);
    // Drops the last n bytes.
    virtual int operator-=(int n);

    virtual CString& operator+(const CString& other);
    virtual CString& operator+(const char* text);
    virtual CString& operator+(int n);
    virtual CString& operator+(double x);
    virtual CString& operator*(int n);
    virtual CString& operator-(int n);
    virtual CString& operator-(const char* text);

    // Writes the text n times to standard output.
    virtual int operator>>(int n) const;
    // Loads a whole file as the content; answers the new length.
    virtual int operator<<(const char* path);
    // Saves the content as a whole file.
    virtual int operator>>(const char* path) const;

    virtual int At(int i) const;
    virtual int First() const;
    virtual int Last() const;
    virtual int Find(const char* text, int start) const;
    virtual bool Replace(const char* search, const char* replace, int start, bool all);
    virtual void Insert(int pos, const char* text);
    virtual const char* SubStr(int start, int count) const;
    virtual void Trim();
    virtual void TrimLeft();
    virtual void TrimRight();
    virtual int Split(const char* sep, CStringList* list, int max, int start) const;
    virtual void Uppercase();
    virtual void Lowercase();
    virtual void Revertcase();
    virtual int Integer() const;
    virtual int HexToInt() const;
    virtual float Float() const;
    virtual double Double() const;
    virtual bool ToBool() const;
    virtual const wchar_t* Unicode() const;
    virtual void Decode();
    virtual void Encode();
    virtual bool IsASCII() const;
    virtual bool IsKeyword() const;
    virtual const char* c_str() const;

    // Live strings.
    static std::atomic<int> count;
    // Result of the two-operand operators.
    static thread_local CString tempstr; // one per thread: operators run on several at once
    // What out-of-range indexing refers to.
    static char nirvana;

private:
    // Makes the content a copy of `length` bytes; empty when length < 1 or the
    // allocation fails.
    void Assign(const char* bytes, int length);
    // Appends `length` bytes; unchanged when nothing is appended or the
    // allocation fails.
    void Append(const char* bytes, int length);
    // Keeps the bytes [from, to); unchanged when the copy cannot be made.
    void Keep(int from, int to);
    // Fills tempstr with `left` followed by `right` (either may be tempstr itself).
    static CString& Concat(const char* left, int leftLength, const char* right, int rightLength);
    // Case mapping in place, byte by byte.
    template <typename Map>
    void MapBytes(Map map);
};

} // namespace SDO
