#pragma once
// Turns a folder on disk into the file-tree model: a root Folder for the folder
// itself and a File or Folder for every entry below it, at any depth. The walk
// removes the archive and desktop-service leftovers ".DS_Store" and "__MACOSX"
// from disk so that they never reach the tree.
//
// The walk works with absolute paths and leaves the process's working directory
// alone. Main thread only; two walks must not overlap (they share fileTree).

#include "support/FileManagerDelegate.h"
#include "support/FileTree.h"

#include <system_error>

class FileEnumerator : public FileManagerDelegate {
public:
    FileEnumerator() = default;

    static FileEnumerator& shared();

    FileTree fileTree;

    // Rebuilds fileTree for the folder; filelist is empty afterwards.
    void enumerate(const std::string& path);

    // Download.cpp: fetches `url` one second after the call into the app group's
    // container as "download.zip", printing each stage; returns at once. Any thread;
    // the fetch starts on the main run loop and reports from the URL session's queue.
    void downloadFile(const URL& url);
    // At least two characters: a "0" goes in front of anything below 10.
    std::string formatNumber(std::int64_t number) const;

    // Diagnostics (FileDiagnostics.cpp): where the program and the system keep their folders.
    void testFileManager();
    void examineFile(const std::string& subpath, const std::string& path);

    // The enumerator lets every file operation go ahead and stops after any error.
    bool shouldRemoveItemAt(const URL&) override { return true; }
    bool shouldRemoveItemAtPath(const std::string&) override { return true; }
    bool shouldProceedAfterErrorRemovingItemAt(const std::error_code&, const URL&) override { return false; }
    bool shouldProceedAfterErrorRemovingItemAtPath(const std::error_code&, const std::string&) override { return false; }
    bool shouldCopyItemAt(const URL&, const URL&) override { return true; }
    bool shouldCopyItemAtPath(const std::string&, const std::string&) override { return true; }
    bool shouldProceedAfterErrorCopyingItemAt(const std::error_code&, const URL&, const URL&) override { return false; }
    bool shouldProceedAfterErrorCopyingItemAtPath(const std::error_code&, const std::string&,
                                                  const std::string&) override { return false; }
    bool shouldLinkItemAt(const URL&, const URL&) override { return true; }
    bool shouldLinkItemAtPath(const std::string&, const std::string&) override { return true; }
    bool shouldProceedAfterErrorLinkingItemAt(const std::error_code&, const URL&, const URL&) override { return false; }
    bool shouldProceedAfterErrorLinkingItemAtPath(const std::error_code&, const std::string&,
                                                  const std::string&) override { return false; }
    bool shouldMoveItemAt(const URL&, const URL&) override { return true; }
    bool shouldMoveItemAtPath(const std::string&, const std::string&) override { return true; }
    bool shouldProceedAfterErrorMovingItemAt(const std::error_code&, const URL&, const URL&) override { return false; }
    bool shouldProceedAfterErrorMovingItemAtPath(const std::error_code&, const std::string&,
                                                 const std::string&) override { return false; }

private:
    // Returns false (after printing why) when the folder's attributes cannot be read.
    bool createRootNode(const std::string& path);
    std::shared_ptr<File> createChildNode(const std::string& subpath, const std::string& path);
    // Lists one folder's entries (file-system order), each folder before its contents.
    void walk(const std::string& path, const std::string& relativeFolder, std::int64_t level);
};
