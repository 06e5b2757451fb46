#include "core/ScriptBusyContainers.h"

#include <cstddef>

using namespace AngelScript;

namespace scriptbusy {
namespace {

// Each busy call holds one or two entries, and calls nest only through script code,
// so this bounds how deep such calls nest (far below the script's call depth).
constexpr std::size_t CAPACITY = 64;

struct Entry {
    const void* container;
    bool readable;
};

constinit thread_local Entry busy[CAPACITY] = {};
constinit thread_local std::size_t count = 0;
// The exception of a refusal inside the outermost busy call, raised again as each
// busy call returns.
constinit thread_local const char* pending = nullptr;

const Entry* find(const void* container) {
    for (std::size_t i = 0; i < count; ++i)
        if (busy[i].container == container) return &busy[i];
    return nullptr;
}

void refuse(Container kind) {
    pending = refusal(kind);
    if (asIScriptContext* ctx = asGetActiveContext()) ctx->SetException(pending);
}

} // namespace

const char* refusal(Container kind) {
    return kind == Container::Array
               ? "The array was used while it was being sorted, searched, copied, filled or emptied."
               : "The dictionary was used while it was being copied, filled or emptied.";
}

Hold::Hold(const void* container, const void* source, Container kind, Access access) {
    if (source == container) source = nullptr;
    const std::size_t needed = source ? 2 : 1;
    // Once a call was refused, every busy call on the way out refuses the calls its
    // callbacks make: the library goes on calling them, and nested calls would
    // otherwise repeat their work once per callback at every level.
    if (pending || find(container) || (source && find(source)) || count + needed > CAPACITY) {
        refuse(kind);
        return;
    }
    const bool readable = access == Access::Read;
    busy[count++] = {container, readable};
    // A source is only read from, but what it holds is copied or compared meanwhile.
    if (source) busy[count++] = {source, true};
    entries_ = static_cast<unsigned>(needed);
}

Hold::~Hold() {
    if (!held()) return;
    count -= entries_;
    if (!pending) return;
    asIScriptContext* ctx = asGetActiveContext();
    // An aborted script (its time or memory budget) keeps its own report; an exception
    // the library made of the refusal ("in a nested call") gives way to the refusal.
    if (ctx && ctx->GetState() != asEXECUTION_ABORTED) ctx->SetException(pending);
    if (count == 0) pending = nullptr;
}

bool mayChange(const void* container, Container kind) {
    if (count == 0 || !find(container)) return true;
    refuse(kind);
    return false;
}

bool mayRead(const void* container, Container kind) {
    if (count == 0) return true;
    const Entry* entry = find(container);
    if (!entry || entry->readable) return true;
    refuse(kind);
    return false;
}

} // namespace scriptbusy
