/*
 * Checks the text forms the file tree produces: byte counts and dates as text, the nested tree and
 * row-list outputs, and the field-by-field dumps printed to standard output. A helper builds files
 * and folders with a known inode, size and two fixed dates, and a scoped UTC zone keeps the date
 * texts the same on any machine. The tree tests attach items by hand instead of walking a disk, so
 * each expected string follows directly from the items the test sets up.
 */
#include "support/FileTree.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Dates are shown in local time: the texts below are for UTC.
class UTCZone {
public:
    // Sets TZ to UTC and then calls tzset, so the C library rereads the zone before any date is
    // formatted; without tzset the process could keep the zone it read earlier.
    UTCZone() : tz_("TZ", "UTC") { tzset(); }
    ~UTCZone() { tzset(); }

private:
    moqtest::ScopedEnv tz_;
};

const Date kCreated = Date(std::chrono::seconds(1704467045));  // Jan 5, 2024 15:04:05 UTC
const Date kModified = Date(std::chrono::seconds(1719792000)); // Jul 1, 2024 00:00:00 UTC

// Builds a File or Folder under /docs with an inode number, a size and both fixed dates, so every
// rendered attribute has a known text; isDirectory follows from the type argument.
template <class T>
std::shared_ptr<T> item(const std::string& subpath, std::int64_t inode, std::int64_t size) {
    auto i = std::make_shared<T>();
    i->isDirectory = std::is_same_v<T, Folder>;
    i->rootpath = "/docs";
    i->setSubpath(subpath);
    i->attributes = {{NSFileSystemFileNumber, inode},
                     {NSFileSize, size},
                     {NSFileCreationDate, kCreated},
                     {NSFileModificationDate, kModified}};
    return i;
}

} // namespace

TEST(FileTexts, ByteCountsInTheFileStyle) {
    // Each pair is a byte count and its expected text. The cases mark the decimal thresholds: 999
    // stays in bytes and 1000 becomes 1 KB, 1499 rounds down to 1 KB and 1500 up to 2 KB, and
    // 1500000 keeps one decimal as 1.5 MB. Zero has its own wording, and -1 is written as '-1
    // byte'.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "Zero KB"},          {1, "1 byte"},          {999, "999 bytes"},        {1000, "1 KB"},
        {1499, "1 KB"},          {1500, "2 KB"},         {999999, "1 MB"},          {1500000, "1.5 MB"},
        {2000000, "2 MB"},       {1234567890, "1.23 GB"}, {-1, "-1 byte"},          {5000000000000, "5 TB"},
    };
    // The byte count is streamed after the check, so a failure names the case that broke.
    for (const auto& [bytes, text] : cases) EXPECT_EQ(filetexts::fileByteCountText(bytes), text) << bytes;
}

TEST(FileTexts, MediumDatesInEnglishWhateverTheLocale) {
    UTCZone utc;
    // A German locale is set to show that the date text keeps English month names and the AM/PM
    // form whatever LC_ALL says.
    moqtest::ScopedEnv lang("LC_ALL", "de_DE.UTF-8");
    // 15:04:05 UTC appears in 12-hour form as 3:04:05 PM, and midnight appears as 12:00:00 AM.
    EXPECT_EQ(filetexts::mediumDateText(kCreated), "Jan 5, 2024 at 3:04:05 PM");
    EXPECT_EQ(filetexts::mediumDateText(kModified), "Jul 1, 2024 at 12:00:00 AM");
}

TEST(FileRendering, TreeTextNestsFoldersWithLevelTabs) {
    UTCZone utc;
    FileTree tree;
    tree.root = item<Folder>("", 1, 0);
    tree.root->_expanded = true;
    auto folder = item<Folder>("A", 2, 64);
    auto inner = item<File>("A/it's.as", 3, 1500);
    // This item is made without the helper and has no attributes, so its size and both dates
    // render as the '(invalid attribute)' placeholder.
    auto top = std::make_shared<File>(); // no attributes at all
    top->rootpath = "/docs";
    top->setSubpath("c.as");
    folder->children.push_back(inner);
    tree.root->children = {folder, top};

    const std::string dates = "created='Jan 5, 2024 at 3:04:05 PM' modified='Jul 1, 2024 at 12:00:00 AM'";
    // The root shows its full path while the inner folder shows its subpath. Nesting adds one tab
    // per level, and A is rendered with its child even though A is not expanded. The depth value
    // is the item's own indent, so A/it's.as shows depth 1 while A shows 0, and its 1500 bytes
    // become 2 KB. The apostrophe in the name is written as it stands.
    EXPECT_EQ(tree.xml(), "\n<folder path='/docs' expanded='true' " + dates + " depth='0' >"
                          "\n\t<folder subpath='A' expanded='false' " + dates + " depth='0' >"
                          "\n\t\t<file name='it's.as' size='2 KB' " + dates + " depth='1' />"
                          "\n\t</folder>"
                          "\n\t<file name='c.as' size='(invalid attribute)' created='(invalid attribute)' "
                          "modified='(invalid attribute)' depth='0' />"
                          "\n</folder>");
}

