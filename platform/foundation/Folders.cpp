#include "platform/foundation/Folders.h"

#include <cstdlib>
#include <filesystem>

namespace foundation {

namespace {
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

} // namespace foundation
