/*
 * Refuses names that would leave the preset folders, and logs each refusal.
 */
#include "audiounit/PresetFileName.h"

#include "support/Extensions.h"

bool isAcceptablePresetFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool checkPresetFileName(const std::string& name, const std::string& operation) {
    if (isAcceptablePresetFileName(name)) return true;
    std::string shown;
    // A NUL is shown as \0 so the logged name stays whole and visible.
    for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    debugprint(operation + " : ERROR: The name '" + shown + "' cannot be used as a file name.");
    return false;
}
