#pragma once
// The array add-on's methods in the generic convention, each calling the add-on's own
// method (the sorts call ScriptArraySort.h's instead, the searches, the comparison and
// the reverse ScriptArraySearch.h's): what the host wraps when the add-on registers
// them natively. Called on the thread that runs the script.

#include <angelscript.h>

namespace AngelScript {
class CScriptArray;
}

namespace scriptcalls {

// An element by index, native (object last): each is refused while the array is busy
// as ScriptBusyContainers.h describes, for writing or for reading.
void* arrayElementToWrite(AngelScript::asUINT index, AngelScript::CScriptArray* self);
const void* arrayElementToRead(AngelScript::asUINT index, const AngelScript::CScriptArray* self);
void arraySortAsc(AngelScript::asIScriptGeneric* gen);
void arraySortAscRange(AngelScript::asIScriptGeneric* gen);
void arraySortDesc(AngelScript::asIScriptGeneric* gen);
void arraySortDescRange(AngelScript::asIScriptGeneric* gen);
void arraySortBy(AngelScript::asIScriptGeneric* gen);
void arrayReverse(AngelScript::asIScriptGeneric* gen);
void arrayFind(AngelScript::asIScriptGeneric* gen);
void arrayFindFrom(AngelScript::asIScriptGeneric* gen);
void arrayFindByRef(AngelScript::asIScriptGeneric* gen);
void arrayFindByRefFrom(AngelScript::asIScriptGeneric* gen);
void arrayEquals(AngelScript::asIScriptGeneric* gen);
void arrayRemoveAt(AngelScript::asIScriptGeneric* gen);
void arrayRemoveLast(AngelScript::asIScriptGeneric* gen);
void arrayRemoveRange(AngelScript::asIScriptGeneric* gen);
void arrayReserve(AngelScript::asIScriptGeneric* gen);

} // namespace scriptcalls
