// What each kind of item shows in the script browser: prototype, texts and tagged buttons.

#include "support/Folder.h"
#include "ui/browsers/ScriptBrowserRow.h"

#include <gtest/gtest.h>

namespace {
// One expected row per item; all subpaths here are top level, so captions carry no indent.
struct Case {
    const char* subpath;
    bool folder;
    const char* identifier;
    const char* caption;        // without the indent
    // Expected buttonPositions, in order.
    std::vector<int> buttons;
};

// Builds a Folder or a plain File under the root "/docs" with isDirectory matching, then gives it
// its subpath.
std::shared_ptr<File> makeItem(const std::string& subpath, bool folder) {
    std::shared_ptr<File> item = folder ? std::make_shared<Folder>() : std::make_shared<File>();
    item->rootpath = "/docs";
    item->isDirectory = folder;
    item->setSubpath(subpath);
    return item;
}
} // namespace

// A folder is a FolderItem whatever its name, even "x.as" or "info.txt". The extension check
// ignores case ("Chords.AsM" is a module). A name without an extension counts as a script. Scripts
// and modules get buttons 2, 3 and 4, documents and presets 2 and 3, and unsupported files none.
TEST(ScriptBrowserRow, KindCaptionAndButtonsFollowTheNameAndKind) {
    const std::string unsupported = "This file item does not support loading by this app extension.";
    const std::vector<Case> cases{
        {"x.as", true, "FolderItem", "x.as", {}},
        {"info.txt", true, "FolderItem", "info.txt", {}},
        {"Info.txt", false, "DocumentItem", "Document File ( Info.txt )", {2, 3}},
        {"main.as", false, "ScriptItem", "Script File ( main.as )", {2, 3, 4}},
        {"ideas", false, "ScriptItem", "Script File ( ideas )", {2, 3, 4}},
        {"Canvas", false, "ScriptItem", "Script File ( Canvas )", {2, 3, 4}},
        {"Chords.AsM", false, "ModuleItem", "Module File ( Chords.AsM )", {2, 3, 4}},
        {"notes.txt", false, "DocumentItem", "Document File ( notes.txt )", {2, 3}},
        {"manual.pdf", false, "DocumentItem", "Document File ( manual.pdf )", {2, 3}},
        {"Bright.aupreset", false, "PresetItem", "Preset File ( Bright.aupreset )", {2, 3}},
        {"Song.fullstate", false, "Item", "Unsupported File ( Song.fullstate )", {}},
        {"README.md", false, "Item", "Unsupported File ( README.md )", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subpath);
        const auto item = makeItem(c.subpath, c.folder);
        const ScriptBrowserRow row = scriptBrowserRow(*item);
        EXPECT_EQ(row.reuseIdentifier, c.identifier);
        EXPECT_EQ(row.caption, c.caption);
        EXPECT_EQ(row.buttonPositions, c.buttons);
        // Without attributes the date text is the invalid-attribute text.
        EXPECT_EQ(row.detail, row.reuseIdentifier == "Item" ? unsupported : item->getCreationDateFormatted());
    }
}

TEST(ScriptBrowserRow, IndentIsSixBlanksPerLevelExceptForTheFolderInfo) {
    const struct {
        const char* subpath;
        std::string caption;
    } cases[] = {
        {"top.as", "Script File ( top.as )"},
        {"a/Chords.asm", std::string(6, ' ') + "Module File ( Chords.asm )"},
        {"a/b/deep.pdf", std::string(12, ' ') + "Document File ( deep.pdf )"},
        {"a/b", std::string(6, ' ') + "b"},
        {"a/b/info.txt", "FOLDER INFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subpath);
        // Only "a/b" is built as a folder; every other subpath is a file.
        const bool folder = std::string(c.subpath) == "a/b";
        const ScriptBrowserRow row = scriptBrowserRow(*makeItem(c.subpath, folder));
        EXPECT_EQ(row.caption, c.caption);
    }
    // At one level down, info.txt is the folder-info row: it shows the folder's description and
    // has no buttons.
    const ScriptBrowserRow info = scriptBrowserRow(*makeItem("a/info.txt", false));
    EXPECT_EQ(info.reuseIdentifier, "FolderInfoItem");
    EXPECT_TRUE(info.showsFolderDescription);
    EXPECT_TRUE(info.buttonPositions.empty());
}
