#pragma once
// The table of which folder may include which (layers.txt beside this file) and
// the check of one include against it. Paths are relative to the source root.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moqtest::layering {

class LayerTable {
public:
    // Reads "folder: allowed ..." rows; throws std::runtime_error naming a bad line.
    static LayerTable parse(const std::string& text);

    // The layer a file belongs to: the longest row folder that contains it.
    std::optional<std::string> layerOf(const std::string& file) const;

    // Why `file` may not include `included` (a project header or, with `isQt`, a Qt
    // header); std::nullopt when the include is allowed.
    std::optional<std::string> violation(const std::string& file, const std::string& included, bool isQt) const;

private:
    std::map<std::string, std::vector<std::string>> allowed_;
    std::vector<std::string> qtFolders_;
};

// True when `path` lies in `folder` (folder itself or below it).
bool inFolder(const std::string& path, const std::string& folder);

} // namespace moqtest::layering
