/*
 * Tests FileEnumerator's diagnostic reports. examineFile prints existence and permission checks
 * for one path. testFileManager prints a long report on the resources folder and the standard
 * folders, and walks the resources folder along the way. The after helper pulls out the lines that
 * follow a label, so each section can be checked on its own. ResourcesOverride points the
 * resources setting at a temporary folder for the life of one test.
 */
#include "support/FileEnumerator.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// Returns the given number of lines following the first spot where label is directly followed by a
// newline. When the label is absent, it returns a marker naming it, so the failure shows which
// label is missing. For example, with lines set to 2 and text "L\na\nb\nc\n", it returns "a\nb\n".
std::string after(const std::string& text, const std::string& label, int lines = 1) {
    auto at = text.find(label + "\n");
    if (at == std::string::npos) return "<missing " + label + ">";
    at += label.size() + 1;
    auto end = at;
    for (int i = 0; i < lines; ++i) end = text.find('\n', end) + 1;
    return text.substr(at, end - at);
}

struct ResourcesOverride {
    // Holds the resources setting at the given path through ScopedEnv for as long as the object
    // lives.
    explicit ResourcesOverride(const std::string& path) : env(foundation::RESOURCES_DIR_SETTING, path) {}
    moqtest::ScopedEnv env;
};
} // namespace

TEST(FileDiagnostics, ExamineFileReportsEveryTest) {
    moqtest::TempDir dir;
    dir.write("Sub/a.txt", "x");
    FileEnumerator e;
    moqtest::CaptureStdout out;
    // The base path already ends with a slash and examineFile adds another, so the printed path
    // contains //. Each report opens with a line holding a single space, then the name, then the
    // joined path.
    e.examineFile("Sub", dir.str() + "/");
    // A missing path reports false for both checks and prints a POSIX error with code 2.
    e.examineFile("missing", dir.str());
    const std::string text = out.finish();
    // Compares only up to the first bracket, since the attribute dump that follows varies from run
    // to run.
    EXPECT_EQ(text.substr(0, text.find("[")),
              " \nSub\n" + dir.str() + "//Sub\n - file exists: true\n - file exist / is directory: true / true\n"
              " - file is writable: true\n - file is readeble: true\n - file is executable: true\n"
              " - file is deletable: true\n");
    EXPECT_NE(text.find("NSFileType: NSFileTypeDirectory"), std::string::npos);
    EXPECT_NE(text.find(" - file exist / is directory: false / false\n"), std::string::npos);
    EXPECT_NE(text.find("Error Domain=NSPOSIXErrorDomain Code=2 "), std::string::npos);
}

TEST(FileDiagnostics, ReportOnAnEmptyResourceFolderAndTheStandardFolders) {
    moqtest::TempDir home;
    moqtest::ScopedEnv homeEnv("HOME", home.str());
    moqtest::ScopedEnv docsEnv("XDG_DOCUMENTS_DIR", std::nullopt);
    home.write("Documents/x.as", "");
    home.write("Resources/.keep", "");
    // Writing and then removing .keep leaves Resources present but empty.
    std::filesystem::remove(home.path() / "Resources/.keep");
    ResourcesOverride resources(home.str() + "/Resources");
    FileEnumerator e;
    moqtest::CaptureStdout out;
    e.testFileManager();
    const std::string text = out.finish();

    // The resources folder is printed twice: first as a file URL, then as a plain path.
    EXPECT_EQ(after(text, "Die Resourcen befinden sich im Ordner: ", 2),
              "file://" + home.str() + "/Resources\n" + home.str() + "/Resources\n");
    EXPECT_EQ(after(text, "Der Inhalt des 'Resources' Ordners ist: "), "[]\n");
    EXPECT_EQ(after(text, "Komplette Struktur des 'Resources' Ordners ist: "), "[]\n");
    EXPECT_EQ(after(text, "Alle Pfade des 'Resources' Ordners sind: "), "[]\n");
    // An empty folder gives an empty-object line followed by the warning that ends every walk.
    EXPECT_EQ(after(text, "Die Einzeluntersuchung der 'Resources' Ordners ergab folgendes: ", 2),
              "empty (object)\nWARNUNG:  Unbekannter Typ des Dateiobjektes oder <nil>.\n");
    // The report walks the resources folder, so the tree's base path ends up there.
    EXPECT_EQ(e.fileTree.basePath, home.str() + "/Resources");

    const std::string documents = "[file://" + home.str() + "/Documents]\n";
    EXPECT_EQ(after(text, "Dokumenten Ordner: "), documents);
    EXPECT_EQ(after(text, "Dokument Ordner"), documents);
    EXPECT_EQ(after(text, "Demo Ordner: "), "[]\n");
    auto standard = text.substr(text.find("Folgende globale Ordner sind definiert: \n"));
    // The standard-folder section has its heading line plus two lines for each of 26 folders.
    EXPECT_EQ(std::count(standard.begin(), standard.end(), '\n'), 1 + 26 * 2);
    // The last resources heading must be followed by a line that opens a bracketed list.
    EXPECT_EQ(standard.substr(standard.rfind("Alle Resourcen Ordner : \n")).rfind("Alle Resourcen Ordner : \n[", 0), 0u);
}

TEST(FileDiagnostics, ResourceItemsAreExaminedAndJunkIsRemovedByTheWalk) {
    moqtest::TempDir res;
    res.write("Help/page.html", "<p>");
    res.write("icon.png", "png");
    res.write(".DS_Store", "junk");
    ResourcesOverride resources(res.str());
    FileEnumerator e;
    moqtest::CaptureStdout out;
    e.testFileManager();
    const std::string text = out.finish();
    // Items in subfolders are examined under their path relative to the resources folder.
    EXPECT_NE(text.find(" \nHelp/page.html\n" + res.str() + "/Help/page.html\n"), std::string::npos);
    EXPECT_NE(text.find(" \n.DS_Store\n"), std::string::npos); // examined before the walk removes it
    // The walk removes the .DS_Store file.
    EXPECT_FALSE(std::filesystem::exists(res.path() / ".DS_Store"));
    // Only the single png file is listed, as a quoted full path.
    EXPECT_EQ(after(text, "Alle *.png Dateien im 'Resources' Ordners sind: "), "[\"" + res.str() + "/icon.png\"]\n");
}
