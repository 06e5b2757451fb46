#include "platform/foundation/Folders.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>

namespace foundation {

namespace {
std::mutex gMutex;
std::optional<URL> gOverride;
const void* gAnchor = nullptr;

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}
} // namespace

std::optional<URL> documentsDirectory() {
    if (auto xdg = env("XDG_DOCUMENTS_DIR")) return URL::fileURLWithPath(*xdg);
    if (auto home = env("HOME")) return URL::fileURLWithPath(*home).appendingPathComponent("Documents");
    return std::nullopt;
}

std::optional<URL> containerURLForSecurityApplicationGroupIdentifier(const std::string& group) {
    if (group.empty() || group.find('/') != std::string::npos || group == "." || group == "..") return std::nullopt;
    std::optional<URL> base;
    if (auto data = env("XDG_DATA_HOME"))
        base = URL::fileURLWithPath(*data);
    else if (auto home = env("HOME"))
        base = URL::fileURLWithPath(*home).appendingPathComponent(".local/share");
    if (!base) return std::nullopt;
    URL folder = base->appendingPathComponent(group);
    std::error_code ec;
    std::filesystem::create_directories(folder.path(), ec);
    if (ec || !std::filesystem::is_directory(folder.path(), ec)) return std::nullopt;
    return folder;
}

void setResourcesDirectoryOverride(std::optional<URL> folder) {
    std::lock_guard lock(gMutex);
    gOverride = std::move(folder);
}

void registerResourceAnchor(const void* addressInBinary) {
    std::lock_guard lock(gMutex);
    gAnchor = addressInBinary;
}

std::optional<URL> resourcesDirectory() {
    std::lock_guard lock(gMutex);
    if (gOverride) return gOverride;
    if (auto dir = env("MOQ_RESOURCES_DIR")) return URL::fileURLWithPath(*dir);
    std::error_code ec;
    if (gAnchor) {
        Dl_info info{};
        if (dladdr(gAnchor, &info) && info.dli_fname) {
            auto lib = std::filesystem::weakly_canonical(info.dli_fname, ec);
            if (!ec) return URL::fileURLWithPath((lib.parent_path() / "resources").string());
        }
    }
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return URL::fileURLWithPath((exe.parent_path() / "resources").string());
}

} // namespace foundation
