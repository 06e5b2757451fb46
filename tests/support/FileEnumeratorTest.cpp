/*
 * Tests FileEnumerator::enumerate, which walks a folder into a tree of File and Folder nodes held
 * in fileTree and deletes junk entries as it goes. It also tests the row list fileTree builds from
 * expanded folders. The fixture fills a temporary Documents folder with nested folders, hidden
 * files, junk, names that merely contain junk names, and two symbolic links. walk runs enumerate
 * there and returns every node below the root, keyed by subpath. Other tests cover expanding and
 * collapsing rows, a second walk that replaces the tree, paths that are not folders, an empty
 * folder, and the delegate's answers.
 */
#include "support/FileEnumerator.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The closing line of every walk, even over an empty folder; a walk that meets no problems prints
// nothing else.
const std::string kEndOfWalk = "WARNUNG:  Unbekannter Typ des Dateiobjektes oder <nil>.\n";

// A Documents folder with nested folders, links, hidden files and junk entries.
class EnumeratorFixture : public ::testing::Test {
protected:
    moqtest::TempDir home;
    moqtest::ScopedEnv homeEnv{"HOME", home.str()};
    std::string docs = home.str() + "/Documents";

    void SetUp() override {
        home.write("Documents/top.as", "print");
        home.write("Documents/.hidden", "h");
        // Names that only contain a junk name, such as this one and Archive__MACOSX_notes, must
        // survive the walk. Only the exact .DS_Store and __MACOSX entries are removed.
        home.write("Documents/notes.DS_Store.txt", "keep me");
        home.write("Documents/.DS_Store", "junk");
        home.write("Documents/Scripts/a.as", "aaaa");
        home.write("Documents/Scripts/Sub/b.as", "bb");
        home.write("Documents/Scripts/Sub/.DS_Store", "junk");
        home.write("Documents/__MACOSX/Scripts/._a.as", "junk");
        home.write("Documents/Archive__MACOSX_notes/kept.txt", "kept");
        // One link points to a folder and one points to nothing, to show how links are described
        // rather than followed.
        fs::create_directory_symlink(docs + "/Scripts", docs + "/LinkToScripts");
        fs::create_symlink(docs + "/nowhere", docs + "/Dangling");
    }

    // subpath -> node, for every node below the root.
    static void collect(const std::shared_ptr<File>& node, std::map<std::string, std::shared_ptr<File>>& out) {
        // Keying by subpath lets the sorted map give a stable order for comparison, and recursion
        // adds every folder's children after it.
        out[node->subpath()] = node;
        if (auto folder = std::dynamic_pointer_cast<Folder>(node))
            for (auto& child : folder->children) collect(child, out);
    }

    std::map<std::string, std::shared_ptr<File>> walk(FileEnumerator& e, std::string* printed = nullptr) {
        moqtest::CaptureStdout out;
        e.enumerate(docs);
        std::string text = out.finish();
        if (printed) *printed = text;
        std::map<std::string, std::shared_ptr<File>> nodes;
        // Without a root there is nothing to collect, so the map stays empty.
        if (e.fileTree.root)
            for (auto& child : e.fileTree.root->children) collect(child, nodes);
        return nodes;
    }
};

} // namespace

