#pragma once
// A stand-in for an array or dictionary call that may run script code, wrapped so
// that script code run meanwhile cannot change the containers it works on (see
// ScriptBusyContainers.h), and without the library's collector stepping after each
// piece of it (see ScriptNestedCalls.h). A refused call does nothing and returns
// nothing usable: the script stops with the exception at once.

#include "core/script/ScriptBusyContainers.h"
#include "core/script/ScriptNestedCalls.h"

#include <angelscript.h>
#include <scriptarray.h>
#include <scriptdictionary.h>

namespace scriptbusy {

using GenericFunction = void (*)(AngelScript::asIScriptGeneric*);

// Holds a reference for the call: script code that drops the last handle to the
// container (or the source) meanwhile must not free it under the call. A dictionary's
// entry is no object of its own: its dictionary keeps it.
template <Container kind> class KeptAlive {
public:
    explicit KeptAlive(const void* object) : object_(object) {
        if (object_) adjust(+1);
    }
    ~KeptAlive() {
        if (object_) adjust(-1);
    }
    KeptAlive(const KeptAlive&) = delete;
    KeptAlive& operator=(const KeptAlive&) = delete;

private:
    void adjust(int by) const {
        if constexpr (kind == Container::Array) {
            const auto* array = static_cast<const AngelScript::CScriptArray*>(object_);
            by > 0 ? array->AddRef() : array->Release();
        } else if constexpr (kind == Container::Dictionary) {
            const auto* dictionary = static_cast<const AngelScript::CScriptDictionary*>(object_);
            by > 0 ? dictionary->AddRef() : dictionary->Release();
        }
    }

    const void* object_;
};

// `sourceArg`: the argument holding a second container of the same kind that the call
// copies or compares from, or -1. `keyArg`: the key of the only dictionary entry the
// call may free, or -1.
template <GenericFunction inner, Container kind, Access access, int sourceArg = -1, int keyArg = -1>
void guarded(AngelScript::asIScriptGeneric* gen) {
    const void* container = gen->GetObject();
    const void* source = sourceArg >= 0 ? gen->GetArgAddress(sourceArg) : nullptr;
    const auto* key = keyArg >= 0 ? static_cast<const std::string*>(gen->GetArgAddress(keyArg)) : nullptr;
    // Released after the hold is let go: a container freed here may run script code
    // that makes a new one at the same address.
    const KeptAlive<kind> keptContainer(container);
    const KeptAlive<kind> keptSource(source);
    const Hold hold(container, source, kind, access, key);
    const scriptnested::CollectorPaused collector(gen->GetEngine());
    if (hold.held()) inner(gen);
}

// A call that runs no script code but changes the container, or hands out a writable
// reference into it.
template <GenericFunction inner, Container kind> void changing(AngelScript::asIScriptGeneric* gen) {
    if (mayChange(gen->GetObject(), kind)) inner(gen);
}

// A call that only reads.
template <GenericFunction inner, Container kind> void reading(AngelScript::asIScriptGeneric* gen) {
    if (mayRead(gen->GetObject(), kind)) inner(gen);
}

} // namespace scriptbusy
