/*
 * Generic-convention entry points for script arrays: each takes the array and its arguments out of
 * the asIScriptGeneric and passes them to a CScriptArray method or to the scriptsort and
 * scriptsearch functions. Any result goes back into the generic. The two native element accessors
 * ask scriptbusy first and return null instead of an address while the array is busy.
 */
#include "core/script/ScriptContainerCalls.h"

#include "core/script/ScriptArraySearch.h"
#include "core/script/ScriptArraySort.h"
#include "core/script/ScriptBusyContainers.h"

#include <scriptarray.h>

using namespace AngelScript;

namespace scriptcalls {
namespace {

// The generic's object pointer is cast again at each use, so the generic must be bound to a
// CScriptArray.
CScriptArray& array(asIScriptGeneric* gen) { return *static_cast<CScriptArray*>(gen->GetObject()); }
asUINT uintArg(asIScriptGeneric* gen, asUINT n) { return gen->GetArgDWord(n); }

} // namespace

// mayChange refuses an array found busy even when it is held as readable, while mayRead below
// refuses only one held without read access. An array under a read hold can still be read by the
// script its call runs, but never written.
void* arrayElementToWrite(asUINT index, CScriptArray* self) {
    return scriptbusy::mayChange(self, scriptbusy::Container::Array) ? self->At(index) : nullptr;
}

const void* arrayElementToRead(asUINT index, const CScriptArray* self) {
    return scriptbusy::mayRead(self, scriptbusy::Container::Array) ? self->At(index) : nullptr;
}

// The whole-array forms pass start 0 and GetSize(); the range forms pass arguments 0 and 1 on
// unchanged.
void arraySortAsc(asIScriptGeneric* gen) { scriptsort::sortByOrder(array(gen), 0, array(gen).GetSize(), true); }
void arraySortAscRange(asIScriptGeneric* gen) {
    scriptsort::sortByOrder(array(gen), uintArg(gen, 0), uintArg(gen, 1), true);
}
void arraySortDesc(asIScriptGeneric* gen) { scriptsort::sortByOrder(array(gen), 0, array(gen).GetSize(), false); }
void arraySortDescRange(asIScriptGeneric* gen) {
    scriptsort::sortByOrder(array(gen), uintArg(gen, 0), uintArg(gen, 1), false);
}

// Argument 0 is the comparison function and arguments 1 and 2 are the range.
void arraySortBy(asIScriptGeneric* gen) {
    auto* less = static_cast<asIScriptFunction*>(gen->GetArgAddress(0));
    scriptsort::sortByCallback(array(gen), less, uintArg(gen, 1), uintArg(gen, 2));
}

void arrayReverse(asIScriptGeneric* gen) { scriptsearch::reverse(array(gen)); }

void arrayFind(asIScriptGeneric* gen) {
    gen->SetReturnDWord(static_cast<asDWORD>(scriptsearch::find(array(gen), 0, gen->GetArgAddress(0))));
}
void arrayFindFrom(asIScriptGeneric* gen) {
    gen->SetReturnDWord(static_cast<asDWORD>(scriptsearch::find(array(gen), uintArg(gen, 0), gen->GetArgAddress(1))));
}
void arrayFindByRef(asIScriptGeneric* gen) {
    gen->SetReturnDWord(static_cast<asDWORD>(scriptsearch::findByRef(array(gen), 0, gen->GetArgAddress(0))));
}
void arrayFindByRefFrom(asIScriptGeneric* gen) {
    gen->SetReturnDWord(
        static_cast<asDWORD>(scriptsearch::findByRef(array(gen), uintArg(gen, 0), gen->GetArgAddress(1))));
}

// The bool result travels back as a single byte, 1 or 0.
void arrayEquals(asIScriptGeneric* gen) {
    const auto& other = *static_cast<const CScriptArray*>(gen->GetArgAddress(0));
    gen->SetReturnByte(scriptsearch::equal(array(gen), other) ? 1 : 0);
}

void arrayRemoveAt(asIScriptGeneric* gen) { array(gen).RemoveAt(uintArg(gen, 0)); }
void arrayRemoveLast(asIScriptGeneric* gen) { array(gen).RemoveLast(); }
void arrayRemoveRange(asIScriptGeneric* gen) { array(gen).RemoveRange(uintArg(gen, 0), uintArg(gen, 1)); }
void arrayReserve(asIScriptGeneric* gen) { array(gen).Reserve(uintArg(gen, 0)); }

} // namespace scriptcalls