TEST_F(EnumeratorFixture, WalkBuildsTheTreeAndRemovesOnlyJunkEntries) {
    FileEnumerator e;
    const auto cwd = fs::current_path();
    std::string printed;
    auto nodes = walk(e, &printed);

    // A clean walk prints only the end-of-walk line.
    EXPECT_EQ(printed, kEndOfWalk);
    // enumerate may change the working directory while walking, but it must be restored afterward.
    EXPECT_EQ(fs::current_path(), cwd);
    // basePath holds the resolved path, while rootpath keeps docs exactly as it was given.
    EXPECT_EQ(e.fileTree.basePath, fs::canonical(docs).string());
    // The walk builds the tree but no rows; makeExpandedList fills the rows.
    EXPECT_TRUE(e.fileTree.filelist.empty());

    std::vector<std::string> subpaths;
    for (auto& [subpath, node] : nodes) subpaths.push_back(subpath);
    // The map sorts bytewise, so . and capital letters come before lowercase, and Scripts/Sub/b.as
    // comes before Scripts/a.as. The deleted junk entries are absent.
    EXPECT_EQ(subpaths, (std::vector<std::string>{".hidden", "Archive__MACOSX_notes", "Archive__MACOSX_notes/kept.txt",
                                                  "Dangling", "LinkToScripts", "Scripts", "Scripts/Sub",
                                                  "Scripts/Sub/b.as", "Scripts/a.as", "notes.DS_Store.txt",
                                                  "top.as"}));
    EXPECT_FALSE(fs::exists(docs + "/.DS_Store"));
    EXPECT_FALSE(fs::exists(docs + "/Scripts/Sub/.DS_Store"));
    EXPECT_FALSE(fs::exists(docs + "/__MACOSX"));
    EXPECT_TRUE(fs::exists(docs + "/notes.DS_Store.txt"));
    EXPECT_TRUE(fs::exists(docs + "/Archive__MACOSX_notes/kept.txt"));

    auto root = e.fileTree.root;
    ASSERT_TRUE(root);
    // The root starts out expanded, so its children form the first rows.
    EXPECT_TRUE(root->_expanded);
    EXPECT_TRUE(root->isDirectory);
    EXPECT_EQ(root->rootpath, docs);
    EXPECT_EQ(root->subpath(), "");
    struct stat rootStat {};
    ASSERT_EQ(::stat(docs.c_str(), &rootStat), 0);
    // uid holds the inode number; the root's value is compared with stat of its path.
    EXPECT_EQ(root->uid, static_cast<std::int64_t>(rootStat.st_ino));

    const auto& b = nodes.at("Scripts/Sub/b.as");
    // Top-level entries have indent 0, so b.as, two folders down, has indent 2.
    EXPECT_EQ(b->_indent, 2);
    EXPECT_EQ(b->rootpath, docs);
    EXPECT_EQ(b->parent.lock(), nodes.at("Scripts/Sub"));
    EXPECT_EQ(nodes.at("Scripts")->parent.lock(), root);
    EXPECT_TRUE(b->exists);
    EXPECT_TRUE(b->isReadeble);
    EXPECT_TRUE(b->isWritable);
    EXPECT_FALSE(b->isExecutable);
    EXPECT_TRUE(b->isDeleteble);
    // The content "bb" is two bytes.
    EXPECT_EQ(b->getFileSize(), 2);
    struct stat st {};
    // lstat describes the entry itself rather than a link target; for a regular file, stat and
    // lstat agree.
    ASSERT_EQ(::lstat((docs + "/Scripts/Sub/b.as").c_str(), &st), 0);
    EXPECT_EQ(b->uid, static_cast<std::int64_t>(st.st_ino));
    // The formatted number is the inode written in decimal.
    EXPECT_EQ(b->getSystemFileNumberFormatted(), std::to_string(st.st_ino));

    // A link to a folder is a folder without contents; a dangling link is a missing file.
    auto link = std::dynamic_pointer_cast<Folder>(nodes.at("LinkToScripts"));
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->children.empty());
    EXPECT_FALSE(std::dynamic_pointer_cast<Folder>(nodes.at("Dangling")));
    EXPECT_FALSE(nodes.at("Dangling")->exists);
    EXPECT_NE(nodes.at("Dangling")->uid, -1); // the link itself is described
}

TEST_F(EnumeratorFixture, RowListsAfterExpandAndCollapse) {
    FileEnumerator e;
    auto nodes = walk(e);
    auto names = [&] {
        std::vector<std::string> out;
        for (auto& row : e.fileTree.filelist) out.push_back(row->subpath());
        std::sort(out.begin(), out.end());
        return out;
    };
    // Only the root is expanded, so the rows are its seven children.
    e.fileTree.makeExpandedList();
    EXPECT_EQ(names(), (std::vector<std::string>{".hidden", "Archive__MACOSX_notes", "Dangling", "LinkToScripts",
                                                 "Scripts", "notes.DS_Store.txt", "top.as"}));
    // Expanding Scripts adds its two children, Sub and a.as, which makes nine rows.
    nodes.at("Scripts")->_expanded = true;
    e.fileTree.makeExpandedList();
    EXPECT_EQ(e.fileTree.filelist.size(), 9u);
    // A folder's rows follow it directly.
    auto& rows = e.fileTree.filelist;
    auto at = std::find(rows.begin(), rows.end(), nodes.at("Scripts")) - rows.begin();
    ASSERT_LT(at + 2, static_cast<long>(rows.size()));
    EXPECT_EQ(rows[at + 1]->parent.lock(), nodes.at("Scripts"));
    EXPECT_EQ(rows[at + 2]->parent.lock(), nodes.at("Scripts"));

    // Expanding everything lists all eleven nodes; LinkToScripts adds nothing because it has no
    // children. Collapsing everything returns to the seven top-level rows.
    e.fileTree.setExpanded(true);
    e.fileTree.makeExpandedList();
    EXPECT_EQ(e.fileTree.filelist.size(), 11u); // every node below the root
    e.fileTree.setExpanded(false);
    e.fileTree.makeExpandedList();
    EXPECT_EQ(e.fileTree.filelist.size(), 7u);

    moqtest::CaptureStdout out;
    // The lookup takes the formatted inode text; its printed output is captured and discarded.
    auto found = e.fileTree.findFileWithUID(nodes.at("Scripts/Sub")->getSystemFileNumberFormatted());
    out.finish();
    EXPECT_EQ(found, nodes.at("Scripts/Sub"));
}

