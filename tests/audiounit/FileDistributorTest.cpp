/*
 * Tests FileDistributor, which copies the shipped "Distribution Folder" from the resources folder
 * into Documents under a given name, leaves an existing install alone unless told to recreate it,
 * and places presets and the default script. Each test gets fresh HOME and resources folders,
 * ships files, runs the distributor, then drains the run loop to read its log lines before
 * checking the disk.
 */
#include "tests/audiounit/AudioUnitTestSupport.h"
#include "audiounit/DefaultScriptLocator.h"
#include "audiounit/FileDistributor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
// moqtest::Folders points HOME and MOQ_RESOURCES_DIR at fresh temporary folders and unsets
// XDG_DOCUMENTS_DIR, so Documents resolves to HOME/Documents; shipDistribution() puts two files
// into the tree the distributor copies.
struct Installer : ::testing::Test {
    moqtest::Folders folders;
    void shipDistribution() const {
        folders.resources.write("Distribution Folder/Factory Scripts/default.as", "void onProcess() {}\n");
        folders.resources.write("Distribution Folder/User Scripts/info.txt", "user scripts\n");
    }
    fs::path installed() const { return folders.documents() / "MOQ Ornitone"; }
};
} // namespace

// A fresh install logs four lines: the resource location, the destination to be created, then the
// source and destination again. It also copies the shipped files.
TEST_F(Installer, FreshInstallCopiesTheWholeFolder) {
    shipDistribution();
    moqtest::CaptureStdout capture;
    FileDistributor distributor;
    distributor.provideDistributionFolders("MOQ Ornitone");
    auto lines = moqtest::drainLines(capture);
    const std::string source = folders.resources.str() + "/Distribution Folder";
    const std::string dest = installed().string();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "FileDistributor::provideDistributionFolders(): The distribution resource folder was found at: " + source,
                         "FileDistributor::provideDistributionFolders(): The required distribution folder at: '" + dest +
                             "' will be created.",
                         "The source folder is at: " + source,
                         "The destination folder is at: " + dest}));
    EXPECT_EQ(moqtest::readFile(installed() / "Factory Scripts/default.as"), "void onProcess() {}\n");
    EXPECT_TRUE(fs::exists(installed() / "User Scripts/info.txt"));
    // destinationURL names the installed folder after success; in the missing-resource case it
    // stays empty.
    EXPECT_EQ(distributor.destinationURL()->path(), dest);
    // Nothing but the installed folder is left beside it (no temporary copy).
    EXPECT_EQ(std::distance(fs::directory_iterator(folders.documents()), fs::directory_iterator()), 1);
}

// An existing folder counts as installed whatever it holds. The skip line follows the resource
// line, the user's file survives, and the shipped Factory Scripts are not added.
TEST_F(Installer, ExistingFolderIsLeftUntouched) {
    shipDistribution();
    folders.home.write("Documents/MOQ Ornitone/User Scripts/mine.as", "mine");
    moqtest::CaptureStdout capture;
    FileDistributor().provideDistributionFolders("MOQ Ornitone");
    auto lines = moqtest::drainLines(capture);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "FileDistributor::provideDistributionFolders(): The distribution folder for 'MOQ Ornitone' "
                        "exists, skipping installation.");
    EXPECT_EQ(moqtest::readFile(installed() / "User Scripts/mine.as"), "mine");
    EXPECT_FALSE(fs::exists(installed() / "Factory Scripts"));
}

TEST_F(Installer, RecreateReplacesAndEmptySubfolderCopiesNothing) {
    shipDistribution();
    folders.home.write("Documents/MOQ Ornitone/old.txt", "old");
    FileDistributor distributor;
    // Passing true as the second argument removes the existing folder first, so old.txt is gone
    // and the shipped tree replaces it.
    distributor.provideDistributionFolders("MOQ Ornitone", true);
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(fs::exists(installed() / "old.txt"));
    EXPECT_TRUE(fs::exists(installed() / "Factory Scripts/default.as"));

    moqtest::CaptureStdout capture;
    // With no name the target is Documents itself, which already exists. One line is printed,
    // nothing is copied, and destinationURL is set to Documents.
    distributor.provideDistributionFolders();
    EXPECT_EQ(moqtest::drainLines(capture).size(), 1u);
    EXPECT_EQ(distributor.destinationURL()->path(), folders.documents().string());
}

