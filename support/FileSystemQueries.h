#pragma once
// The file-system questions the enumerator and the diagnostics ask about one
// path: existence and kind (following links), the four access tests, and the
// attributes of the item itself.

#include "support/File.h"

#include <optional>
#include <string>

namespace fsquery {

struct Existence {
    bool exists = false;
    bool isDirectory = false;
};
// Follows a symbolic link to its target: a dangling link does not exist.
Existence fileExists(const std::string& path);

bool isReadable(const std::string& path);
bool isWritable(const std::string& path);
bool isExecutable(const std::string& path);
// The item may be removed when its folder may be written and searched.
bool isDeletable(const std::string& path);

struct AttributeError {
    int code = 0;
    std::string path;
    std::string localizedDescription() const;
    // The full form: domain, code and details.
    std::string description() const;
};

// Attributes of the item at the path; a symbolic link is described itself
// unless `followLinks` is set.
std::optional<FileAttributes> attributesOfItem(const std::string& path, AttributeError* error = nullptr,
                                               bool followLinks = false);

} // namespace fsquery
