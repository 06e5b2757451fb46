#pragma once
// The math functions scripts see: the add-on's whole set, with the results its
// native registration gives. Register on the building thread.

namespace AngelScript {
class asIScriptEngine;
}

void RegisterWholeScriptMath(AngelScript::asIScriptEngine* engine);
