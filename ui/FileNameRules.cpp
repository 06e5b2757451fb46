/*
 * Checks suffixes, picks a file name not yet used in a folder, and rejects typed names that would
 * leave their folder.
 */
#include "ui/FileNameRules.h"

#include "support/FileSystemQueries.h"

#include <cstdint>

namespace filenames {

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first, so the offset never underflows.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string freeName(const std::string& folder, const std::string& name, const std::string& extension,
                     const std::function<void()>& taken) {
    const auto isFree = [&](const std::string& candidate) {
        // Joins folder, candidate and extension as they are, with no separator added.
        return !fsquery::fileExists(folder + candidate + extension).exists;
    };
    if (isFree(name)) return name;
    if (taken) taken();
    // For example, if "Song" and "Song (1)" are taken, this returns "Song (2)" and calls `taken`
    // once.
    for (std::int64_t k = 1;; ++k) {
        std::string candidate = name + " (" + std::to_string(k) + ")";
        if (isFree(candidate)) return candidate;
    }
}

bool isSafeFileName(const std::string& name) {
    return name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace filenames
