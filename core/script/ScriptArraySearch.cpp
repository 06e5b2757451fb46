#include "core/script/ScriptArraySearch.h"

#include "core/script/ScriptNestedCalls.h"

#include <scriptarray.h>

#include <cstdint>
#include <cstring>
#include <utility>

using namespace AngelScript;

namespace scriptsearch {
namespace {

using scriptnested::Halt;

// What a scan answers instead of an index.
constexpr long NONE_MATCHED = -1;
constexpr long PAST_ITS_TIME = -2;
constexpr long COMPARISON_ABORTED = -3;

// The first index of [from, to) where `match(i)` answers 1, or one of the answers above
// (`match` answers -1 when its script code was aborted). `cost`: the work of one match.
template <class Match> long scan(asUINT from, asUINT to, std::size_t cost, Match match) {
    scriptnested::WorkCheck clock;
    for (asUINT i = from; i < to; ++i) {
        const int answer = match(i);
        if (answer > 0) return i;
        if (answer < 0) return COMPARISON_ABORTED;
        if (clock.late(cost)) return PAST_ITS_TIME;
    }
    return NONE_MATCHED;
}

bool isNumber(int typeId) { return (typeId & ~asTYPEID_MASK_SEQNBR) == 0; }

// Calls `f.operator()<Value>()` with the C++ type of a number or enum element. 64-bit
// integers are compared by their whole value (the add-on compared their low 32 bits).
template <class F> long withNumberType(int typeId, F&& f) {
    switch (typeId) {
    case asTYPEID_BOOL: return f.template operator()<bool>();
    case asTYPEID_INT8: return f.template operator()<std::int8_t>();
    case asTYPEID_UINT8: return f.template operator()<std::uint8_t>();
    case asTYPEID_INT16: return f.template operator()<std::int16_t>();
    case asTYPEID_UINT16: return f.template operator()<std::uint16_t>();
    case asTYPEID_INT32: return f.template operator()<std::int32_t>();
    case asTYPEID_UINT32: return f.template operator()<std::uint32_t>();
    case asTYPEID_INT64: return f.template operator()<std::int64_t>();
    case asTYPEID_UINT64: return f.template operator()<std::uint64_t>();
    case asTYPEID_FLOAT: return f.template operator()<float>();
    case asTYPEID_DOUBLE: return f.template operator()<double>();
    default: return f.template operator()<std::int32_t>(); // enums
    }
}

const unsigned char* bufferOf(const CScriptArray& array) {
    return static_cast<const unsigned char*>(const_cast<CScriptArray&>(array).GetBuffer());
}

// The object (or handle) in slot i of an array of objects.
void* objectAt(const unsigned char* buffer, asUINT i) {
    void* object = nullptr;
    std::memcpy(&object, buffer + std::size_t{i} * sizeof object, sizeof object);
    return object;
}

// Two objects compared as the add-on compares them: by opEquals, else by opCmp == 0.
class ScriptEquality {
public:
    ScriptEquality(const scriptnested::AddOnArrayCache* cache, scriptnested::NestedCalls& calls)
        : function_(!cache ? nullptr : cache->eqFunc ? cache->eqFunc : cache->cmpFunc),
          byEquals_(cache && cache->eqFunc), byReference_(takesReference(function_)), calls_(calls) {}

    // 1 when equal, 0 when not (also when the call failed with an exception, as in the
    // add-on), -1 when it was aborted.
    int operator()(void* object, void* other) const {
        // A method called on null fails, which the add-on reads as "not equal"; so does a
        // null handle passed for a reference (script code would raise the null-pointer
        // exception; a registered method, the array's own ==, would read through it).
        if (!function_ || !object || (!other && byReference_)) return 0;
        asIScriptContext* ctx = calls_.context();
        if (ctx->Prepare(function_) < 0 || ctx->SetObject(object) < 0 || ctx->SetArgObject(0, other) < 0) return 0;
        if (!calls_.execute()) return calls_.halt() == Halt::aborted ? -1 : 0;
        return byEquals_ ? ctx->GetReturnByte() != 0 : static_cast<int>(ctx->GetReturnDWord()) == 0;
    }

private:
    static bool takesReference(asIScriptFunction* function) {
        int typeId = 0;
        return function && function->GetParam(0, &typeId) >= 0 && !(typeId & asTYPEID_OBJHANDLE);
    }

