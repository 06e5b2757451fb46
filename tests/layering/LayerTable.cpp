/*
 * Parses the layer table text into per-folder allow lists, plus a list of folders that may include
 * Qt, and checks one include against that table. violation first finds the including file's layer
 * with layerOf, which picks the longest matching row folder. A Qt include is then judged by the qt
 * row alone. A project include is judged by the layer's own folder or by its allow list.
 */
#include "tests/layering/LayerTable.h"

#include <sstream>
#include <stdexcept>

namespace moqtest::layering {

bool inFolder(const std::string& path, const std::string& folder) {
    // The character after the prefix must be '/'. So "core/x.h" is in "core", but "corex/y.h" and
    // "core" itself are not.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

LayerTable LayerTable::parse(const std::string& text) {
    LayerTable table;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Skipped lines still advance `number`, so error messages name the real line of the file.
        if (line.empty() || line[0] == '#') continue;
        auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            throw std::runtime_error("layers.txt:" + std::to_string(number) + ": expected 'folder: allowed ...'");
        std::string folder = line.substr(0, colon);
        std::istringstream words(line.substr(colon + 1));
        std::vector<std::string> list;
        for (std::string w; words >> w;) list.push_back(w);
        // The row named "qt" is kept apart from the layer rows. A repeated folder row replaces the
        // earlier one.
        if (folder == "qt")
            table.qtFolders_ = list;
        else
            table.allowed_[folder] = list;
    }
    return table;
}

std::optional<std::string> LayerTable::layerOf(const std::string& file) const {
    std::optional<std::string> best;
    for (const auto& [folder, list] : allowed_)
        if (inFolder(file, folder) && (!best || folder.size() > best->size())) best = folder;
    return best;
}

std::optional<std::string> LayerTable::violation(const std::string& file, const std::string& included,
                                                 bool isQt) const {
    auto layer = layerOf(file);
    if (!layer) return "is in no layer of the table";
    if (isQt) {
        for (const auto& folder : qtFolders_)
            if (*layer == folder || inFolder(*layer, folder)) return std::nullopt;
        return "includes Qt (<" + included + ">), which only platform/ui, ui/ and container/ may";
    }
    // at() finds the key because layerOf only returns keys of allowed_.
    const auto& list = allowed_.at(*layer);
    if (inFolder(included, *layer)) {
        // Its own folder, unless the header lies in a deeper layer of its own (platform/ui/web).
        auto target = layerOf(included);
        // If the header lies in a deeper layer of its own, the own-folder rule does not apply and
        // only the allow list can admit it.
        if (target == layer) return std::nullopt;
    }
    for (const auto& allowed : list)
        if (allowed == "*" || inFolder(included, allowed)) return std::nullopt;
    return "(layer " + *layer + ") may not include " + included;
}

} // namespace moqtest::layering
