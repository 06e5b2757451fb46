#include "support/FileEnumerator.h"

#include "support/FileSystemQueries.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using filetexts::printLine;

namespace {
// Leftovers of archives and of the desktop services: removed wherever the walk meets them.
bool isJunkEntry(const std::string& name) { return name == "__MACOSX" || name == ".DS_Store"; }

void setAccessFlags(File& node, const std::string& fullPath) {
    node.isReadeble = fsquery::isReadable(fullPath);
    node.isWritable = fsquery::isWritable(fullPath);
    node.isExecutable = fsquery::isExecutable(fullPath);
    node.isDeleteble = fsquery::isDeletable(fullPath);
}
} // namespace

FileEnumerator& FileEnumerator::shared() {
    static FileEnumerator instance;
    return instance;
}

void FileEnumerator::enumerate(const std::string& path) {
    std::error_code ec;
    const auto existence = fsquery::fileExists(path);
    const auto resolved = fs::canonical(path, ec);
    if (!existence.isDirectory || !fsquery::isExecutable(path) || ec) {
        printLine("Error: Could not set current path '" + path + "' for the file manager.");
        return;
    }
    // Every row refers to a node of this walk: the list records the nodes made so far.
    fileTree.filelist.clear();
    if (!createRootNode(path)) return;
    fileTree.basePath = resolved.string();
    walk(path, "", 0);
    printLine("WARNUNG:  Unbekannter Typ des Dateiobjektes oder <nil>.");
    fileTree.filelist.clear();
}

void FileEnumerator::walk(const std::string& path, const std::string& relativeFolder, std::int64_t level) {
    const std::string folder = relativeFolder.empty() ? path : path + "/" + relativeFolder;
    std::vector<std::string> names;
    std::error_code ec;
    // An unreadable folder stays in the tree without contents.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());

    for (const auto& name : names) {
        const std::string subpath = relativeFolder.empty() ? name : relativeFolder + "/" + name;
        const std::string fullPath = path + "/" + subpath;
        if (isJunkEntry(name)) {
            fs::remove_all(fullPath, ec);
            if (ec) printLine(ec.message());
            continue;
        }
        auto node = createChildNode(subpath, path);
        if (node->_indent != level)
            printLine("WARNUNG: Die Verschachtelungstiefe unterscheidet sich! ( indent: " +
                      filetexts::decimal(node->_indent) + " / level: " + filetexts::decimal(level) + " )");
        node->_indent = level;
        // Links are listed, not followed. The entries of a folder are found under it
        // through the walk's record; a folder that could not be described is not in
        // that record, so its entries are left out (its error line says why) rather
        // than attached to the root.
        const bool recorded = !fileTree.filelist.empty() && fileTree.filelist.back() == node;
        if (recorded && fs::symlink_status(fullPath, ec).type() == fs::file_type::directory)
            walk(path, subpath, level + 1);
    }
}

bool FileEnumerator::createRootNode(const std::string& path) {
    const auto existence = fsquery::fileExists(path);
    if (!existence.isDirectory) {
        printLine("Root muss ein Ordner sein.");
        return false;
    }
    auto root = std::make_shared<Folder>();
    root->_indent = 0;
    root->_expanded = true;
    root->rootpath = path;
    root->exists = existence.exists;
    root->isDirectory = existence.isDirectory;
    setAccessFlags(*root, path);
    fsquery::AttributeError error;
    // The listed folder itself is described, also when the path is a link to it.
    auto attributes = fsquery::attributesOfItem(path, &error, true);
    if (!attributes) {
        // The tree keeps what it had rather than mixing a new root with old contents.
        printLine(error.localizedDescription());
        return false;
    }
    root->attributes = std::move(*attributes);
    root->uid = root->getSystemFileNumber();
    fileTree.root = std::move(root);
    return true;
}

std::shared_ptr<File> FileEnumerator::createChildNode(const std::string& subpath, const std::string& path) {
    const std::string fullPath = path + "/" + subpath;
    const auto existence = fsquery::fileExists(fullPath);
    std::shared_ptr<File> node = existence.isDirectory ? std::make_shared<Folder>() : std::make_shared<File>();
    node->exists = existence.exists;
    node->isDirectory = existence.isDirectory;
    node->rootpath = path;
    node->setSubpath(subpath);
    fileTree.findParent(node);
    setAccessFlags(*node, fullPath);
    fsquery::AttributeError error;
    auto attributes = fsquery::attributesOfItem(fullPath, &error);
    if (!attributes) {
        printLine(error.description());
        return node;
    }
    node->attributes = std::move(*attributes);
    node->uid = node->getSystemFileNumber();
    fileTree.filelist.push_back(node);
    return node;
}