    asIScriptFunction* function_;
    bool byEquals_;
    bool byReference_;
    scriptnested::NestedCalls& calls_;
};

// Script code was run: how the scan ended goes back to the script that searched.
long finished(scriptnested::NestedCalls& calls, long answer) {
    calls.finish(answer == PAST_ITS_TIME ? Halt::time : answer == COMPARISON_ABORTED ? Halt::aborted : Halt::none);
    return answer;
}

long stopIfLate(long answer) {
    if (answer == PAST_ITS_TIME) scriptnested::stopRunningScript();
    return answer;
}

} // namespace

int find(const CScriptArray& array, asUINT startAt, void* value) {
    const int typeId = array.GetElementTypeId();
    const asUINT size = array.GetSize();
    const unsigned char* buffer = bufferOf(array);
    if (isNumber(typeId)) {
        const long at = withNumberType(typeId, [&]<class Value>() {
            const auto* values = reinterpret_cast<const Value*>(buffer);
            Value wanted;
            std::memcpy(&wanted, value, sizeof wanted);
            return scan(startAt, size, 1, [&](asUINT i) { return values[i] == wanted ? 1 : 0; });
        });
        return static_cast<int>(stopIfLate(at) >= 0 ? at : -1);
    }
    asITypeInfo* arrayType = array.GetArrayObjectType();
    const scriptnested::AddOnArrayCache* cache = scriptnested::addOnArrayCache(arrayType);
    if (!cache || (!cache->cmpFunc && !cache->eqFunc)) {
        scriptnested::raiseNotComparable(arrayType, cache && cache->eqFuncReturnCode == asMULTIPLE_FUNCTIONS,
                                         "opEquals or opCmp");
        return -1;
    }
    if (startAt >= size) return -1;
    const bool handles = (typeId & asTYPEID_OBJHANDLE) != 0;
    void* wanted = handles ? *static_cast<void**>(value) : value;
    scriptnested::NestedCalls calls(arrayType->GetEngine());
    if (!calls.context()) return -1;
    const ScriptEquality same(cache, calls);
    const long at = finished(calls, scan(startAt, size, scriptnested::SCRIPT_COMPARISON, [&](asUINT i) {
                                 void* element = objectAt(buffer, i);
                                 return handles && element == wanted ? 1 : same(element, wanted);
                             }));
    return static_cast<int>(at >= 0 ? at : -1);
}

int findByRef(const CScriptArray& array, asUINT startAt, void* ref) {
    const int typeId = array.GetElementTypeId();
    const asUINT size = array.GetSize();
    const unsigned char* buffer = bufferOf(array);
    long at = NONE_MATCHED;
    if (typeId & asTYPEID_MASK_OBJECT) {
        // A handle is looked for by the object it holds, an object by its address.
        void* wanted = (typeId & asTYPEID_OBJHANDLE) ? *static_cast<void**>(ref) : ref;
        at = scan(startAt, size, 1, [&](asUINT i) { return objectAt(buffer, i) == wanted ? 1 : 0; });
    } else {
        const std::size_t slot =
            static_cast<std::size_t>(array.GetArrayObjectType()->GetEngine()->GetSizeOfPrimitiveType(typeId));
        at = scan(startAt, size, 1, [&](asUINT i) { return buffer + i * slot == ref ? 1 : 0; });
    }
    return static_cast<int>(stopIfLate(at) >= 0 ? at : -1);
}

bool equal(const CScriptArray& a, const CScriptArray& b) {
    if (a.GetArrayObjectType() != b.GetArrayObjectType() || a.GetSize() != b.GetSize()) return false;
    const int typeId = a.GetElementTypeId();
    const asUINT size = a.GetSize();
    const unsigned char* x = bufferOf(a);
    const unsigned char* y = bufferOf(b);
    // The first pair that differs.
    if (isNumber(typeId)) {
        const long differs = withNumberType(typeId, [&]<class Value>() {
            const auto* xs = reinterpret_cast<const Value*>(x);
            const auto* ys = reinterpret_cast<const Value*>(y);
            return scan(0, size, 1, [&](asUINT i) { return xs[i] == ys[i] ? 0 : 1; });
        });
        return stopIfLate(differs) == NONE_MATCHED;
    }
    if (size == 0) return true;
    const bool handles = (typeId & asTYPEID_OBJHANDLE) != 0;
    scriptnested::NestedCalls calls(a.GetArrayObjectType()->GetEngine());
    if (!calls.context()) return false;
    const ScriptEquality same(scriptnested::addOnArrayCache(a.GetArrayObjectType()), calls);
    const long differs = finished(calls, scan(0, size, scriptnested::SCRIPT_COMPARISON, [&](asUINT i) {
                                      void* p = objectAt(x, i);
                                      void* q = objectAt(y, i);
                                      if (handles && p == q) return 0;
                                      const int answer = same(p, q);
                                      return answer < 0 ? -1 : 1 - answer;
                                  }));
    return differs == NONE_MATCHED;
}

namespace {
template <class Slot> void reverseSlots(Slot* slots, asUINT size) {
    scriptnested::WorkCheck clock;
    for (asUINT i = 0, j = size - 1; i < j; ++i, --j) {
        std::swap(slots[i], slots[j]);
        if (clock.late(1)) {
            scriptnested::stopRunningScript();
            return;
        }
    }
}
} // namespace

void reverse(CScriptArray& array) {
    const asUINT size = array.GetSize();
    if (size < 2) return;
    const int typeId = array.GetElementTypeId();
    const int slot = (typeId & asTYPEID_MASK_OBJECT)
                         ? static_cast<int>(sizeof(void*))
                         : array.GetArrayObjectType()->GetEngine()->GetSizeOfPrimitiveType(typeId);
    void* buffer = array.GetBuffer();
    switch (slot) {
    case 1: return reverseSlots(static_cast<std::uint8_t*>(buffer), size);
    case 2: return reverseSlots(static_cast<std::uint16_t*>(buffer), size);
    case 4: return reverseSlots(static_cast<std::uint32_t*>(buffer), size);
    default: return reverseSlots(static_cast<std::uint64_t*>(buffer), size);
    }
}

} // namespace scriptsearch
