#pragma once
// Lower bounds of the memory a script library call is about to make: a copy of a
// script value (text, arrays, dictionaries, script objects, nested as deep as they
// go), or an element made by its default constructor. Never more than the call will
// take, so a call that fits its budget is never refused on an estimate. Called on
// whichever thread runs the script; walks only what the value already holds.

#include <cstddef>

namespace AngelScript {
class asITypeInfo;
class asIScriptEngine;
} // namespace AngelScript

namespace scriptcost {

// Bytes at least that a copy of the value at `value` (an object's address, or the
// address of a primitive or handle) of type `typeId` allocates.
std::size_t copy(AngelScript::asIScriptEngine& engine, const void* value, int typeId);

// Bytes at least that one element of a container takes beyond its slot: the object
// made for a value or reference type (none for a primitive or a handle).
std::size_t element(AngelScript::asIScriptEngine& engine, int typeId);

// Bytes at least of the text a string of `length` characters keeps beside its object.
std::size_t text(std::size_t length);

// Saturating arithmetic, so that a count times a cost never wraps to a small number.
std::size_t add(std::size_t a, std::size_t b);
std::size_t times(std::size_t count, std::size_t each);

} // namespace scriptcost