TEST_F(EnumeratorFixture, ASecondWalkBuildsNewNodesAndDropsOldRows) {
    FileEnumerator e;
    auto first = walk(e);
    auto oldRoot = e.fileTree.root;
    e.fileTree.makeExpandedList(); // rows of the first tree, as a browser leaves them
    auto second = walk(e);
    EXPECT_NE(e.fileTree.root, oldRoot);
    // Larger IDs in the second walk show that its nodes are new rather than reused.
    EXPECT_GT(second.at("top.as")->getID(), first.at("top.as")->getID());
    EXPECT_EQ(second.at("Scripts/a.as")->parent.lock(), second.at("Scripts"));
    // Rows from the old tree are dropped, so none of them point into the replaced tree.
    EXPECT_TRUE(e.fileTree.filelist.empty());
    for (auto& child : e.fileTree.root->children) EXPECT_EQ(child->parent.lock(), e.fileTree.root);
}

TEST_F(EnumeratorFixture, APathThatIsNoFolderLeavesTheTreeAlone) {
    FileEnumerator e;
    walk(e);
    auto root = e.fileTree.root;
    const auto base = e.fileTree.basePath;
    // Neither a missing path nor a regular file can become the current directory. enumerate prints
    // one error line and keeps the earlier root and base path.
    for (const std::string& bad : {docs + "/missing", docs + "/top.as"}) {
        moqtest::CaptureStdout out;
        e.enumerate(bad);
        EXPECT_EQ(out.finish(), "Error: Could not set current path '" + bad + "' for the file manager.\n");
        EXPECT_EQ(e.fileTree.root, root);
        EXPECT_EQ(e.fileTree.basePath, base);
    }
}

TEST(FileEnumerator, EmptyFolderPrintsOnlyTheEndOfWalk) {
    moqtest::TempDir dir;
    FileEnumerator e;
    moqtest::CaptureStdout out;
    e.enumerate(dir.str());
    EXPECT_EQ(out.finish(), kEndOfWalk);
    ASSERT_TRUE(e.fileTree.root);
    EXPECT_TRUE(e.fileTree.root->children.empty());
    // shared returns the same instance on every call.
    EXPECT_EQ(&FileEnumerator::shared(), &FileEnumerator::shared());
}

TEST(FileEnumerator, DelegateAllowsEveryOperationAndStopsAfterErrors) {
    FileEnumerator e;
    // The calls go through the FileManagerDelegate interface, as a file manager would make them.
    FileManagerDelegate& d = e;
    const auto u = URL::fileURLWithPath("/a");
    const std::error_code err = std::make_error_code(std::errc::io_error);
    // Every question about whether an operation should happen is answered yes.
    EXPECT_TRUE(d.shouldRemoveItemAt(u));
    EXPECT_TRUE(d.shouldRemoveItemAtPath("/a"));
    EXPECT_TRUE(d.shouldCopyItemAt(u, u));
    EXPECT_TRUE(d.shouldCopyItemAtPath("/a", "/b"));
    EXPECT_TRUE(d.shouldLinkItemAt(u, u));
    EXPECT_TRUE(d.shouldLinkItemAtPath("/a", "/b"));
    EXPECT_TRUE(d.shouldMoveItemAt(u, u));
    EXPECT_TRUE(d.shouldMoveItemAtPath("/a", "/b"));
    // Every question about whether to proceed after an error is answered no, so an operation stops
    // at its first failure.
    EXPECT_FALSE(d.shouldProceedAfterErrorRemovingItemAt(err, u));
    EXPECT_FALSE(d.shouldProceedAfterErrorRemovingItemAtPath(err, "/a"));
    EXPECT_FALSE(d.shouldProceedAfterErrorCopyingItemAt(err, u, u));
    EXPECT_FALSE(d.shouldProceedAfterErrorCopyingItemAtPath(err, "/a", "/b"));
    EXPECT_FALSE(d.shouldProceedAfterErrorLinkingItemAt(err, u, u));
    EXPECT_FALSE(d.shouldProceedAfterErrorLinkingItemAtPath(err, "/a", "/b"));
    EXPECT_FALSE(d.shouldProceedAfterErrorMovingItemAt(err, u, u));
    EXPECT_FALSE(d.shouldProceedAfterErrorMovingItemAtPath(err, "/a", "/b"));
}
