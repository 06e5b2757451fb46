#pragma once
// The text of a script as the library's compiler receives it: the script builder
// blanks `#include`, `#pragma`, `#!` and the code `#if` leaves out before it hands
// a section over, but only where its own pass finds them (between declarations,
// not inside a statement), and a `#endif` without its `#if` stays in. The bounds
// on build cost are measured on this text, so that nothing the compiler sees goes
// unmeasured and nothing it never sees is counted.

#include <angelscript.h>

#include <string>
#include <string_view>

namespace scriptdirectives {

// `code` with what the builder blanks turned into spaces (line breaks kept, so rows
// stay). The builder itself does the blanking, on a module of its own that is
// discarded at once; includes are not followed and every pragma is accepted.
std::string compiledText(AngelScript::asIScriptEngine& engine, std::string_view code);

} // namespace scriptdirectives
