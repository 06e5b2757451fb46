#pragma once
// Mac OS Roman, one character per byte, as UTF-8.

#include <cstdint>
#include <string>

namespace macroman {

// Unicode code point of a Mac OS Roman byte (bytes below 0x80 are themselves).
char32_t codePoint(std::uint8_t byte);
// Appends the UTF-8 form of the byte's character to `out`.
void appendUTF8(std::string& out, std::uint8_t byte);

} // namespace macroman
