#pragma once
// What the array calls done here (the sorts, the searches, the comparison of two
// arrays) share: the array add-on's cached opCmp and opEquals, script code run for one
// comparison at a time on the running script's context, a count of work that asks for
// the call's time now and then, and the library's collector held off meanwhile.
//
// The library runs a step of its collector at the end of every script function it
// executes, nested ones too, and a step may walk every handle of a large array: one
// step per comparison made a search of n handles cost n² (100,000 handles took 13 s
// on a bare engine). While a library call runs script code the collector waits; the
// script's own call runs as many steps as objects were made when it ends, as it does
// after a loop of the same comparisons written in script.
//
// Called on the thread that runs the script; no heap call.

#include <angelscript.h>

#include <cstddef>

namespace scriptnested {

// Why a call ended before it was done.
enum class Halt { none, time, aborted, exception };

// What the array add-on keeps per array type (its opCmp and opEquals, looked up once),
// under its user-data key: read here as the add-on's own calls read it.
struct AddOnArrayCache {
    AngelScript::asIScriptFunction* cmpFunc;
    AngelScript::asIScriptFunction* eqFunc;
    int cmpFuncReturnCode;
    int eqFuncReturnCode;
};
const AddOnArrayCache* addOnArrayCache(const AngelScript::asITypeInfo* arrayType);

// The add-on's exception for elements it cannot compare: "Type 'T' does not have a
// matching <methods> method", or "has multiple matching <methods> methods".
void raiseNotComparable(const AngelScript::asITypeInfo* arrayType, bool multiple, const char* methods);

// Units of work (a comparison of numbers, a swap) between two looks at the clock; a
// comparison that runs script code counts for many.
inline constexpr std::size_t CHECK_EVERY = std::size_t{1} << 12;
inline constexpr std::size_t SCRIPT_COMPARISON = 64;

// Stops the script that runs on this thread (its call is past its time): it ends at its
// next instruction, and its call reports the time line.
void stopRunningScript();

// Counts work and asks for the running call's time every CHECK_EVERY units.
class WorkCheck {
public:
    // True once the call is past its time.
    bool late(std::size_t units) {
        if ((work_ += units) < CHECK_EVERY) return false;
        work_ = 0;
        return overdue();
    }

private:
    static bool overdue();
    std::size_t work_ = 0;
};

// The engine's automatic collection is off while it lives (and was on before).
class CollectorPaused {
public:
    explicit CollectorPaused(AngelScript::asIScriptEngine* engine);
    ~CollectorPaused();
    CollectorPaused(const CollectorPaused&) = delete;
    CollectorPaused& operator=(const CollectorPaused&) = delete;

private:
    AngelScript::asIScriptEngine* engine_; // null when nothing was paused
};

// Script code run for one comparison at a time, on the running script's context (its
// state pushed, as the add-on does) or, with none to reuse, on one of the engine's.
// Remembers how the last call that did not finish ended.
class NestedCalls {
public:
    explicit NestedCalls(AngelScript::asIScriptEngine* engine);
    NestedCalls(const NestedCalls&) = delete;
    NestedCalls& operator=(const NestedCalls&) = delete;

    AngelScript::asIScriptContext* context() const { return ctx_; }

    // After Prepare and the arguments: true when the call finished.
    bool execute();
    Halt halt() const { return halt_; }

    // Gives the context back and passes on how the call ended to the script that made
    // it: stopped (time, abort) or raising the exception again.
    void finish(Halt how);

private:
    AngelScript::asIScriptEngine* engine_;
    CollectorPaused collector_;
    AngelScript::asIScriptContext* ctx_ = nullptr;
    bool nested_ = false;
    Halt halt_ = Halt::none;
    char exception_[256] = {};
};

} // namespace scriptnested
