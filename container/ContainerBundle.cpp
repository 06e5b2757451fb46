#include "container/ContainerBundle.h"

#include <filesystem>

namespace container {

ContainerBundle ContainerBundle::main() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return ContainerBundle(std::nullopt);
    const auto beside = exe.parent_path() / "Resources";
    if (std::filesystem::is_directory(beside, ec)) return ContainerBundle(foundation::URL::fileURLWithPath(beside.string()));
    const auto installed = exe.parent_path().parent_path() / "share" / "MOQ_Ornitone" / "Resources";
    if (std::filesystem::is_directory(installed, ec))
        return ContainerBundle(foundation::URL::fileURLWithPath(installed.string()));
    return ContainerBundle(std::nullopt);
}

std::optional<foundation::URL> ContainerBundle::URLForResource(const std::string& name,
                                                               const std::string& extension) const {
    if (!resources_ || name.empty() || name.find('/') != std::string::npos || name == ".." ||
        extension.find('/') != std::string::npos)
        return std::nullopt;
    const auto url = resources_->appendingPathComponent(extension.empty() ? name : name + "." + extension);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(url.path(), ec)) return std::nullopt;
    return url;
}

} // namespace container
