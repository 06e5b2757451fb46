#pragma once
// The script-facing `file` and `filesystem` types: the add-ons' classes and script
// API, but held to what ScriptFileAccess allows. A file is opened the way every
// outside file is (regular files only, opened without blocking, what is read
// bounded), since a script may open a path from its render call; nothing is opened
// on a pseudo file system; what is written, made, deleted or moved lies inside the
// places the sandbox grants; open files and written bytes are bounded. Register on
// the building thread; the calls run on whichever thread runs the script.

#include <cstdint>

namespace AngelScript {
class asIScriptEngine;
}
class ScriptEngine;

namespace scriptfile {
// The most a script reads of one file: larger files are refused when opened for
// reading, and one read never makes a longer string.
inline constexpr std::uint64_t READ_LIMIT = std::uint64_t{16} << 20;
} // namespace scriptfile

// Register `file` and `filesystem` with the add-ons' declarations; refusals are
// printed through `host`.
void RegisterCheckedScriptFile(AngelScript::asIScriptEngine* engine, ScriptEngine* host);
void RegisterCheckedScriptFileSystem(AngelScript::asIScriptEngine* engine, ScriptEngine* host);
