#pragma once
// Tearing down a script whose objects hold one another in long chains, and whose
// destructors may still reach its globals.
//
// The engine library's collector destroys only objects that nothing but itself
// holds, and scans its whole list again after each object it destroys. A chain of
// script objects, each holding the next, therefore comes down one object per scan:
// the teardown took time with the square of the chain's length (30,000 nodes took
// 7 s, 300,000 more than two minutes, on the thread that unloads the script).
// Releasing what the objects hold of one another first leaves each held by the
// collector alone, and one scan destroys them all.

#include <angelscript.h>

#include <utility>
#include <vector>

namespace scriptobjects {

// Below this many collected objects the teardown stays the library's own, so that
// the destructors of an ordinary script see the members they always saw; above it
// the links are released first (destructors then find their handles null, as they
// do for objects the collector frees from a cycle).
inline constexpr AngelScript::asUINT RELEASE_LINKS_FROM = 4096;

// Releases the references between the objects the engine's collector holds, once
// they are at least RELEASE_LINKS_FROM; for a script whose module was discarded, so
// that nothing its globals held is emptied while script code can still reach it. The
// destructors this runs get a context of the engine's RequestContext.
void ReleaseLinksBeforeTeardown(AngelScript::asIScriptEngine* engine);

// Keeps what the module's global variables hold alive while the module is discarded
// and lets go of it afterwards. The discard releases the globals one by one and empties
// each only after it released it: a destructor run meanwhile could reach the list that
// is being destroyed under it. Released here, every global is already empty, and a
// destructor that reaches one meets the library's null-pointer exception.
class GlobalsHeldOverDiscard {
public:
    // The module's globals must have been set up (ResetGlobalVars): before, they hold
    // whatever their memory held.
    explicit GlobalsHeldOverDiscard(AngelScript::asIScriptModule* module);
    ~GlobalsHeldOverDiscard();
    GlobalsHeldOverDiscard(const GlobalsHeldOverDiscard&) = delete;
    GlobalsHeldOverDiscard& operator=(const GlobalsHeldOverDiscard&) = delete;

private:
    AngelScript::asIScriptEngine* engine_;
    std::vector<std::pair<void*, AngelScript::asITypeInfo*>> held_;
};

} // namespace scriptobjects