TEST(FileRendering, FileListShowsTheRowsWithDepthTabs) {
    UTCZone utc;
    FileTree tree;
    tree.basePath = "/real/docs";
    auto folder = item<Folder>("A", 2, 64);
    auto inner = item<File>("A/a.as", 3, 12);
    auto bare = std::make_shared<File>();
    bare->setSubpath("b.as");
    tree.filelist = {folder, inner, bare};

    const std::string dates = "created='Jan 5, 2024 at 3:04:05 PM' modified='Jul 1, 2024 at 12:00:00 AM'";
    // The list is built from filelist alone, not from the root. Each row is indented by one tab
    // plus its depth and shows the inode as id; the item without attributes gets id -1.
    EXPECT_EQ(tree.list(), "\n<!-- file list -->"
                           "\n<files basepath='/real/docs'>"
                           "\n\t<folder id='2' name='A' subpath='A' " + dates + " depth='0' />"
                           "\n\t\t<file id='3' name='a.as' size='12 bytes' " + dates + " depth='1' />"
                           "\n\t<file id='-1' name='b.as' size='(invalid attribute)' created='(invalid attribute)' "
                           "modified='(invalid attribute)' depth='0' />"
                           "\n</files>");
    tree.filelist.clear();
    // An empty list still emits the comment and the files element with its base path.
    EXPECT_EQ(tree.list(), "\n<!-- file list -->\n<files basepath='/real/docs'>\n</files>");
}

TEST(FileRendering, DumpsDescribeEveryFieldAndRecurseThroughFolders) {
    auto root = item<Folder>("", 1, 0);
    auto folder = item<Folder>("A", 2, 64);
    auto inner = item<File>("A/a.as", 3, 12);
    // The parent links are set by hand next to the children arrays, because the dump prints each
    // item's parent.
    folder->parent = root;
    inner->parent = folder;
    folder->children.push_back(inner);
    root->children.push_back(folder);
    FileTree tree;
    tree.root = root;
    tree.filelist = {folder, inner};

    moqtest::CaptureStdout out;
    inner->dumpout();
    const std::string fileDump = out.finish();
    const std::string id = inner->getIDFormatted();
    std::vector<std::string> lines;
    // Splits the dump at each newline; any text after the last newline is dropped.
    for (std::size_t start = 0, end; (end = fileDump.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(fileDump.substr(start, end - start));
    // The file dump has a name line, a state line and a summary line, then labeled field lines
    // from index 3 to 13; only some of them are checked.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "\t<item id=" + id + " filename='a.as' />");
    EXPECT_EQ(lines[1], "\t<item id=" + id + " _remote='false' _expanded='false' _selected='false' _indent='1' />");
    // The parent is printed as a pointer address that changes between runs, so only the prefix is
    // compared.
    EXPECT_EQ(lines[2].rfind("\t<item id=" + id + " uid=-1 parent='<Folder: 0x", 0), 0u);
    EXPECT_NE(lines[2].find("' rootpath='/docs' subpath='A/a.as' exists=false isDirectory=false isWritable=false "
                            "isReadeble=false isExecutable=false isDeleteble=false attributes='["),
              std::string::npos);
    EXPECT_EQ(lines[3], "\t<item id=" + id + " label='uid' type='NSNumber' value='-1' />");
    EXPECT_EQ(lines[6], "\t<item id=" + id + " label='subpath' type='String' value='A/a.as' />");
    // Dates inside the attributes dictionary are printed in UTC with a +0000 offset rather than as
    // local-time text, so this test needs no UTC zone.
    EXPECT_EQ(lines[13].rfind("\t<item id=" + id + " label='attributes' type='Dictionary<FileAttributeKey, Any>' "
                              "value='[NSFileCreationDate: 2024-01-05 15:04:05 +0000, ",
                              0),
              0u);

    // The tree dump repeats an item below an expanded folder as its own row.
    moqtest::CaptureStdout treeOut;
    tree.dumpout();
    const std::string treeDump = treeOut.finish();
    const std::string folderId = folder->getIDFormatted();
    // The folder's children field appears twice in the tree dump: once with a value listing File
    // pointers, and once as a bare label at the end of a line.
    EXPECT_NE(treeDump.find("<item id=" + folderId + " label='children' type='Array<File>' value='[<File: 0x"),
              std::string::npos);
    EXPECT_NE(treeDump.find("<item id=" + folderId + " label='children' type='Array<File>' />\n"), std::string::npos);
    std::size_t count = 0;
    // Counts the file's name line; each search restarts one character past the last match. Two
    // matches mean the file is dumped once inside its folder and once more on its own.
    for (std::size_t at = 0; (at = treeDump.find(" filename='a.as' />", at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, 2u);

    moqtest::CaptureStdout rootOut;
    tree.dumpoutRoot();
    // The root dump begins with the root item's name line.
    EXPECT_EQ(rootOut.finish().rfind("<item id=" + root->getIDFormatted() + " filename='", 0), 0u);
}
