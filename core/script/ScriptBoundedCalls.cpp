#include "core/script/ScriptBoundedCalls.h"

#include "core/script/ScriptContainerCalls.h"
#include "core/script/ScriptCopyCost.h"
#include "core/script/ScriptGuardedCall.h"
#include "core/script/ScriptNestedCalls.h"
#include "core/script/ScriptRegistrationFilter.h"
#include "core/script/ScriptTextSearch.h"
#include "platform/dispatch/ScriptMemoryPool.h"

#include <scriptarray.h>
#include <scriptdictionary.h>
#include <scriptstdstring.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

using namespace AngelScript;
using scriptcost::add;
using scriptcost::text;
using scriptcost::times;

namespace {

using String = std::string;

// The add-on's own function, with the signature its declaration and convention imply
// (the engine calls it the same way).
template <class Function> Function original(asIScriptGeneric* gen) {
    return reinterpret_cast<Function>(gen->GetAuxiliary());
}

String& self(asIScriptGeneric* gen) { return *static_cast<String*>(gen->GetObject()); }
const String& stringArg(asIScriptGeneric* gen, asUINT n) { return *static_cast<const String*>(gen->GetArgAddress(n)); }

// Text a string of `length` characters allocates when it grows past what it holds.
std::size_t growth(const String& target, std::size_t length) { return length > target.capacity() ? text(length) : 0; }

// ---- text ---------------------------------------------------------------------------
// A refused call that returns text returns it empty; one that returns the string itself
// returns it unchanged. The script stops at its next instruction either way.

// Whether a call that returns text may make `bytes`; if not, its result is empty text.
bool admitText(asIScriptGeneric* gen, std::size_t bytes) {
    if (ScriptMemoryPool::admit(bytes)) return true;
    new (gen->GetAddressOfReturnLocation()) String();
    return false;
}

void copyConstruct(asIScriptGeneric* gen) {
    const String& other = stringArg(gen, 0);
    auto* target = static_cast<String*>(gen->GetObject());
    if (!ScriptMemoryPool::admit(text(other.size()))) {
        new (target) String();
        return;
    }
    new (target) String(other);
}

void assign(asIScriptGeneric* gen) {
    String& target = self(gen);
    const String& other = stringArg(gen, 0);
    if (ScriptMemoryPool::admit(growth(target, other.size()))) target = other;
    gen->SetReturnAddress(&target);
}

void addAssign(asIScriptGeneric* gen) {
    String& target = self(gen);
    const String& other = stringArg(gen, 0);
    if (ScriptMemoryPool::admit(growth(target, target.size() + other.size()))) target += other;
    gen->SetReturnAddress(&target);
}

void concatenate(asIScriptGeneric* gen) {
    const String& a = self(gen);
    const String& b = stringArg(gen, 0);
    if (!admitText(gen, text(a.size() + b.size()))) return;
    new (gen->GetAddressOfReturnLocation()) String(a + b);
}

void resize(asIScriptGeneric* gen) {
    String& target = self(gen);
    const asUINT length = gen->GetArgDWord(0);
    if (ScriptMemoryPool::admit(growth(target, length))) target.resize(length);
}

// `string + number` and `number + string`: the number's text is one character at least.
template <class Number, Number (*read)(asIScriptGeneric*)> void addNumber(asIScriptGeneric* gen) {
    const String& a = self(gen);
    if (!admitText(gen, text(a.size() + 1))) return;
    new (gen->GetAddressOfReturnLocation()) String(original<String (*)(const String&, Number)>(gen)(a, read(gen)));
}

template <class Number, Number (*read)(asIScriptGeneric*)> void addToNumber(asIScriptGeneric* gen) {
    const String& a = self(gen);
    if (!admitText(gen, text(a.size() + 1))) return;
    new (gen->GetAddressOfReturnLocation()) String(original<String (*)(Number, const String&)>(gen)(read(gen), a));
}

template <class Number, Number (*read)(asIScriptGeneric*)> void addAssignNumber(asIScriptGeneric* gen) {
    String& target = self(gen);
    if (ScriptMemoryPool::admit(growth(target, target.size() + 1)))
        original<String& (*)(Number, String&)>(gen)(read(gen), target);
    gen->SetReturnAddress(&target);
}

double readDouble(asIScriptGeneric* gen) { return gen->GetArgDouble(0); }
float readFloat(asIScriptGeneric* gen) { return gen->GetArgFloat(0); }
asINT64 readInt(asIScriptGeneric* gen) { return static_cast<asINT64>(gen->GetArgQWord(0)); }
asQWORD readUInt(asIScriptGeneric* gen) { return gen->GetArgQWord(0); }
bool readBool(asIScriptGeneric* gen) { return gen->GetArgByte(0) != 0; }

void substring(asIScriptGeneric* gen) {
    const String& source = self(gen);
    const asUINT start = gen->GetArgDWord(0);
    const int count = static_cast<int>(gen->GetArgDWord(1));
    const std::size_t left = start < source.size() ? source.size() - start : 0;
    const std::size_t length = count < 0 ? left : std::min<std::size_t>(left, static_cast<std::size_t>(count));
    if (!admitText(gen, text(length))) return;
    new (gen->GetAddressOfReturnLocation())
        String(original<String (*)(asUINT, int, const String&)>(gen)(start, count, source));
}

void insert(asIScriptGeneric* gen) {
    String& target = self(gen);
    const String& other = stringArg(gen, 1);
    if (ScriptMemoryPool::admit(growth(target, target.size() + other.size())))
        original<void (*)(unsigned, const String&, String&)>(gen)(gen->GetArgDWord(0), other, target);
}

// The format functions print into a buffer of the width and precision asked for plus
// a margin (30 characters for integers, 50 for floats), summed in 32 bits. That buffer
// is what they make; a sum that would wrap is refused too, whatever the budget, or the
// text would be printed past a buffer of a few bytes.
bool admitFormat(asIScriptGeneric* gen, std::uint64_t buffer) {
    if (buffer > UINT32_MAX) {
        new (gen->GetAddressOfReturnLocation()) String();
        if (asIScriptContext* ctx = asGetActiveContext())
            ctx->SetException("The width and precision asked of the format function are too large.");
        return false;
    }
    return admitText(gen, text(static_cast<std::size_t>(buffer)));
}

template <class Value, Value (*read)(asIScriptGeneric*)> void format(asIScriptGeneric* gen) {
    const asUINT width = gen->GetArgDWord(2);
    if (!admitFormat(gen, std::uint64_t{width} + 30)) return;
    new (gen->GetAddressOfReturnLocation())
        String(original<String (*)(Value, const String&, asUINT)>(gen)(read(gen), stringArg(gen, 1), width));
}

void formatFloat(asIScriptGeneric* gen) {
    const asUINT width = gen->GetArgDWord(2);
    if (!admitFormat(gen, std::uint64_t{width} + gen->GetArgDWord(3) + 50)) return;
    new (gen->GetAddressOfReturnLocation()) String(original<String (*)(double, const String&, asUINT, asUINT)>(gen)(
        gen->GetArgDouble(0), stringArg(gen, 1), width, gen->GetArgDWord(3)));
}

// ---- containers ---------------------------------------------------------------------------

// A copy of a value kept in a container: the object made for it and what it holds.
std::size_t madeCopy(asIScriptEngine& engine, const void* value, int typeId) {
    if (!(typeId & asTYPEID_MASK_OBJECT) || (typeId & asTYPEID_OBJHANDLE)) return 0;
    return add(scriptcost::element(engine, typeId), scriptcost::copy(engine, value, typeId));
}

CScriptArray& array(asIScriptGeneric* gen) { return *static_cast<CScriptArray*>(gen->GetObject()); }

// The objects made for `count` new elements of this type. The buffer of their slots is
// not counted: a buffer reserved before may hold them.
std::size_t newElements(asIScriptEngine& engine, int elementTypeId, std::size_t count) {
    return times(count, scriptcost::element(engine, elementTypeId));
}

// A new array's buffer and the objects made for its `count` elements.
std::size_t newArray(asIScriptEngine& engine, int elementTypeId, std::size_t count) {
    if (count == 0) return 0;
    const std::size_t slot = (elementTypeId & asTYPEID_MASK_OBJECT)
                                 ? sizeof(void*)
                                 : static_cast<std::size_t>(engine.GetSizeOfPrimitiveType(elementTypeId));
    return add(ScriptMemoryPool::blockCost(times(count, slot)), newElements(engine, elementTypeId, count));
}

// The elements of `source` copied in.
std::size_t copiedElements(asIScriptEngine& engine, const CScriptArray& source) {
    const int typeId = source.GetElementTypeId();
    std::size_t bytes = newElements(engine, typeId, source.GetSize());
    for (asUINT i = 0; i < source.GetSize() && bytes != SIZE_MAX; ++i)
        bytes = add(bytes, scriptcost::copy(engine, source.At(i), typeId));
    return bytes;
}

// A length the add-on refuses itself (with its own exception) is left to it.
bool addOnRefuses(const asITypeInfo* type, asQWORD length) {
    const int elementTypeId = type->GetSubTypeId();
    const asQWORD slot = (elementTypeId & asTYPEID_MASK_OBJECT)
                             ? sizeof(void*)
                             : static_cast<asQWORD>(type->GetEngine()->GetSizeOfPrimitiveType(elementTypeId));
    return slot > 0 && length > (0xFFFFFFFFull - 16) / slot;
}

// The elements' constructors may be script code: see ScriptNestedCalls.h for the collector.
void makeArray(asIScriptGeneric* gen) {
    const scriptnested::CollectorPaused collector(gen->GetEngine());
    asITypeInfo* type = *static_cast<asITypeInfo**>(gen->GetAddressOfArg(0));
    const asUINT length = gen->GetArgDWord(1);
    const bool admitted = addOnRefuses(type, length) ||
                          ScriptMemoryPool::admit(newArray(*gen->GetEngine(), type->GetSubTypeId(), length));
    *static_cast<CScriptArray**>(gen->GetAddressOfReturnLocation()) =
        admitted ? CScriptArray::Create(type, length) : CScriptArray::Create(type);
}

void makeArrayOf(asIScriptGeneric* gen) {
    const scriptnested::CollectorPaused collector(gen->GetEngine());
    asITypeInfo* type = *static_cast<asITypeInfo**>(gen->GetAddressOfArg(0));
    const asUINT length = gen->GetArgDWord(1);
    void* value = gen->GetArgAddress(2);
    asIScriptEngine& engine = *gen->GetEngine();
    const int elementTypeId = type->GetSubTypeId();
    const std::size_t bytes =
        add(newArray(engine, elementTypeId, length), times(length, scriptcost::copy(engine, value, elementTypeId)));
    const bool admitted = addOnRefuses(type, length) || ScriptMemoryPool::admit(bytes);
    *static_cast<CScriptArray**>(gen->GetAddressOfReturnLocation()) =
        admitted ? CScriptArray::Create(type, length, value) : CScriptArray::Create(type);
}

void resizeArray(asIScriptGeneric* gen) {
    CScriptArray& target = array(gen);
    const asUINT length = gen->GetArgDWord(0);
    const std::size_t added = length > target.GetSize() ? length - target.GetSize() : 0;
    if (addOnRefuses(target.GetArrayObjectType(), length) ||
        ScriptMemoryPool::admit(newElements(*gen->GetEngine(), target.GetElementTypeId(), added)))
        target.Resize(length);
}

void insertValueAt(asIScriptGeneric* gen) {
    CScriptArray& target = array(gen);
    void* value = gen->GetArgAddress(1);
    if (ScriptMemoryPool::admit(madeCopy(*gen->GetEngine(), value, target.GetElementTypeId())))
        target.InsertAt(gen->GetArgDWord(0), value);
}

void insertLast(asIScriptGeneric* gen) {
    CScriptArray& target = array(gen);
    void* value = gen->GetArgAddress(0);
    if (ScriptMemoryPool::admit(madeCopy(*gen->GetEngine(), value, target.GetElementTypeId())))
        target.InsertLast(value);
}

void insertArrayAt(asIScriptGeneric* gen) {
    CScriptArray& target = array(gen);
    const auto* source = static_cast<const CScriptArray*>(gen->GetArgAddress(1));
    if (ScriptMemoryPool::admit(copiedElements(*gen->GetEngine(), *source)))
        target.InsertAt(gen->GetArgDWord(0), *source);
}

// Assignment first shrinks or grows the array to the source's length and then assigns
// element by element; only what is added is counted (what it reuses may be freed first).
void assignArray(asIScriptGeneric* gen) {
    CScriptArray& target = array(gen);
    const auto* source = static_cast<const CScriptArray*>(gen->GetArgAddress(0));
    std::size_t bytes = 0;
    if (source != &target && source->GetSize() > target.GetSize()) {
        asIScriptEngine& engine = *gen->GetEngine();
        const int typeId = source->GetElementTypeId();
        bytes = newElements(engine, typeId, source->GetSize() - target.GetSize());
        for (asUINT i = target.GetSize(); i < source->GetSize() && bytes != SIZE_MAX; ++i)
            bytes = add(bytes, scriptcost::copy(engine, source->At(i), typeId));
    }
    if (ScriptMemoryPool::admit(bytes)) target = *source;
    gen->SetReturnAddress(&target);
}

// ---- dictionaries -----------------------------------------------------------------------

using GenericFunction = void (*)(asIScriptGeneric*);

// A copy into an empty dictionary makes every entry anew; into a full one, the entries
// it holds are freed first, so nothing is counted.
void assignDictionary(asIScriptGeneric* gen) {
    auto& target = *static_cast<CScriptDictionary*>(gen->GetObject());
    const auto* source = static_cast<const CScriptDictionary*>(gen->GetArgAddress(0));
    asIScriptEngine& engine = *gen->GetEngine();
    const std::size_t bytes =
        source != &target && target.IsEmpty() ? scriptcost::copy(engine, source, gen->GetArgTypeId(0)) : 0;
    if (!ScriptMemoryPool::admit(bytes)) {
        gen->SetReturnAddress(&target);
        return;
    }
    original<GenericFunction>(gen)(gen);
}

// A key the dictionary does not hold yet is copied into an entry of its own.
std::size_t newKey(asIScriptGeneric* gen) {
    const auto& dictionary = *static_cast<const CScriptDictionary*>(gen->GetObject());
    const String& key = stringArg(gen, 0);
    if (dictionary.Exists(key)) return 0;
    return add(ScriptMemoryPool::blockCost(sizeof(std::pair<const dictKey_t, CScriptDictValue>)), text(key.size()));
}

// A value set under a key the dictionary holds replaces one that is freed first: only a
// new key's entry and value are counted.
void setDictionaryValue(asIScriptGeneric* gen) {
    const std::size_t key = newKey(gen);
    const std::size_t bytes =
        key == 0 ? 0 : add(key, madeCopy(*gen->GetEngine(), gen->GetArgAddress(1), gen->GetArgTypeId(1)));
    if (ScriptMemoryPool::admit(bytes)) original<GenericFunction>(gen)(gen);
}

void setDictionaryNumber(asIScriptGeneric* gen) {
    if (ScriptMemoryPool::admit(newKey(gen))) original<GenericFunction>(gen)(gen);
}

// What a refused lookup returns: a value no entry holds, which the script never uses
// (it stops at its next instruction). Made with the process, not on first use.
CScriptDictValue unusedEntry;

void dictionaryEntry(asIScriptGeneric* gen) {
    if (ScriptMemoryPool::admit(newKey(gen))) {
        original<GenericFunction>(gen)(gen);
        return;
    }
    gen->SetReturnAddress(&unusedEntry);
}

// A dictionary value frees what it holds before it copies the new one: only a copy into
// an empty value is counted.
bool holdsNothing(asIScriptGeneric* gen) {
    return static_cast<const CScriptDictValue*>(gen->GetObject())->GetTypeId() == 0;
}

void assignDictionaryValue(asIScriptGeneric* gen) {
    const std::size_t bytes =
        holdsNothing(gen) ? madeCopy(*gen->GetEngine(), gen->GetArgAddress(0), gen->GetArgTypeId(0)) : 0;
    if (!ScriptMemoryPool::admit(bytes)) {
        gen->SetReturnAddress(gen->GetObject());
        return;
    }
    original<GenericFunction>(gen)(gen);
}

void copyDictionaryValue(asIScriptGeneric* gen) {
    const auto* source = static_cast<const CScriptDictValue*>(gen->GetArgAddress(0));
    const std::size_t bytes =
        holdsNothing(gen) ? madeCopy(*gen->GetEngine(), source->GetAddressOfValue(), source->GetTypeId()) : 0;
    if (!ScriptMemoryPool::admit(bytes)) {
        gen->SetReturnAddress(gen->GetObject());
        return;
    }
    original<GenericFunction>(gen)(gen);
}

// The add-on's getKeys, asking for the call's time every so many keys (a key's text
// counts by its length): past it the keys not yet copied stay empty, and the script stops.
void dictionaryKeys(asIScriptGeneric* gen) {
    const auto& source = *static_cast<const CScriptDictionary*>(gen->GetObject());
    asIScriptEngine& engine = *gen->GetEngine();
    // No declaration is parsed here (that would call the heap on the render thread).
    asITypeInfo* keysType = engine.GetTypeInfoById(gen->GetReturnTypeId());
    auto** keys = static_cast<CScriptArray**>(gen->GetAddressOfReturnLocation());
    const int stringTypeId = keysType->GetSubTypeId();
    const auto work = [](const String& key) { return 1 + key.size() / 64; };
    scriptnested::WorkCheck clock;
    bool late = false;
    std::size_t bytes = newArray(engine, stringTypeId, source.GetSize());
    for (auto it = source.begin(); it != source.end() && bytes != SIZE_MAX && !late; ++it) {
        bytes = add(bytes, text(it.GetKey().size()));
        late = clock.late(work(it.GetKey()));
    }
    if (late || !ScriptMemoryPool::admit(bytes)) {
        *keys = CScriptArray::Create(keysType);
        if (late) scriptnested::stopRunningScript();
        return;
    }
    *keys = CScriptArray::Create(keysType, source.GetSize());
    if (!*keys || (*keys)->GetSize() != source.GetSize()) return;
    asUINT i = 0;
    for (auto it = source.begin(); it != source.end(); ++it, ++i) {
        *static_cast<String*>((*keys)->At(i)) = it.GetKey();
        if (clock.late(work(it.GetKey()))) {
            scriptnested::stopRunningScript();
            return;
        }
    }
}

const ScriptRegistrationFilter::StandIn STRING_CALLS[] = {
    {"string", "void f(const string &in)", copyConstruct},
    {"string", "string &opAssign(const string &in)", assign},
    {"string", "string &opAddAssign(const string &in)", addAssign},
    {"string", "string opAdd(const string &in) const", concatenate},
    {"string", "void resize(uint)", resize},
    {"string", "string &opAddAssign(double)", addAssignNumber<double, readDouble>},
    {"string", "string opAdd(double) const", addNumber<double, readDouble>},
    {"string", "string opAdd_r(double) const", addToNumber<double, readDouble>},
    {"string", "string &opAddAssign(float)", addAssignNumber<float, readFloat>},
    {"string", "string opAdd(float) const", addNumber<float, readFloat>},
    {"string", "string opAdd_r(float) const", addToNumber<float, readFloat>},
    {"string", "string &opAddAssign(int64)", addAssignNumber<asINT64, readInt>},
    {"string", "string opAdd(int64) const", addNumber<asINT64, readInt>},
    {"string", "string opAdd_r(int64) const", addToNumber<asINT64, readInt>},
    {"string", "string &opAddAssign(uint64)", addAssignNumber<asQWORD, readUInt>},
    {"string", "string opAdd(uint64) const", addNumber<asQWORD, readUInt>},
    {"string", "string opAdd_r(uint64) const", addToNumber<asQWORD, readUInt>},
    {"string", "string &opAddAssign(bool)", addAssignNumber<bool, readBool>},
    {"string", "string opAdd(bool) const", addNumber<bool, readBool>},
    {"string", "string opAdd_r(bool) const", addToNumber<bool, readBool>},
    {"string", "string substr(uint start = 0, int count = -1) const", substring},
    {"string", "void insert(uint pos, const string &in other)", insert},
    // The searches, in time linear in the text and the part looked for (ScriptTextSearch.h).
    {"string", "int findFirst(const string &in, uint start = 0) const", nullptr, asFUNCTION(scripttext::scriptFindFirst)},
    {"string", "int findLast(const string &in, int start = -1) const", nullptr, asFUNCTION(scripttext::scriptFindLast)},
    {"string", "int findFirstOf(const string &in, uint start = 0) const", nullptr,
     asFUNCTION(scripttext::scriptFindFirstOf)},
    {"string", "int findFirstNotOf(const string &in, uint start = 0) const", nullptr,
     asFUNCTION(scripttext::scriptFindFirstNotOf)},
    {"string", "int findLastOf(const string &in, int start = -1) const", nullptr,
     asFUNCTION(scripttext::scriptFindLastOf)},
    {"string", "int findLastNotOf(const string &in, int start = -1) const", nullptr,
     asFUNCTION(scripttext::scriptFindLastNotOf)},
    {nullptr, "string formatInt(int64 val, const string &in options = \"\", uint width = 0)", format<asINT64, readInt>},
    {nullptr, "string formatUInt(uint64 val, const string &in options = \"\", uint width = 0)",
     format<asQWORD, readUInt>},
    {nullptr, "string formatFloat(double val, const string &in options = \"\", uint width = 0, uint precision = 0)",
     formatFloat},
};

// Every array and dictionary call that may run script code (element constructors,
// destructors, opAssign, opCmp, opEquals, a sort callback) keeps that code from
// changing the containers it works on; calls that change them, or hand out a writable
// reference, are refused meanwhile.
using scriptbusy::Access;
using scriptbusy::changing;
using scriptbusy::guarded;
using scriptbusy::reading;
constexpr auto ARRAY = scriptbusy::Container::Array;
constexpr auto DICTIONARY = scriptbusy::Container::Dictionary;
constexpr auto ENTRY = scriptbusy::Container::DictionaryValue;
using namespace scriptcalls;

// An add-on function that is already generic, called as it is.
void addOnCall(asIScriptGeneric* gen) { original<GenericFunction>(gen)(gen); }

const ScriptRegistrationFilter::StandIn ARRAY_CALLS[] = {
    {"array<T>", "array<T>@ f(int&in, uint length) explicit", makeArray},
    {"array<T>", "array<T>@ f(int&in, uint length, const T &in value)", makeArrayOf},
    {"array<T>", "T &opIndex(uint index)", nullptr, asFUNCTION(arrayElementToWrite)},
    {"array<T>", "const T &opIndex(uint index) const", nullptr, asFUNCTION(arrayElementToRead)},
    {"array<T>", "array<T> &opAssign(const array<T>&in)", guarded<assignArray, ARRAY, Access::None, 0>},
    {"array<T>", "void insertAt(uint index, const T&in value)", guarded<insertValueAt, ARRAY, Access::Read>},
    {"array<T>", "void insertAt(uint index, const array<T>& arr)", guarded<insertArrayAt, ARRAY, Access::Read, 1>},
    {"array<T>", "void insertLast(const T&in value)", guarded<insertLast, ARRAY, Access::Read>},
    {"array<T>", "void removeAt(uint index)", guarded<arrayRemoveAt, ARRAY, Access::None>},
    {"array<T>", "void removeLast()", guarded<arrayRemoveLast, ARRAY, Access::None>},
    {"array<T>", "void removeRange(uint start, uint count)", guarded<arrayRemoveRange, ARRAY, Access::None>},
    {"array<T>", "void reserve(uint length)", changing<arrayReserve, ARRAY>},
    {"array<T>", "void resize(uint length)", guarded<resizeArray, ARRAY, Access::None>},
    {"array<T>", "void sortAsc()", guarded<arraySortAsc, ARRAY, Access::Read>},
    {"array<T>", "void sortAsc(uint startAt, uint count)", guarded<arraySortAscRange, ARRAY, Access::Read>},
    {"array<T>", "void sortDesc()", guarded<arraySortDesc, ARRAY, Access::Read>},
    {"array<T>", "void sortDesc(uint startAt, uint count)", guarded<arraySortDescRange, ARRAY, Access::Read>},
    {"array<T>", "void reverse()", changing<arrayReverse, ARRAY>},
    {"array<T>", "int find(const T&in if_handle_then_const value) const", guarded<arrayFind, ARRAY, Access::Read>},
    {"array<T>", "int find(uint startAt, const T&in if_handle_then_const value) const",
     guarded<arrayFindFrom, ARRAY, Access::Read>},
    {"array<T>", "int findByRef(const T&in if_handle_then_const value) const",
     guarded<arrayFindByRef, ARRAY, Access::Read>},
    {"array<T>", "int findByRef(uint startAt, const T&in if_handle_then_const value) const",
     guarded<arrayFindByRefFrom, ARRAY, Access::Read>},
    {"array<T>", "bool opEquals(const array<T>&in) const", guarded<arrayEquals, ARRAY, Access::Read, 0>},
    {"array<T>", "void sort(const less &in, uint startAt = 0, uint count = uint(-1))",
     guarded<arraySortBy, ARRAY, Access::Read>},
};

const ScriptRegistrationFilter::StandIn DICTIONARY_CALLS[] = {
    {"dictionary", "dictionary &opAssign(const dictionary &in)",
     guarded<assignDictionary, DICTIONARY, Access::None, 0>},
    {"dictionary", "void set(const string &in, const ?&in)",
     guarded<setDictionaryValue, DICTIONARY, Access::None, -1, 0>},
    {"dictionary", "bool get(const string &in, ?&out) const", guarded<addOnCall, DICTIONARY, Access::Read>},
    {"dictionary", "void set(const string &in, const int64&in)",
     guarded<setDictionaryNumber, DICTIONARY, Access::None, -1, 0>},
    {"dictionary", "void set(const string &in, const double&in)",
     guarded<setDictionaryNumber, DICTIONARY, Access::None, -1, 0>},
    {"dictionary", "bool delete(const string &in)", guarded<addOnCall, DICTIONARY, Access::None, -1, 0>},
    {"dictionary", "void deleteAll()", guarded<addOnCall, DICTIONARY, Access::None>},
    {"dictionary", "array<string> @getKeys() const", dictionaryKeys},
    {"dictionary", "dictionaryValue &opIndex(const string &in)", changing<dictionaryEntry, DICTIONARY>},
    {"dictionary", "const dictionaryValue &opIndex(const string &in) const", reading<addOnCall, DICTIONARY>},
    {"dictionaryValue", "dictionaryValue &opAssign(const ?&in)", guarded<assignDictionaryValue, ENTRY, Access::Read>},
    {"dictionaryValue", "dictionaryValue &opHndlAssign(const ?&in)",
     guarded<assignDictionaryValue, ENTRY, Access::Read>},
    {"dictionaryValue", "dictionaryValue &opAssign(const dictionaryValue &in)",
     guarded<copyDictionaryValue, ENTRY, Access::Read, 0>},
    {"dictionaryValue", "dictionaryValue &opHndlAssign(const dictionaryValue &in)",
     guarded<copyDictionaryValue, ENTRY, Access::Read, 0>},
    {"dictionaryValue", "dictionaryValue &opAssign(double)", guarded<addOnCall, ENTRY, Access::Read>},
    {"dictionaryValue", "dictionaryValue &opAssign(int64)", guarded<addOnCall, ENTRY, Access::Read>},
    {"dictionaryValue", "void opCast(?&out)", guarded<addOnCall, ENTRY, Access::Read>},
    {"dictionaryValue", "void opConv(?&out)", guarded<addOnCall, ENTRY, Access::Read>},
};

// The declarations are the add-ons' own text: one that no longer matches is a
// programming error, found the first time an engine is configured.
template <std::size_t N> void registerFiltered(asIScriptEngine* engine,
                                               const ScriptRegistrationFilter::StandIn (&standIns)[N],
                                               void (*registerAddOn)(asIScriptEngine*)) {
    ScriptRegistrationFilter filter(engine, standIns);
    registerAddOn(&filter);
    if (filter.replaced() == N) return;
    std::fprintf(stderr, "Assertion failed: %zu of %zu bounded script calls were registered\n", filter.replaced(), N);
    std::abort();
}

} // namespace

void RegisterBoundedContainers(asIScriptEngine* engine) {
    registerFiltered(engine, STRING_CALLS, RegisterStdString);
    registerFiltered(engine, ARRAY_CALLS, [](asIScriptEngine* e) { RegisterScriptArray(e, false); });
    registerFiltered(engine, DICTIONARY_CALLS, RegisterScriptDictionary_Generic);
}
