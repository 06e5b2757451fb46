/*
 * Checks file items and the tree that holds them: running identifiers, path getters and indent,
 * fallback values when attributes are missing, parent lookup, the row list built from expanded
 * flags, pages and paths chosen by identifier, search, and the empty-root case. A small builder
 * attaches each new item the way a walk does, so filelist holds items in insertion order. Tests
 * that print through the tree capture standard output and compare it whole.
 */
#include "support/FileTree.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The inode becomes the NSFileSystemFileNumber attribute only when it is not negative, so the
// default -1 leaves the item without one.
std::shared_ptr<File> makeItem(bool folder, const std::string& subpath, std::int64_t inode = -1) {
    std::shared_ptr<File> item = folder ? std::make_shared<Folder>() : std::make_shared<File>();
    item->isDirectory = folder;
    item->rootpath = "/docs";
    item->setSubpath(subpath);
    if (inode >= 0) item->attributes[NSFileSystemFileNumber] = inode;
    return item;
}

// Attaches items the way a walk does: parent lookup first, then the item joins the record.
struct TreeBuilder {
    FileTree tree;
    TreeBuilder() {
        tree.root = std::make_shared<Folder>();
        tree.root->isDirectory = true;
        tree.root->rootpath = "/docs";
        tree.root->_expanded = true;
    }
    std::shared_ptr<File> add(bool folder, const std::string& subpath, std::int64_t inode = -1) {
        auto item = makeItem(folder, subpath, inode);
        tree.findParent(item);
        tree.filelist.push_back(item);
        return item;
    }
    // Rows are named by subpath, so the expected lists read as paths.
    std::vector<std::string> rows() const {
        std::vector<std::string> names;
        for (const auto& row : tree.filelist) names.push_back(row->subpath());
        return names;
    }
};

using Rows = std::vector<std::string>;

} // namespace

TEST(FileItems, RunningNumbersCountUpAcrossClasses) {
    File first;
    Folder second;
    File third;
    // Identifiers come from a counter shared by File and Folder, and each new item takes the next
    // value.
    EXPECT_EQ(second.getID(), first.getID() + 1);
    EXPECT_EQ(third.getID(), first.getID() + 2);
    EXPECT_EQ(third.getIDFormatted(), std::to_string(third.getID()));
}

TEST(FileItems, PathGettersAndDepth) {
    struct Case {
        std::string subpath, path, name, extension, parent;
        std::int64_t depth;
    };
    // Each case gives a subpath with its expected full path, name, extension, parent path and
    // indent. A leading dot gives a name without an extension. An empty subpath yields the root's
    // own name and a path ending in a slash.
    const Case cases[] = {
        {"Scripts/Sub/a.as", "/docs/Scripts/Sub/a.as", "a.as", "as", "Scripts/Sub", 2},
        {"README", "/docs/README", "README", "", "", 0},
        {".hidden", "/docs/.hidden", ".hidden", "", "", 0},
        {"", "/docs/", "docs", "", "", 0},
    };
    for (const auto& c : cases) {
        File item;
        item.rootpath = "/docs";
        // A deep subpath is set first to show that setSubpath replaces the earlier indent and
        // parent path instead of keeping them.
        item.setSubpath("x/y/z");
        item.setSubpath(c.subpath);
        EXPECT_EQ(item.getFilePath(), c.path) << c.subpath;
        EXPECT_EQ(item.getFileName(), c.name) << c.subpath;
        EXPECT_EQ(item.getFileExtension(), c.extension) << c.subpath;
        EXPECT_EQ(item.getParentPath(), c.parent) << c.subpath;
        // The indent counts the folders above the item: Scripts/Sub/a.as lies two levels down, so
        // its depth is 2.
        EXPECT_EQ(item._indent, c.depth) << c.subpath;
    }
}

