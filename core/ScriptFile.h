#pragma once
// The script-facing `file` type: the file add-on's class and its script API, but
// opened the way every outside file is (regular files only, opened without blocking,
// what is read bounded), since a script may open a path from its render call. Register
// on the building thread; the calls run on whichever thread runs the script.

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

// Registers `file` with the add-on's declarations; refusals are printed through `host`.
void RegisterCheckedScriptFile(AngelScript::asIScriptEngine* engine, ScriptEngine* host);
