#pragma once
// Reading a whole text file whose encoding is not known beforehand, as an editor
// opens a file a user made anywhere. Any thread.
//
// A UTF-8 or UTF-16 byte-order mark decides the encoding (the mark is not part of
// the text); without one the bytes are UTF-8 when they are valid UTF-8, else
// ISO-8859-1, which every byte sequence is. The text comes back in UTF-8.

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <optional>
#include <string>

namespace foundation {

enum class TextEncoding { utf8, utf16LittleEndian, utf16BigEndian, isoLatin1 };

struct TextFileContents {
    std::string text; // UTF-8
    TextEncoding encoding = TextEncoding::utf8;
};

// None when the file cannot be read (missing, not a regular file, larger than
// `limit` bytes, no permission, a broken UTF-16 text); `error` then receives a
// description a person can read. The texts opened here are scripts.
std::optional<TextFileContents> readTextFile(const URL& file, std::string* error = nullptr,
                                             std::uint64_t limit = readlimit::TEXT);

// The decoding alone, for bytes already read.
std::optional<TextFileContents> decodeText(const std::string& bytes, std::string* error = nullptr);

} // namespace foundation
