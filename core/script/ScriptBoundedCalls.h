#pragma once
// The string, array and dictionary add-ons, registered with the host's stand-ins for
// every call whose memory is not bounded by what the script already holds: a length
// or a width the script names (`resize`, the format functions, `array<T>(n)`), copies
// made n times (`array<T>(n, value)`), and copies of what the script holds (text
// joined or added, arrays inserted into themselves, dictionaries). A stand-in works
// out first what the call will make at least; when that would take the running
// script past its memory budget, or the script's stop is already pending, the call
// makes nothing and the script stops with the budget line, rather than running to its
// end first. The searches (`findFirst` and its kin) take time linear in the text and
// the part looked for. Within the budget each call does exactly what the add-on does.
// Registered on the building thread; the stand-ins run on whichever thread runs the
// script, and call no heap of their own.

namespace AngelScript {
class asIScriptEngine;
}

// Registers the string add-on (with its factory left to the caller), the array add-on
// (as `array<T>`, not the default array) and the dictionary add-on, in that order.
void RegisterBoundedContainers(AngelScript::asIScriptEngine* engine);
