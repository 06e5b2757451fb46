/*
 * Locates the program's resources from its executable's path and resolves single file names inside
 * that folder.
 */
#include "container/ContainerBundle.h"

#include "platform/foundation/Bundle.h"

#include <filesystem>

namespace container {

ContainerBundle ContainerBundle::main() {
    // The program's own folder even where a setting points the platform's bundle elsewhere.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the bundle has no folder and every lookup gives none.
    if (ec) return ContainerBundle(std::nullopt);
    return ContainerBundle(foundation::Bundle::forProgram(exe).resourceURL());
}

std::optional<foundation::URL> ContainerBundle::URLForResource(const std::string& name,
                                                               const std::string& extension) const {
    // Rejecting slashes, "..", and empty names keeps the result one entry inside the folder; "."
    // passes here but fails the regular-file check.
    if (!resources_ || name.empty() || name.find('/') != std::string::npos || name == ".." ||
        extension.find('/') != std::string::npos)
        return std::nullopt;
    const auto url = resources_->appendingPathComponent(extension.empty() ? name : name + "." + extension);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(url.path(), ec)) return std::nullopt;
    return url;
}

} // namespace container
