/*
 * Keeps a tree of File and Folder items and its visible row list consistent. findParent hangs each
 * newly walked item under a folder already present in filelist, so items must arrive parents
 * first. Children are owned through the folders' shared_ptr vectors, while each item links back to
 * its folder with a weak parent reference. The page and path operations first collapse everything
 * and clear the rows, then open the requested folder; the path operation also marks every ancestor
 * so that a later makeExpandedList shows the full chain.
 */
#include "support/FileTree.h"

using filetexts::printLine;

void FileTree::attachToRoot(const std::shared_ptr<File>& item) {
    // The parent link is weak, so the root, which owns its children, is freed without a reference
    // cycle.
    item->parent = root;
    root->children.push_back(item);
}

void FileTree::findParent(const std::shared_ptr<File>& item) {
    if (!root) return; // the enumerator always makes the root first
    root->parent.reset();
    // Items with depth below 1 belong directly under the root.
    if (item->_indent < 1) return attachToRoot(item);
    const std::string parentPath = item->getParentPath();
    if (parentPath.empty()) return attachToRoot(item);
    // Backwards, so that the most recently listed of equal subpaths wins.
    for (auto it = filelist.rbegin(); it != filelist.rend(); ++it) {
        // The folder must already be in filelist when the item arrives; otherwise the item ends up
        // under the root.
        if (!(*it)->isDirectory || (*it)->subpath() != parentPath) continue;
        // The cast guards against an item whose directory flag is set although it is not a Folder
        // object.
        auto folder = std::dynamic_pointer_cast<Folder>(*it);
        if (!folder) continue;
        item->parent = folder;
        folder->children.push_back(item);
        return;
    }
    attachToRoot(item);
}

void FileTree::makeExpandedList() {
    filelist.clear();
    if (!root) return;
    for (auto& child : root->children) child->makeExpandedList(filelist);
}

void FileTree::setExpanded(bool value) {
    if (!root) return;
    for (auto& child : root->children) child->setExpanded(value);
}

void FileTree::dumpout() const {
    for (const auto& row : filelist) row->dumpout();
}

void FileTree::dumpoutRoot() const {
    if (root) root->dumpout();
}

std::string FileTree::xml() const {
    std::string text;
    if (root) root->xml(text, 0);
    return text;
}

std::string FileTree::list() const {
    std::string text = "\n<!-- file list -->";
    text += "\n<files basepath='" + basePath + "'>";
    for (const auto& row : filelist) {
        text += "\n\t";
        row->list(text);
    }
    text += "\n</files>";
    return text;
}

std::shared_ptr<File> FileTree::findFileWithUID(const std::string& uid) {
    // The root identifier is answered before any search, and it returns the root pointer even when
    // that pointer is null.
    if (uid == rootContainerIdentifier) {
        printLine("FileTree: The file (root) was found :  " + uid);
        return root;
    }
    std::shared_ptr<File> found;
    if (!root) return found;
    // Depth first in child order; the search stops at the first match.
    for (auto& child : root->children) {
        child->findFileWithUID(uid, found);
        if (found) break;
    }
    return found;
}

void FileTree::collapseAll() {
    setExpanded(false);
    // setExpanded leaves the root's own flag alone, so only the rows and the flags below the root
    // are reset.
    filelist.clear();
}

void FileTree::expandRoot(const std::string& message) {
    if (!root) return;
    root->_expanded = true;
    makeExpandedList();
    printLine(message);
}

std::shared_ptr<Folder> FileTree::expandFolderWithUID(const std::string& identifier) {
    auto item = findFileWithUID(identifier);
    if (!item) {
        printLine("Warning: The file was not found.");
        return nullptr;
    }
    auto folder = std::dynamic_pointer_cast<Folder>(item);
    if (!folder) {
        // A plain file that matches has its flag cleared, because it cannot be opened.
        item->_expanded = false;
        printLine("Warning: The file cannot become expanded.");
        return nullptr;
    }
    folder->_expanded = true;
    // Everything below was collapsed just before, so this adds the folder and its direct children,
    // with subfolders shown closed.
    folder->makeExpandedList(filelist);
    return folder;
}

void FileTree::makeExpandedPage(const std::string& identifier) {
    if (!root) return;
    collapseAll();
    if (identifier == rootContainerIdentifier) return expandRoot("FileTree: Root node was expanded.");
    expandFolderWithUID(identifier);
}

void FileTree::makeExpandedPath(const std::string& identifier) {
    collapseAll();
    if (identifier == rootContainerIdentifier || identifier == workingSetContainerIdentifier)
        return expandRoot("FileTree: (" + identifier + ") Root node was expanded.");
    auto folder = expandFolderWithUID(identifier);
    if (!folder) return;
    // The rows keep the folder page; the next makeExpandedList() shows the whole path open.
    for (auto up = folder->parent.lock(); up; up = up->parent.lock()) up->_expanded = true;
}
