/*
 * Estimates the heap bytes a copy of a script value will take by walking the value. copyAt picks a
 * path by type id for script objects, strings, arrays and dictionaries, and these call back into
 * copyAt one level deeper. Every block is priced through ScriptMemoryPool::blockCost, and each
 * contained object's own block comes from element. All sums go through the saturating add and
 * times, so a huge value stops at the maximum instead of wrapping. Primitives, handles, other
 * types and anything past MAX_DEPTH count nothing, which keeps the result a lower bound.
 */
#include "core/script/ScriptCopyCost.h"

#include "platform/dispatch/ScriptMemoryPool.h"

#include <angelscript.h>
#include <scriptarray.h>
#include <scriptdictionary.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

using namespace AngelScript;

namespace scriptcost {
namespace {

// Values nest as deep as the script built them; past this depth the walk counts
// nothing more (still a lower bound), so it never overflows the calling stack.
constexpr int MAX_DEPTH = 32;

// Text up to this length lives inside the string object itself.
constexpr std::size_t INLINE_TEXT = 15;

bool named(const asITypeInfo* type, const char* name) { return type && std::strcmp(type->GetName(), name) == 0; }

std::size_t copyAt(asIScriptEngine& engine, const void* value, int typeId, int depth);

// An empty array counts 0 here; its own object and buffer block are added by element. A filled
// array counts one buffer of GetSize slots, pointer-sized for object or handle elements, so 10
// int32 elements give blockCost(40). Handle elements stop there, and value objects add each one's
// block plus what it holds.
std::size_t arrayCopy(asIScriptEngine& engine, const CScriptArray& array, int depth) {
    if (array.GetSize() == 0) return 0;
    const int elementType = array.GetElementTypeId();
    const bool objects = elementType & asTYPEID_MASK_OBJECT;
    const std::size_t slot =
        objects ? sizeof(void*) : static_cast<std::size_t>(engine.GetSizeOfPrimitiveType(elementType));
    std::size_t bytes = ScriptMemoryPool::blockCost(times(array.GetSize(), slot));
    if (!objects || (elementType & asTYPEID_OBJHANDLE)) return bytes;
    const std::size_t each = element(engine, elementType);
    for (asUINT i = 0; i < array.GetSize(); ++i)
        bytes = add(bytes, add(each, copyAt(engine, array.At(i), elementType, depth + 1)));
    return bytes;
}

std::size_t dictionaryCopy(asIScriptEngine& engine, const CScriptDictionary& dictionary, int depth) {
    std::size_t bytes = 0;
    // Each entry costs a node the size of the map's pair, plus its key text when that is longer
    // than 15 characters. Object values add their own block and contents; handle and primitive
    // values add nothing.
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
        bytes = add(bytes, add(ScriptMemoryPool::blockCost(sizeof(std::pair<const dictKey_t, CScriptDictValue>)),
                               text(it.GetKey().size())));
        const int typeId = it.GetTypeId();
        if ((typeId & asTYPEID_MASK_OBJECT) && !(typeId & asTYPEID_OBJHANDLE))
            bytes = add(bytes, add(element(engine, typeId), copyAt(engine, it.GetAddressOfValue(), typeId, depth + 1)));
    }
    return bytes;
}

// Only what the properties hold is counted; the object's own block is left to the caller's
// element.
std::size_t scriptObjectCopy(asIScriptEngine& engine, const asIScriptObject& object, int depth) {
    std::size_t bytes = 0;
    for (asUINT i = 0; i < object.GetPropertyCount(); ++i) {
        const int typeId = object.GetPropertyTypeId(i);
        if ((typeId & asTYPEID_MASK_OBJECT) && !(typeId & asTYPEID_OBJHANDLE))
            bytes = add(
                bytes, copyAt(engine, const_cast<asIScriptObject&>(object).GetAddressOfProperty(i), typeId, depth + 1));
    }
    return bytes;
}

std::size_t copyAt(asIScriptEngine& engine, const void* value, int typeId, int depth) {
    if (!value || depth > MAX_DEPTH) return 0;
    if (!(typeId & asTYPEID_MASK_OBJECT) || (typeId & asTYPEID_OBJHANDLE)) return 0;
    const asITypeInfo* type = engine.GetTypeInfoById(typeId);
    if (!type) return 0;
    if (type->GetFlags() & asOBJ_SCRIPT_OBJECT)
        return scriptObjectCopy(engine, *static_cast<const asIScriptObject*>(value), depth);
    if (named(type, "string")) return text(static_cast<const std::string*>(value)->size());
    if (named(type, "array")) return arrayCopy(engine, *static_cast<const CScriptArray*>(value), depth);
    if (named(type, "dictionary")) return dictionaryCopy(engine, *static_cast<const CScriptDictionary*>(value), depth);
    return 0;
}

} // namespace

std::size_t add(std::size_t a, std::size_t b) {
    return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

// Zero on either side returns 0 before the division. Otherwise an overflowing product saturates: a
// count of 2^40 times 2^30 on 64 bits gives the maximum.
std::size_t times(std::size_t count, std::size_t each) {
    if (count == 0 || each == 0) return 0;
    return count > std::numeric_limits<std::size_t>::max() / each ? std::numeric_limits<std::size_t>::max()
                                                                  : count * each;
}

// A string of up to 15 characters costs nothing; 16 characters cost blockCost(17), one byte more
// than the length.
std::size_t text(std::size_t length) { return length > INLINE_TEXT ? ScriptMemoryPool::blockCost(add(length, 1)) : 0; }

std::size_t copy(asIScriptEngine& engine, const void* value, int typeId) { return copyAt(engine, value, typeId, 0); }

// Other types cost at least a one-byte block, since GetSize may report 0. Primitives and handles
// cost 0.
std::size_t element(asIScriptEngine& engine, int typeId) {
    if (!(typeId & asTYPEID_MASK_OBJECT) || (typeId & asTYPEID_OBJHANDLE)) return 0;
    const asITypeInfo* type = engine.GetTypeInfoById(typeId);
    if (!type) return 0;
    // An array object comes with a buffer of its own, empty or not.
    if (named(type, "array"))
        return add(ScriptMemoryPool::blockCost(sizeof(CScriptArray)), ScriptMemoryPool::blockCost(1));
    if (named(type, "dictionary")) return ScriptMemoryPool::blockCost(sizeof(CScriptDictionary));
    return ScriptMemoryPool::blockCost(std::max<std::size_t>(1, static_cast<std::size_t>(type->GetSize())));
}

} // namespace scriptcost
