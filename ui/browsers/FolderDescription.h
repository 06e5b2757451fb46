#pragma once
// What the browser tables do with a folder's files: read its description file
// ("info.txt") as UTF-8 text, and remove an entry. Any thread.

#include <optional>
#include <string>
#include <system_error>

struct FolderDescriptionError {
    std::string localizedDescription;
};

struct FolderDescription {
    std::optional<std::string> text; // the whole file, a leading byte-order mark dropped
    FolderDescriptionError error;    // why there is no text
};

// Strict: a file that is not valid UTF-8 gives no text, as one that cannot be read.
FolderDescription readFolderDescription(const std::string& path);

// Removes a browser row's entry: a folder with everything in it, a symbolic link
// itself (never what it points to).
std::error_code removeBrowserEntry(const std::string& path);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const std::string& bytes);
