/*
 * Turns raw file bytes into UTF-8 text and records which encoding they came in. decodeText first
 * looks for a byte-order mark: EF BB BF selects UTF-8, which isValidUtf8 must then accept, and FF
 * FE or FE FF select UTF-16, which utf16ToUtf8 converts. Bytes without a mark are kept as they are
 * when they pass isValidUtf8. Otherwise each byte is widened through appendUtf8 as a Latin-1 code
 * point, a path that cannot fail. readTextFile reads the file under a size limit and puts the
 * file's path in front of any decoding message.
 */
#include "platform/foundation/TextFile.h"

#include "platform/foundation/BoundedFile.h"

namespace foundation {
namespace {

// Encodes one code point in one to four bytes, chosen by its range. For example, U+00E9 gives C3
// A9: 0xC0 | (0xE9 >> 6), then 0x80 | (0xE9 & 0x3F). The callers here pass at most U+10FFFF, so no
// range check is made.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        std::size_t extra = 0;
        char32_t cp = 0, min = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
        else return false;
        // The lead byte needs all its continuation bytes before the end, so a sequence cut off at
        // the end of the text fails.
        if (i + extra >= n) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // The value is compared with the smallest one its length may carry, so C0 80, an overlong
        // zero, fails.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::optional<std::string> utf16ToUtf8(const std::string& bytes, std::size_t from, bool littleEndian) {
    // An odd count of bytes after the mark cannot form whole 16-bit units.
    if ((bytes.size() - from) % 2 != 0) return std::nullopt;
    auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return char16_t(littleEndian ? (a | (b << 8)) : ((a << 8) | b));
    };
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = from; i < bytes.size(); i += 2) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate needs a full unit after it. For example, D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = U+1F600.
            if (i + 3 >= bytes.size()) return std::nullopt;
            const char16_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
            i += 2;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return std::nullopt;
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}
} // namespace

std::optional<TextFileContents> decodeText(const std::string& bytes, std::string* error) {
    auto starts = [&](const char* mark, std::size_t n) { return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0; };
    if (starts("\xEF\xBB\xBF", 3)) {
        std::string text = bytes.substr(3);
        if (!isValidUtf8(text)) {
            setError(error, "The text is marked as UTF-8 but is not valid UTF-8.");
            return std::nullopt;
        }
        return TextFileContents{std::move(text), TextEncoding::utf8};
    }
    const bool le = starts("\xFF\xFE", 2), be = starts("\xFE\xFF", 2);
    if (le || be) {
        auto text = utf16ToUtf8(bytes, 2, le);
        if (!text) {
            setError(error, "The text is marked as UTF-16 but is not valid UTF-16.");
            return std::nullopt;
        }
        return TextFileContents{std::move(*text), le ? TextEncoding::utf16LittleEndian : TextEncoding::utf16BigEndian};
    }
    // Unmarked bytes that form valid UTF-8, pure ASCII included, are returned unchanged.
    if (isValidUtf8(bytes)) return TextFileContents{bytes, TextEncoding::utf8};
    std::string text;
    // Latin-1 bytes of 0x80 and above take two UTF-8 bytes each, so twice the input size is the
    // most that can be needed.
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) appendUtf8(text, static_cast<unsigned char>(c));
    return TextFileContents{std::move(text), TextEncoding::isoLatin1};
}

std::optional<TextFileContents> readTextFile(const URL& file, std::string* error, std::uint64_t limit) {
    const std::string& path = file.path();
    std::string bytes;
    if (readBoundedFile(path, limit, bytes, error) != FileReadStatus::ok) return std::nullopt;
    std::string why;
    // Decoding writes into a local string so that the path can be put in front of its message.
    auto contents = decodeText(bytes, &why);
    if (!contents) setError(error, "The file '" + path + "' could not be read: " + why);
    return contents;
}

} // namespace foundation
