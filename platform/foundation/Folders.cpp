/*
 * Derives user folders from environment variables; environmentValue treats an empty variable the
 * same as an unset one, so "HOME=" falls through.
 */
#include "platform/foundation/Folders.h"

#include <cstdlib>
#include <filesystem>

namespace foundation {

std::optional<std::string> environmentValue(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

std::optional<URL> documentsDirectory() {
    if (auto xdg = environmentValue("XDG_DOCUMENTS_DIR")) return URL::fileURLWithPath(*xdg);
    if (auto home = environmentValue("HOME")) return URL::fileURLWithPath(*home).appendingPathComponent("Documents");
    return std::nullopt;
}

std::optional<URL> containerURLForSecurityApplicationGroupIdentifier(const std::string& group) {
    // The group must be a single path component, so the folder stays directly under the data
    // folder.
    if (group.empty() || group.find('/') != std::string::npos || group == "." || group == "..") return std::nullopt;
    std::optional<URL> base;
    if (auto data = environmentValue("XDG_DATA_HOME"))
        base = URL::fileURLWithPath(*data);
    else if (auto home = environmentValue("HOME"))
        base = URL::fileURLWithPath(*home).appendingPathComponent(".local/share");
    if (!base) return std::nullopt;
    URL folder = base->appendingPathComponent(group);
    std::error_code ec;
    // Calling this on a folder that already exists is not an error.
    std::filesystem::create_directories(folder.path(), ec);
    // The is_directory check also refuses a path that exists but is not a folder.
    if (ec || !std::filesystem::is_directory(folder.path(), ec)) return std::nullopt;
    return folder;
}

} // namespace foundation
