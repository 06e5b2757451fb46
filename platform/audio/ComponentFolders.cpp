/*
 * Builds the ordered list of folders to read manifests from. If the setting is present, the list
 * holds only its colon-separated entries, each checked by whyUnused. Otherwise it holds two
 * defaults: the folder derived from the running executable, then the XDG data folder, falling back
 * to HOME. Only absolute paths are kept, and each one is normalised lexically.
 */
#include "platform/audio/ComponentFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// A variable that is set but empty counts as unset, so both cases return null.
const char* setting(const char* name) {
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

void addAbsolute(std::vector<std::string>& folders, const std::filesystem::path& folder) {
    // Relative folders are dropped silently. lexically_normal folds "." and ".." without touching
    // the disk, so "/opt/app/bin/../lib" becomes "/opt/app/lib".
    if (folder.is_absolute()) folders.push_back(folder.lexically_normal().string());
}

// Why a folder the setting names is not used; empty when it is.
std::string whyUnused(const std::string& entry) {
    if (entry.empty()) return "it is empty";
    const std::filesystem::path folder(entry);
    if (!folder.is_absolute()) return "it is a relative folder, and only absolute ones are read";
    std::error_code ec;
    // Errors go into ec. A failed status has a type that exists() reports as false, so an
    // unreadable path is described as "no such folder".
    const auto status = std::filesystem::status(folder.lexically_normal(), ec); // as it is read
    if (!std::filesystem::exists(status)) return "no such folder";
    if (!std::filesystem::is_directory(status)) return "it is no folder";
    return {};
}

} // namespace

std::vector<std::string> audioComponentFolders(std::vector<std::string>* unusedEntries) {
    std::vector<std::string> folders;
    if (const char* path = setting(COMPONENT_PATH_SETTING)) {
        const std::string text = path;
        std::size_t start = 0;
        // The test uses `<=` so that a trailing empty entry is still visited: "a:" yields "a" and
        // "", and the empty one is reported as unused.
        while (start <= text.size()) {
            // find returns npos once no colon remains, and min clamps that to the text's end, so
            // the last entry runs to the end.
            const std::size_t end = std::min(text.find(':', start), text.size());
            const std::string entry = text.substr(start, end - start);
            if (const std::string why = whyUnused(entry); why.empty())
                addAbsolute(folders, entry);
            else if (unusedEntries)
                unusedEntries->push_back(std::string(COMPONENT_PATH_SETTING) + " entry '" + entry + "' is not used: " + why);
            start = end + 1;
        }
        // Once the setting is present the defaults are never added, even when every entry was
        // unused and the list comes back empty.
        return folders;
    }
    std::error_code ec;
    // On failure the program-tree folder is skipped, and only the data folder is tried.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) addAbsolute(folders, executable.parent_path() / ".." / "lib" / "moqplatform" / "components");
    const char* data = setting("XDG_DATA_HOME");
    if (data && std::filesystem::path(data).is_absolute()) // a relative one counts as unset
        addAbsolute(folders, std::filesystem::path(data) / "moqplatform" / "components");
    else if (const char* home = setting("HOME"))
        addAbsolute(folders, std::filesystem::path(home) / ".local" / "share" / "moqplatform" / "components");
    return folders;
}
