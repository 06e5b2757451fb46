/*
 * Reads a folder's description file and removes browser entries. readFolderDescription reads the
 * file through the bounded reader, using the text size limit. Each refusal from the reader becomes
 * a one-sentence message that begins with the same "couldn't be opened" phrase. Text that was read
 * is checked with isValidUtf8 and returned only if it passes. removeBrowserEntry wraps
 * std::filesystem::remove_all and returns its error code without throwing.
 */
#include "ui/browsers/FolderDescription.h"

#include "platform/foundation/BoundedFile.h"

#include <filesystem>

bool isValidUtf8(const std::string& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned c = s[i];
        std::size_t length = 0;
        // The lead byte narrows the range allowed for the second byte. For example, after 0xE0 the
        // second byte must be at least 0xA0, so 0xE0 0x80 0x80 fails at the second-byte check.
        unsigned low = 0x80, high = 0xBF; // allowed range of the second byte
        if (c < 0x80) { ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c == 0xE0) { length = 3; low = 0xA0; }
        else if (c >= 0xE1 && c <= 0xEC) length = 3;
        else if (c == 0xED) { length = 3; high = 0x9F; }
        else if (c >= 0xEE && c <= 0xEF) length = 3;
        else if (c == 0xF0) { length = 4; low = 0x90; }
        else if (c >= 0xF1 && c <= 0xF3) length = 4;
        else if (c == 0xF4) { length = 4; high = 0x8F; }
        else return false;
        // A sequence cut short by the end of the text is rejected before any byte past the end is
        // read.
        if (i + length > n) return false;
        if (s[i + 1] < low || s[i + 1] > high) return false;
        for (std::size_t k = 2; k < length; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
        i += length;
    }
    return true;
}

FolderDescription readFolderDescription(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string cannotOpen = "The file \xE2\x80\x9C" + name + "\xE2\x80\x9D couldn\xE2\x80\x99t be opened";
    std::string bytes;
    std::error_code ec;
    switch (foundation::readBoundedFile(path, foundation::readlimit::TEXT, bytes)) {
    case foundation::FileReadStatus::ok: break;
    case foundation::FileReadStatus::missing: return {std::nullopt, {cannotOpen + " because there is no such file."}};
    case foundation::FileReadStatus::notRegularFile:
        // If the directory test itself fails, its error is ignored, and the reply falls back to
        // the plain message without a reason.
        if (std::filesystem::is_directory(path, ec)) return {std::nullopt, {cannotOpen + " because it is a folder."}};
        return {std::nullopt, {cannotOpen + "."}};
    case foundation::FileReadStatus::tooLarge:
        return {std::nullopt,
                {cannotOpen + " because it is larger than " + foundation::byteCountText(foundation::readlimit::TEXT) + "."}};
    case foundation::FileReadStatus::unreadable:
    case foundation::FileReadStatus::pseudoFile: // the browser's own paths never ask for this refusal
        return {std::nullopt, {cannotOpen + " because you don\xE2\x80\x99t have permission to view it."}};
    }
    // rfind with start position 0 only matches at the beginning, so the test is a "starts with"
    // check.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    if (!isValidUtf8(bytes))
        return {std::nullopt,
                {cannotOpen + " because the text encoding of its contents can\xE2\x80\x99t be determined."}};
    return {std::move(bytes), {}};
}

std::error_code removeBrowserEntry(const std::string& path) {
    std::error_code ec;
    // remove_all with an error_code does not throw. A path that is already gone removes nothing
    // and leaves ec clear.
    std::filesystem::remove_all(path, ec);
    return ec;
}
