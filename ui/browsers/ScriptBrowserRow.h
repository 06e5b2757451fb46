#pragma once
// What one row of the script browser shows for a file-tree item: the prototype
// it is drawn from, its two texts and which cell buttons carry the row index.
// A pure function of the item; main thread only (it reads the item's fields).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class File;

struct ScriptBrowserRow {
    std::string reuseIdentifier;
    std::string caption;
    // Empty for "FolderInfoItem": that row shows the description file's text instead.
    std::string detail;
    // Content-view positions (2 to 4) of the buttons whose tag is the row index.
    std::vector<int> buttonPositions;
    bool showsFolderDescription = false;
};

// The reuse identifiers of the seven prototype cells.
inline const std::vector<std::string>& scriptBrowserReuseIdentifiers() {
    static const std::vector<std::string> ids{"FolderItem", "FolderInfoItem", "ScriptItem", "ModuleItem",
                                              "DocumentItem", "PresetItem", "Item"};
    return ids;
}

ScriptBrowserRow scriptBrowserRow(const File& item);

// The file tree's items, one a row, as both browsers list them; the item of row `index`,
// none outside the list.
std::vector<std::shared_ptr<File>>& browserRows();
std::shared_ptr<File> browserRowItem(std::int64_t index);

// The name upper-cased as the platform upper-cases text (Unicode, not only ASCII).
std::string upperCasedName(const std::string& name);
