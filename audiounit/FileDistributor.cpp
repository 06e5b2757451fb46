/*
 * Installs bundled resource folders into the user's Documents folder. Each call first clears the
 * recorded destination, then records it through setDestinationURL once it is resolved. Both
 * operations need the bundle's resource folder, the named source inside it and the Documents
 * folder; a missing one is logged and the call returns early. The copy goes through
 * copyFolderIntoPlace, so the destination must be absent (removed first when asked), and a failed
 * copy leaves nothing there.
 */
#include "audiounit/FileDistributor.h"

#include "support/Extensions.h"
#include "audiounit/FolderCopy.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"
#include "platform/dispatch/PrintLine.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// symlink_status makes a dangling symbolic link count as present, so such an entry is removed or
// skipped like any other; it would otherwise block the final rename of the copy.
bool entryExistsAt(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Paths in log lines carry no trailing separator.
std::string trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Only trailing slashes go, and a lone "/" is kept because the loop stops at size 1:
    // "/docs/Presets/Factory/" comes back as "/docs/Presets/Factory".
    return path;
}
} // namespace

void FileDistributor::provideDistributionFolders(const std::string& subfolder, bool recreate) {
    // Cleared first, so a call that stops early reports no destination left over from an earlier
    // call.
    setDestinationURL(std::nullopt);
    auto resources = foundation::ownBundle().resourceURL();
    if (!resources) {
        safeprint("FileDistributor::ERROR: Resources folder is nil.");
        return;
    }
    const std::string source = resources->appendingPathComponent("Distribution Folder").path();
    if (!entryExistsAt(source)) {
        safeprint("FileDistributor::ERROR: Resource folder 'Distribution Folder' not found. Resources are required.");
        return;
    }
    safeprint("FileDistributor::provideDistributionFolders(): The distribution resource folder was found at: " + source);

    auto documents = foundation::documentsDirectory();
    if (!documents) {
        safeprint("FileDistributor::ERROR: The default documents folder for file distribution could not be found.");
        return;
    }
    // With an empty subfolder the call ends here, with Documents itself as the destination and no
    // copy made.
    setDestinationURL(*documents);
    if (subfolder.empty()) return;

    const foundation::URL destinationURL = documents->appendingPathComponent(subfolder);
    setDestinationURL(destinationURL);
    // The path is trimmed so the checks and log lines name the folder; exactly one "/" is added
    // back for the copy.
    const std::string destination = trimmed(destinationURL.path());

    // With recreate the old installation goes first. A removal error is only printed, and the code
    // carries on: whatever is left is then found by the next check, and installation is skipped.
    if (recreate && entryExistsAt(destination)) {
        std::error_code ec;
        fs::remove_all(destination, ec);
        if (ec) {
            dispatch::writeLine(stdout, ec.message());
            std::fflush(stdout);
        }
    }
    if (entryExistsAt(destination)) {
        safeprint("FileDistributor::provideDistributionFolders(): The distribution folder for '" + subfolder +
                  "' exists, skipping installation.");
        return;
    }
    safeprint("FileDistributor::provideDistributionFolders(): The required distribution folder at: '" + destination +
              "' will be created.");
    safeprint("The source folder is at: " + source);
    safeprint("The destination folder is at: " + destination);
    std::string error;
    // copyFolderIntoPlace strips the trailing separator from the destination again to build its
    // temporary sibling.
    if (!copyFolderIntoPlace(source + "/", destination + "/", error))
        safeprint("FileDistributor::provideDistributionFolders(): ERROR: " + error);
}

void FileDistributor::providePresets(const std::string& resourceFolder, bool remove) {
    setDestinationURL(std::nullopt);
    auto resources = foundation::ownBundle().resourceURL();
    if (!resources) {
        safeprint("FileDistributor::providePresets() : ERROR: Resources folder is nil.");
        return;
    }
    // Trimmed like the destination, so the "/" added at the copy is the only trailing one.
    const std::string source = trimmed(resources->appendingPathComponent(resourceFolder).path());
    if (!entryExistsAt(source)) {
        safeprint("FileDistributor::providePresets() : ERROR: Resource folder 'Presets' not found. Resources are required.");
        return;
    }
    safeprint("FileDistributor::providePresets(): The distribution resource folder was found at: " + source);

    auto documents = foundation::documentsDirectory();
    if (!documents) {
        safeprint("FileDistributor::providePresets() : ERROR: The default documents folder for file distribution "
                  "could not be found.");
        return;
    }
    setDestinationURL(*documents);
    // The destination is always Documents "Presets/Factory", whatever resourceFolder is.
    // factoryPresets lists this same folder.
    const foundation::URL destinationURL = documents->appendingPathComponent("Presets/Factory/");
    setDestinationURL(destinationURL);
    const std::string destination = trimmed(destinationURL.path());

    // An existing preset folder is kept unless remove is set. A failed removal is logged and the
    // copy still runs; if anything was left behind, the copy then fails at its rename.
    if (entryExistsAt(destination)) {
        if (!remove) {
            safeprint("FileDistributor::providePresets() : NOTE: Presets folder already exist. Skipping installation.");
            return;
        }
        std::error_code ec;
        fs::remove_all(destination, ec);
        if (ec) safeprint("FileDistributor::providePresets() : ERROR: Could not remove existing presets: " + ec.message());
    }
    // Makes sure the destination's parent folder exists before anything is copied into it.
    if (!ensureDirectoryExists(destinationURL.deletingLastPathComponent())) {
        safeprint("FileDistributor::providePresets() : ERROR: Could not create destination folder for presets.");
        return;
    }
    safeprint("FileDistributor::providePresets() : The source folder for presets is at: " + source);
    safeprint("FileDistributor::providePresets() : The destination folder for presets is at: " + destination);
    std::string error;
    if (copyFolderIntoPlace(source + "/", destination + "/", error))
        safeprint("FileDistributor::providePresets() : Presets successfully provided.");
    else
        safeprint("FileDistributor::providePresets(): ERROR: Could not copy preset files: " + error);
}
