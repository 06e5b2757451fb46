#include "core/script/ScriptStringLists.h"

#include "core/script/ScriptCopyCost.h"
#include "core/script/ScriptTextSearch.h"
#include "platform/dispatch/ScriptMemoryPool.h"

#include <angelscript.h>
#include <scriptarray.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

using namespace AngelScript;

namespace {

// Looks at the clock every so many parts of a split or join, or every so many bytes
// that a split's searches passed over since the last look: one search stops itself
// past the call's time, but a short delimiter found every few bytes ends each search
// long before it would look.
class PartCheck {
public:
    // True once the script's call is past its time (the script is then stopped).
    bool late(std::size_t at = 0) {
        if (++parts_ < PARTS_BETWEEN_CHECKS && at - checkedAt_ < scripttext::STEPS_BETWEEN_CHECKS) return false;
        parts_ = 0;
        checkedAt_ = at;
        return scripttext::scriptCallOverdue();
    }

private:
    static constexpr std::size_t PARTS_BETWEEN_CHECKS = 1024;
    std::size_t parts_ = 0;
    std::size_t checkedAt_ = 0;
};

// The parts of `text` between the delimiters, in order; an empty delimiter parts
// nothing, so the whole text is the one part. The array is sized once, for every part:
// when it cannot be (the script's memory is spent), the array has set the script's
// exception and comes back empty, and nothing is written into it. Past the call's time
// the parts not yet made stay empty, and the script stops.
CScriptArray* split(asITypeInfo* type, const std::string& delimiter, const std::string& text) {
    CScriptArray* parts = CScriptArray::Create(type);
    if (!parts) return nullptr;
    asUINT count = 1;
    PartCheck counting;
    if (!delimiter.empty())
        for (std::size_t at = scripttext::find(text, delimiter, 0, scripttext::scriptCallOverdue);
             at != scripttext::npos && !counting.late(at);
             at = scripttext::find(text, delimiter, at + delimiter.size(), scripttext::scriptCallOverdue))
            ++count;
    // Past the call's time the count may be short: nothing is made, and the script stops.
    if (scripttext::scriptCallOverdue()) return parts;
    // Each part is a string object of its own: a text of delimiters alone makes many
    // times its size. Past the script's budget nothing is made.
    const std::size_t bytes =
        scriptcost::add(ScriptMemoryPool::blockCost(scriptcost::times(count, sizeof(void*))),
                        scriptcost::times(count, ScriptMemoryPool::blockCost(sizeof(std::string))));
    if (!ScriptMemoryPool::admit(bytes)) return parts;
    parts->Resize(count);
    if (parts->GetSize() != count) return parts;
    PartCheck filling;
    std::size_t from = 0;
    for (asUINT i = 0; i + 1 < count; ++i) {
        const std::size_t at = scripttext::find(text, delimiter, from);
        static_cast<std::string*>(parts->At(i))->assign(text, from, at - from);
        from = at + delimiter.size();
        if (filling.late(from)) return parts;
    }
    static_cast<std::string*>(parts->At(count - 1))->assign(text, from, std::string::npos);
    return parts;
}

void splitGeneric(asIScriptGeneric* gen) {
    const auto* text = static_cast<const std::string*>(gen->GetObject());
    const auto* delimiter = *static_cast<const std::string**>(gen->GetAddressOfArg(0));
    // The array type from the function's own return type: no declaration is parsed here.
    asITypeInfo* type = gen->GetEngine()->GetTypeInfoById(gen->GetReturnTypeId());
    *static_cast<CScriptArray**>(gen->GetAddressOfReturnLocation()) = split(type, *delimiter, *text);
}

// The delimiter is repeated between every two parts: a long one joining many empty parts
// makes far more than the script holds. Past the script's budget, or its call's time,
// the text is empty.
std::size_t joinedLength(const CScriptArray& parts, const std::string& delimiter, PartCheck& check) {
    std::size_t length = scriptcost::times(parts.GetSize() > 0 ? parts.GetSize() - 1 : 0, delimiter.size());
    for (asUINT i = 0; i < parts.GetSize() && !check.late(); ++i)
        length = scriptcost::add(length, static_cast<const std::string*>(parts.At(i))->size());
    return length;
}

void joinGeneric(asIScriptGeneric* gen) {
    const auto* parts = *static_cast<const CScriptArray**>(gen->GetAddressOfArg(0));
    const auto* delimiter = *static_cast<const std::string**>(gen->GetAddressOfArg(1));
    auto* joined = new (gen->GetAddressOfReturnLocation()) std::string();
    PartCheck check;
    const std::size_t length = joinedLength(*parts, *delimiter, check);
    if (scripttext::scriptCallOverdue() || !ScriptMemoryPool::admit(scriptcost::text(length))) return;
    joined->reserve(length);
    for (asUINT i = 0; i < parts->GetSize(); ++i) {
        if (i > 0) *joined += *delimiter;
        *joined += *static_cast<const std::string*>(parts->At(i));
        if (check.late(joined->size())) {
            joined->clear();
            return;
        }
    }
}

void require(int result) {
    if (result >= 0) return;
    std::fprintf(stderr, "Assertion failed: the string lists could not be registered (%d)\n", result);
    std::abort();
}

} // namespace

void RegisterBoundedStringLists(asIScriptEngine* engine) {
    require(engine->RegisterObjectMethod("string", "array<string>@ split(const string &in) const",
                                         asFUNCTION(splitGeneric), asCALL_GENERIC));
    require(engine->RegisterGlobalFunction("string join(const array<string> &in, const string &in)",
                                           asFUNCTION(joinGeneric), asCALL_GENERIC));
}
