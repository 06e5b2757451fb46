#pragma once
// One listed folder as a tree of items plus `filelist`, the rows to show: every
// item whose folders are all expanded, depth first, parents before children.
// Main thread only.

#include "support/Folder.h"

class FileTree {
public:
    FileTree() = default;

    std::string basePath;
    std::shared_ptr<Folder> root;
    std::vector<std::shared_ptr<File>> filelist;

    // Attaches an item (its subpath already set) to its folder: the last folder
    // in `filelist` whose subpath is the item's parent path, else the root.
    void findParent(const std::shared_ptr<File>& item);
    void clearList() { filelist.clear(); }
    void makeExpandedList();
    // Expands or collapses everything below the root; the rows change at the next makeExpandedList().
    void setExpanded(bool value);
    void dumpout() const;
    void dumpoutRoot() const;
    std::string xml() const;
    std::string list() const;
    std::shared_ptr<File> findFileWithUID(const std::string& uid);
    // Rows of one folder page: the root's children, or a folder and its direct children.
    void makeExpandedPage(const std::string& identifier);
    // As the page, and opens every folder above the one named.
    void makeExpandedPath(const std::string& identifier);

    static inline const std::string rootContainerIdentifier = "NSFileProviderRootContainerItemIdentifier";
    static inline const std::string workingSetContainerIdentifier = "NSFileProviderWorkingSetContainerItemIdentifier";

private:
    void attachToRoot(const std::shared_ptr<File>& item);
    void collapseAll();
    void expandRoot(const std::string& message);
    // Looks the identifier up; a folder is opened with its children as rows.
    std::shared_ptr<Folder> expandFolderWithUID(const std::string& identifier);
};
