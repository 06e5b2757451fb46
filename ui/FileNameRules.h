#pragma once
// Names of the files the plug-in window makes: its fixed folders, the free-name
// rule ("Name", "Name (1)", "Name (2)" …) and which typed names may be used at all.
// Any thread; the free-name rule asks the file system.

#include <functional>
#include <string>

namespace filenames {

// Relative to the Documents folder.
inline const std::string PLUGIN_FOLDER = "MOQ Ornitone";
inline const std::string USER_SCRIPT_FOLDER = "MOQ Ornitone/User Scripts";
inline const std::string USER_PRESET_FOLDER = "Presets/User";

bool endsWith(const std::string& text, const std::string& suffix);

// `name` when folder + name + extension is free, else "name (k)" for the first free
// k from 1 up; `taken` is told once when the plain name is taken.
std::string freeName(const std::string& folder, const std::string& name, const std::string& extension,
                     const std::function<void()>& taken);

// A typed name stays inside its folder and names a file: no '/', no NUL, not "." or "..".
// The empty name is handled by the dialogs (they take the proposed name).
bool isSafeFileName(const std::string& name);

} // namespace filenames
