#pragma once
// Preset and file names come from users and hosts and are joined to the preset
// folders: a name that is empty, "." or "..", or holds "/" or NUL would reach
// outside them, so it is refused.

#include <string>

bool isAcceptablePresetFileName(const std::string& name);
// Logs "<operation> : ERROR: The name '<name>' cannot be used as a file name."
// through debugprint when the name is refused; returns whether it is acceptable.
bool checkPresetFileName(const std::string& name, const std::string& operation);