TEST(FileItems, WithoutAttributesTheGettersFallBack) {
    auto item = makeItem(false, "a.as");
    // Taken before the calls because missing dates fall back to the current time, which must be at
    // or after this moment.
    const auto before = std::chrono::system_clock::now();
    EXPECT_EQ(item->getSystemFileNumber(), -1);
    EXPECT_EQ(item->getFileSize(), -1);
    EXPECT_EQ(item->getSystemFileNumberFormatted(), "(invalid attribute)");
    EXPECT_EQ(item->getFileSizeFormatted(), "(invalid attribute)");
    EXPECT_EQ(item->getCreationDateFormatted(), "(invalid attribute)");
    EXPECT_EQ(item->getModifiedDateFormatted(), "(invalid attribute)");
    EXPECT_GE(item->getCreationDate(), before);
    EXPECT_GE(item->getModificationDate(), before);
    // A value of the wrong kind reads as missing instead of failing.
    item->attributes[NSFileSize] = std::string("big");
    EXPECT_EQ(item->getFileSize(), -1);

    std::shared_ptr<File> found;
    moqtest::CaptureStdout out;
    // The placeholder text is used as the identifier, since an item without an inode formats its
    // number that way; the match prints the identifier and the file name.
    item->findFileWithUID("(invalid attribute)", found);
    EXPECT_EQ(found, item);
    EXPECT_EQ(out.finish(), "FileTree: The following file was found:  (invalid attribute) a.as\n");
}

TEST(FileItems, APlainFileNeverExpands) {
    auto item = makeItem(false, "a.as");
    // Only folders keep the expanded flag; a plain file ignores the request.
    item->setExpanded(true);
    EXPECT_FALSE(item->_expanded);
}

TEST(FileTree, RowsFollowTheExpandedFlags) {
    TreeBuilder b;
    auto folderA = b.add(true, "A");
    b.add(false, "A/a.as");
    b.add(false, "A/b.as");
    b.add(false, "c.as");
    // makeExpandedList rebuilds filelist from the root and lists the children of expanded folders
    // only, so A's children appear only after A is expanded.
    b.tree.makeExpandedList();
    EXPECT_EQ(b.rows(), (Rows{"A", "c.as"}));
    folderA->_expanded = true;
    b.tree.makeExpandedList();
    EXPECT_EQ(b.rows(), (Rows{"A", "A/a.as", "A/b.as", "c.as"}));
    // A top-level item has an empty parent path, which resolves to the root.
    EXPECT_EQ(folderA->parent.lock(), b.tree.root);
}

TEST(FileTree, ParentLookupFallsBackToRootAndPrefersTheLatestFolder) {
    TreeBuilder b;
    // No folder named Missing exists, so this file falls back to the root. With two folders named
    // S, the child goes to the later one and the earlier stays empty.
    auto orphan = b.add(false, "Missing/x.as");
    auto older = b.add(true, "S");
    auto newer = b.add(true, "S");
    auto child = b.add(false, "S/y.as");
    EXPECT_EQ(orphan->parent.lock(), b.tree.root);
    EXPECT_EQ(child->parent.lock(), newer);
    EXPECT_TRUE(std::static_pointer_cast<Folder>(older)->children.empty());
}

TEST(FileTree, SetExpandedMarksFoldersOnlyAndWaitsForTheNextRowList) {
    TreeBuilder b;
    auto a = b.add(true, "A");
    auto sub = b.add(true, "A/Sub");
    auto file = b.add(false, "A/Sub/f.as");
    b.tree.makeExpandedList();
    // setExpanded marks folders but leaves filelist unchanged until makeExpandedList runs again.
    b.tree.setExpanded(true);
    EXPECT_TRUE(a->_expanded);
    EXPECT_TRUE(sub->_expanded);
    EXPECT_FALSE(file->_expanded);
    EXPECT_EQ(b.rows(), (Rows{"A"}));
    b.tree.makeExpandedList();
    EXPECT_EQ(b.rows(), (Rows{"A", "A/Sub", "A/Sub/f.as"}));
}

