#include "ui/browsers/ScriptBrowserRow.h"

#include "support/File.h"

#include <QString>

namespace {
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
// Six blanks for each level below the listed folder.
std::string indentFor(const File& item) {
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
    if (name == "info.txt") return {"FolderInfoItem", "FOLDER INFO", "", {}, true};

    // The endings are bare letters: "ideas" is a script as much as "main.as" is.
    const std::string upper = upperCasedName(name);
    const auto fileRow = [&](const char* identifier, const char* kind, std::vector<int> buttons) {
        return ScriptBrowserRow{identifier, indent + kind + " ( " + name + " )", item.getCreationDateFormatted(),
                                std::move(buttons), false};
    };
    if (endsWith(upper, "AS")) return fileRow("ScriptItem", "Script File", {2, 3, 4});
    if (endsWith(upper, "ASM")) return fileRow("ModuleItem", "Module File", {2, 3, 4});
    if (endsWith(upper, "TXT") || endsWith(upper, "PDF")) return fileRow("DocumentItem", "Document File", {2, 3});
    if (endsWith(upper, "AUPRESET")) return fileRow("PresetItem", "Preset File", {2, 3});
    return {"Item", indent + "Unsupported File ( " + name + " )",
            "This file item does not support loading by this app extension.", {}, false};
}
