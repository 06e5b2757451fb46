#pragma once
// The script's `string::split` and `join`. The string add-on's own split never ends
// on an empty delimiter (each search finds it again where it stood) and writes into
// an array it grew without checking that it could: a script could hold the render
// thread for good, or have a refused buffer written through. Registered on the
// building thread, in the add-on's place; called on whichever thread runs the script.

namespace AngelScript {
class asIScriptEngine;
}

// Registers `array<string>@ string::split(const string &in) const` and
// `string join(const array<string> &in, const string &in)`. The array add-on must
// be registered first.
void RegisterBoundedStringLists(AngelScript::asIScriptEngine* engine);
