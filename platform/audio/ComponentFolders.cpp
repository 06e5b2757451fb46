#include "platform/audio/ComponentFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

const char* setting(const char* name) {
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

void addAbsolute(std::vector<std::string>& folders, const std::filesystem::path& folder) {
    if (folder.is_absolute()) folders.push_back(folder.lexically_normal().string());
}

} // namespace

std::vector<std::string> audioComponentFolders() {
    std::vector<std::string> folders;
    if (const char* path = setting(COMPONENT_PATH_SETTING)) {
        const std::string text = path;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find(':', start), text.size());
            if (end > start) addAbsolute(folders, text.substr(start, end - start));
            start = end + 1;
        }
        return folders;
    }
    std::error_code ec;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) addAbsolute(folders, executable.parent_path() / ".." / "lib" / "moqplatform" / "components");
    const char* data = setting("XDG_DATA_HOME");
    if (data && std::filesystem::path(data).is_absolute()) // a relative one counts as unset
        addAbsolute(folders, std::filesystem::path(data) / "moqplatform" / "components");
    else if (const char* home = setting("HOME"))
        addAbsolute(folders, std::filesystem::path(home) / ".local" / "share" / "moqplatform" / "components");
    return folders;
}