// Without the resource tree a single error line is printed and nothing is created.
TEST_F(Installer, MissingResourceFolderInstallsNothing) {
    moqtest::CaptureStdout capture;
    FileDistributor distributor;
    distributor.provideDistributionFolders("MOQ Ornitone");
    EXPECT_EQ(moqtest::drainLines(capture),
              (std::vector<std::string>{
                  "FileDistributor::ERROR: Resource folder 'Distribution Folder' not found. Resources are required."}));
    EXPECT_FALSE(fs::exists(installed()));
    EXPECT_FALSE(distributor.destinationURL());
}

TEST_F(Installer, FailedCopyLeavesNoHalfInstalledFolder) {
    shipDistribution();
    // A pipe cannot be copied: the copy fails half-way through the tree.
    fs::create_directories(folders.documents());
    const fs::path pipe = folders.resources.path() / "Distribution Folder/User Scripts/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    moqtest::CaptureStdout capture;
    FileDistributor().provideDistributionFolders("MOQ Ornitone");
    auto lines = moqtest::drainLines(capture);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("FileDistributor::provideDistributionFolders(): ERROR: ", 0), 0u) << lines.back();
    // After the failed copy, neither the target nor any partial copy remains, and the error is the
    // last log line.
    EXPECT_FALSE(fs::exists(installed()));
    EXPECT_TRUE(fs::is_empty(folders.documents()));
}

// The first call copies Presets into Documents/Presets/Factory and reports success on its fourth
// line. The second call finds the folder and skips.
TEST_F(Installer, PresetsAreProvidedOnceUnlessRemoved) {
    folders.resources.write("Presets/A.aupreset", "a");
    FileDistributor distributor;
    moqtest::CaptureStdout capture;
    distributor.providePresets();
    distributor.providePresets();
    auto lines = moqtest::drainLines(capture);
    EXPECT_EQ(lines[3], "FileDistributor::providePresets() : Presets successfully provided.");
    EXPECT_EQ(lines.back(), "FileDistributor::providePresets() : NOTE: Presets folder already exist. Skipping installation.");
    EXPECT_EQ(moqtest::readFile(folders.documents() / "Presets/Factory/A.aupreset"), "a");
}

// With no installed copy, fromDocuments prints the not-found error and falls back to the resource
// default.as; once installed, the Factory Scripts copy wins. fromResources returns the resource
// path even after the file is removed, printing the error itself.
TEST_F(Installer, DefaultScriptPrefersTheInstalledCopy) {
    folders.resources.write("default.as", "//");
    const std::string resource = folders.resources.str() + "/default.as";
    {
        moqtest::CaptureStdout capture;
        EXPECT_EQ(DefaultScriptLocator::fromDocuments(), resource);
        EXPECT_EQ(moqtest::drainLines(capture),
                  (std::vector<std::string>{"MOQ_Ornitone_Extension_AudioUnit::loadDefaultScriptFromResources() : "
                                            "ERROR: Default script not found."}));
    }
    shipDistribution();
    FileDistributor().provideDistributionFolders("MOQ Ornitone");
    EXPECT_EQ(DefaultScriptLocator::fromDocuments(), (installed() / "Factory Scripts/default.as").string());

    fs::remove(folders.resources.path() / "default.as");
    moqtest::CaptureStdout capture;
    EXPECT_EQ(DefaultScriptLocator::fromResources(), resource); // handed on; the build reports it
    EXPECT_EQ(moqtest::drainLines(capture).back(),
              "MOQ_Ornitone_Extension_AudioUnit::loadDefaultScriptFromResources() : ERROR: Resources not found.");
}
