/*
 * Copies a folder tree into a hidden temporary sibling of the destination. It renames the copy
 * into place only if nothing exists there yet, and removes the temporary copy on any failure.
 */
#include "audiounit/FolderCopy.h"

#include "support/Extensions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>

namespace fs = std::filesystem;

bool copyFolderIntoPlace(const std::string& source, const std::string& destination, std::string& error) {
    fs::path dest(destination);
    while (!dest.empty() && !dest.has_filename()) dest = dest.parent_path(); // drop a trailing "/"
    // For "/docs/Presets/Factory/" the copy goes to "/docs/Presets/.Factory.<unique name>" in the
    // same folder, so the final rename stays on one file system.
    const fs::path temp = dest.parent_path() / ("." + dest.filename().string() + "." + String::uniqueName("partial"));
    std::error_code ec;
    // Documents itself may not exist yet on a fresh account.
    fs::create_directories(dest.parent_path(), ec);
    if (!ec) fs::copy(source, temp, fs::copy_options::recursive, ec);
    if (!ec && renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) != 0)
        ec = std::error_code(errno, std::generic_category());
    if (!ec) return true;
    error = ec.message();
    std::error_code ignored;
    fs::remove_all(temp, ignored);
    return false;
}
