#include "core/script/ScriptBusyContainers.h"

#include <scriptdictionary.h>

#include <cstddef>
#include <utility>

using namespace AngelScript;

namespace scriptbusy {
namespace {

// Each busy call holds one or two entries, and calls nest only through script code,
// so this bounds how deep such calls nest (far below the script's call depth).
constexpr std::size_t CAPACITY = 64;

struct Entry {
    const void* container;
    bool readable;
    bool dictionaryValue;
};

constinit thread_local Entry busy[CAPACITY] = {};
constinit thread_local std::size_t count = 0;
// The exception of a refusal inside the outermost busy call, raised again as each
// busy call returns.
constinit thread_local const char* pending = nullptr;
constinit thread_local std::size_t busyValues = 0;

const Entry* find(const void* container) {
    for (std::size_t i = 0; i < count; ++i)
        if (busy[i].container == container) return &busy[i];
    return nullptr;
}

// Where a dictionary keeps an entry's value beside its key; measured on a real entry,
// as the add-on offers no way from an entry to its value.
const std::ptrdiff_t VALUE_AFTER_KEY = [] {
    const std::pair<const dictKey_t, CScriptDictValue> entry;
    return reinterpret_cast<const char*>(&entry.second) - reinterpret_cast<const char*>(&entry.first);
}();

bool busyValue(const CScriptDictionary::CIterator& entry) {
    const void* value = reinterpret_cast<const char*>(&entry.GetKey()) + VALUE_AFTER_KEY;
    for (std::size_t i = 0; i < count; ++i)
        if (busy[i].dictionaryValue && busy[i].container == value) return true;
    return false;
}

// Whether the entry under `key` of `dictionary` (any entry, without a key) is being
// assigned: a call that may free it must leave it alone. Looks only while such an
// assignment runs.
bool holdsBusyValue(const void* dictionary, const std::string* key) {
    if (busyValues == 0) return false;
    const auto& entries = *static_cast<const CScriptDictionary*>(dictionary);
    if (key) {
        const auto entry = entries.find(*key);
        return entry != entries.end() && busyValue(entry);
    }
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (busyValue(it)) return true;
    return false;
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

Hold::Hold(const void* container, const void* source, Container kind, Access access, const std::string* key) {
    if (source == container) source = nullptr;
    const std::size_t needed = source ? 2 : 1;
    // Once a call was refused, every busy call on the way out refuses the calls its
    // callbacks make: the library goes on calling them, and nested calls would
    // otherwise repeat their work once per callback at every level.
    const bool frees = kind == Container::Dictionary && access == Access::None;
    if (pending || find(container) || (source && find(source)) || count + needed > CAPACITY ||
        (frees && holdsBusyValue(container, key))) {
        refuse(kind);
        return;
    }
    const bool readable = access == Access::Read;
    const bool value = kind == Container::DictionaryValue;
    busy[count++] = {container, readable, value};
    // A source is only read from, but what it holds is copied or compared meanwhile.
    if (source) busy[count++] = {source, true, value};
    entries_ = static_cast<unsigned>(needed);
    if (value) busyValues += entries_;
}

Hold::~Hold() {
    if (!held()) return;
    for (std::size_t i = count - entries_; i < count; ++i)
        if (busy[i].dictionaryValue) --busyValues;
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