TEST(FileTree, PagesAndPathsByIdentifier) {
    TreeBuilder b;
    b.add(true, "A", 10);
    b.add(true, "A/Sub", 11);
    b.add(false, "A/Sub/f.as", 12);
    b.add(true, "A/Sub/Deep", 13);
    b.add(false, "c.as", 14);
    // All folders are expanded first, so each page depends only on the chosen identifier.
    b.tree.setExpanded(true);

    {
        moqtest::CaptureStdout out;
        // The root page lists only the root's direct children.
        b.tree.makeExpandedPage(FileTree::rootContainerIdentifier);
        EXPECT_EQ(out.finish(), "FileTree: Root node was expanded.\n");
        EXPECT_EQ(b.rows(), (Rows{"A", "c.as"}));
    }
    {
        moqtest::CaptureStdout out;
        // A folder's page holds the folder itself, followed by its direct children.
        b.tree.makeExpandedPage("11");
        EXPECT_EQ(out.finish(), "FileTree: The following folder was found:  11 Sub\n");
        EXPECT_EQ(b.rows(), (Rows{"A/Sub", "A/Sub/f.as", "A/Sub/Deep"}));
    }
    {
        moqtest::CaptureStdout out;
        // A file identifier is found but cannot be expanded, so filelist is emptied and a warning
        // follows the found line.
        b.tree.makeExpandedPage("12");
        EXPECT_EQ(out.finish(), "FileTree: The following file was found:  12 f.as\n"
                                "Warning: The file cannot become expanded.\n");
        EXPECT_TRUE(b.tree.filelist.empty());
    }
    {
        moqtest::CaptureStdout out;
        // An unknown identifier empties filelist and prints only the warning.
        b.tree.makeExpandedPage("999");
        EXPECT_EQ(out.finish(), "Warning: The file was not found.\n");
        EXPECT_TRUE(b.tree.filelist.empty());
    }
    {
        moqtest::CaptureStdout out;
        // makeExpandedPath gives the same rows as the page for that folder; the full list comes
        // back after makeExpandedList.
        b.tree.makeExpandedPath("11");
        out.finish();
        EXPECT_EQ(b.rows(), (Rows{"A/Sub", "A/Sub/f.as", "A/Sub/Deep"}));
        b.tree.makeExpandedList();
        EXPECT_EQ(b.rows(), (Rows{"A", "A/Sub", "A/Sub/f.as", "A/Sub/Deep", "c.as"}));
    }
    {
        moqtest::CaptureStdout out;
        // The working-set identifier is treated like the root and lists the root's direct
        // children.
        b.tree.makeExpandedPath(FileTree::workingSetContainerIdentifier);
        EXPECT_EQ(out.finish(),
                  "FileTree: (NSFileProviderWorkingSetContainerItemIdentifier) Root node was expanded.\n");
        EXPECT_EQ(b.rows(), (Rows{"A", "c.as"}));
    }
}

TEST(FileTree, SearchReachesCollapsedFoldersAndNamesTheRoot) {
    TreeBuilder b;
    b.add(true, "A", 10);
    auto deep = b.add(false, "A/x.as", 20);
    moqtest::CaptureStdout out;
    // The search reaches items under the collapsed folder A, and the root identifier returns the
    // root itself.
    EXPECT_EQ(b.tree.findFileWithUID("20"), deep);
    EXPECT_EQ(b.tree.findFileWithUID(FileTree::rootContainerIdentifier), b.tree.root);
    EXPECT_EQ(out.finish(), "FileTree: The following file was found:  20 x.as\n"
                            "FileTree: The file (root) was found :  NSFileProviderRootContainerItemIdentifier\n");
}

TEST(FileTree, WithoutRootEverythingIsEmpty) {
    // With no root set, each call does nothing: no output, no XML, no match and no rows.
    FileTree tree;
    moqtest::CaptureStdout out;
    tree.makeExpandedList();
    tree.setExpanded(true);
    tree.makeExpandedPage(FileTree::rootContainerIdentifier);
    tree.dumpoutRoot();
    EXPECT_EQ(tree.xml(), "");
    EXPECT_EQ(tree.findFileWithUID("1"), nullptr);
    EXPECT_EQ(out.finish(), "");
    EXPECT_TRUE(tree.filelist.empty());
}
