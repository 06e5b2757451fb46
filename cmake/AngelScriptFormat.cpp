// Linked into the script library in place of the C library's vsnprintf (the
// library's link interface asks the linker to wrap it).
//
// The library formats its messages in asCString::Format, which hands one argument
// list to vsnprintf a second time once a message passes 1 KB. On this processor a
// va_list is passed by reference, so the first call has used the arguments up and
// the second reads past them: a script whose compiler message is that long (a long
// name, a call with many arguments, a long declaration) ended the host. Formatting
// from a copy leaves the caller's list as it was, so every call reads the same
// arguments and long messages come out whole.
//
// The library's first try formats into a 1,024-byte buffer but says it is 1,023
// long, and then takes any result shorter than 1,024 as whole: a message of exactly
// 1,023 characters came out without its last one. When a result fills the size it was
// given and the buffer is known (from the fortified call) to hold one byte more, it
// is formatted again into that byte, so the result the caller accepts is whole.

#include <cstdarg>
#include <cstddef>

extern "C" {

int __real___vsnprintf_chk(char* out, std::size_t size, int flag, std::size_t outSize, const char* format,
                           va_list args);
int __real_vsnprintf(char* out, std::size_t size, const char* format, va_list args);

int __wrap___vsnprintf_chk(char* out, std::size_t size, int flag, std::size_t outSize, const char* format,
                           va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int written = __real___vsnprintf_chk(out, size, flag, outSize, format, copy);
    va_end(copy);
    if (written < 0 || static_cast<std::size_t>(written) != size || outSize == static_cast<std::size_t>(-1) ||
        outSize <= size)
        return written;
    va_copy(copy, args);
    const int whole = __real___vsnprintf_chk(out, size + 1, flag, outSize, format, copy);
    va_end(copy);
    return whole;
}

int __wrap_vsnprintf(char* out, std::size_t size, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int written = __real_vsnprintf(out, size, format, copy);
    va_end(copy);
    return written;
}

} // extern "C"
