/*
 * Decides how each shared file-tree item appears in the script browser. scriptBrowserRow returns
 * the prototype identifier, caption, detail, the content-view positions of the row's buttons, and
 * whether the row shows a folder description. The checks run in order: folder first, then the
 * exact name "info.txt", then the name endings. browserRowItem bounds-checks indexes into the
 * shared visible list.
 */
#include "ui/browsers/ScriptBrowserRow.h"

#include "support/File.h"
#include "support/FileEnumerator.h"

#include <QString>

namespace {
// Six blanks for each level below the listed folder.
std::string indentFor(const File& item) {
    // For example, _indent 2 gives 12 blanks, and a negative indent gives none.
    return std::string(static_cast<std::size_t>(item._indent > 0 ? item._indent : 0) * 6, ' ');
}
} // namespace

std::string upperCasedName(const std::string& name) {
    return QString::fromStdString(name).toUpper().toStdString();
}

ScriptBrowserRow scriptBrowserRow(const File& item) {
    const std::string name = item.getFileName();
    const std::string indent = indentFor(item);
    if (item.isDirectory) return {"FolderItem", indent + name, item.getCreationDateFormatted(), {}, false};
    // The exact, case-sensitive name is tested before the endings, so "info.txt" never becomes a
    // document row. "INFO.TXT" would.
    if (name == "info.txt") return {"FolderInfoItem", "FOLDER INFO", "", {}, true};

    // The endings are bare letters: "ideas" is a script as much as "main.as" is.
    const std::string upper = upperCasedName(name);
    const auto fileRow = [&](const char* identifier, const char* kind, std::vector<int> buttons) {
        return ScriptBrowserRow{identifier, indent + kind + " ( " + name + " )", item.getCreationDateFormatted(),
                                std::move(buttons), false};
    };
    // The button positions start at 2 because the prototypes put the caption and the detail at
    // positions 0 and 1.
    if (upper.ends_with("AS")) return fileRow("ScriptItem", "Script File", {2, 3, 4});
    // "X.ASM" does not end with "AS", so the check above does not catch modules.
    if (upper.ends_with("ASM")) return fileRow("ModuleItem", "Module File", {2, 3, 4});
    if (upper.ends_with("TXT") || upper.ends_with("PDF")) return fileRow("DocumentItem", "Document File", {2, 3});
    if (upper.ends_with("AUPRESET")) return fileRow("PresetItem", "Preset File", {2, 3});
    return {"Item", indent + "Unsupported File ( " + name + " )",
            "This file item does not support loading by this app extension.", {}, false};
}

std::vector<std::shared_ptr<File>>& browserRows() { return FileEnumerator::shared().fileTree.filelist; }

std::shared_ptr<File> browserRowItem(std::int64_t index) {
    const auto& list = browserRows();
    // Out-of-range indexes, such as a button tag from a list that has since shrunk, return null
    // instead of reading past the list.
    if (index < 0 || index >= std::int64_t(list.size())) return nullptr;
    return list[std::size_t(index)];
}
