/*
 * Checks path operations on file URLs: last component, extension, parent, dropping the extension,
 * and appending components and extensions.
 */
#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

using foundation::URL;

TEST(URL, PathOperations) {
    struct Case { std::string path, last, ext, parent, noExt; };
    // The root is its own last component and parent, a leading dot alone is no extension, and only
    // the final ".gz" is dropped.
    const Case cases[] = {
        {"/a/b/c.as", "c.as", "as", "/a/b", "/a/b/c"},
        {"/a/b/", "b", "", "/a", "/a/b"},
        {"/a", "a", "", "/", "/a"},
        {"/", "/", "", "/", "/"},
        {"/x/.hidden", ".hidden", "", "/x", "/x/.hidden"},
        {"/x/archive.tar.gz", "archive.tar.gz", "gz", "/x", "/x/archive.tar"},
    };
    for (const auto& c : cases) {
        URL u = URL::fileURLWithPath(c.path);
        EXPECT_EQ(u.lastPathComponent(), c.last) << c.path;
        EXPECT_EQ(u.pathExtension(), c.ext) << c.path;
        EXPECT_EQ(u.deletingLastPathComponent().path(), c.parent) << c.path;
        EXPECT_EQ(u.deletingPathExtension().path(), c.noExt) << c.path;
    }
}

TEST(URL, AppendingComponentsAndExtensions) {
    URL root = URL::fileURLWithPath("/");
    EXPECT_EQ(root.appendingPathComponent("Documents").path(), "/Documents");
    URL docs = URL::fileURLWithPath("/home/u/Documents");
    // A trailing slash on an appended component does not reach the path.
    EXPECT_EQ(docs.appendingPathComponent("MOQ Ornitone/").path(), "/home/u/Documents/MOQ Ornitone");
    EXPECT_EQ(docs.appendingPathComponent("a").appendingPathExtension("as").path(), "/home/u/Documents/a.as");
    EXPECT_EQ(docs.absoluteString(), "file:///home/u/Documents");
}
