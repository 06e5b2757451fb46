#pragma once
// Copies a folder with all its content to a destination that must not exist yet:
// into a hidden temporary sibling first, renamed into place at the end without
// replacing anything that appeared there meanwhile. On failure nothing is left
// at the destination and `error` says why.

#include <string>

bool copyFolderIntoPlace(const std::string& source, const std::string& destination, std::string& error);
