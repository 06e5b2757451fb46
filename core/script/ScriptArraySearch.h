#pragma once
// The array add-on's searches, its comparison of two arrays and its reverse, done
// here: the add-on's loops never ask for the time, so one call on a long array ran on
// past its budget and the script after it. These give the add-on's results (numbers
// and enums by value; objects and handles by the type's opEquals, else its opCmp; a
// handle also equal to the same handle, a null one equal to null alone) in time
// linear in the array, with no heap call, asking for the call's time every so many
// elements. Past it the call ends where it is and the script is stopped at once, with
// the time line. As in the add-on, an opEquals or opCmp that fails with an exception
// counts as "not equal" and the search goes on.
//
// Called on the thread that runs the script.

#include <angelscript.h>

namespace AngelScript {
class CScriptArray;
}

namespace scriptsearch {

// `find(startAt, value)`: the first index from `startAt` whose element equals `value`
// (the address of a value, or of a handle), or -1. A type with neither opEquals nor
// opCmp is the add-on's exception.
int find(const AngelScript::CScriptArray& array, AngelScript::asUINT startAt, void* value);
// `findByRef(startAt, ref)`: the first index from `startAt` that holds that very object
// (or handle), or -1.
int findByRef(const AngelScript::CScriptArray& array, AngelScript::asUINT startAt, void* ref);
// `a == b`: the same type and length, every pair of elements equal.
bool equal(const AngelScript::CScriptArray& a, const AngelScript::CScriptArray& b);
// `reverse()`, in place. Past the call's time it may end part-way (every element still
// in the array).
void reverse(AngelScript::CScriptArray& array);

} // namespace scriptsearch
