#pragma once
// The arrays and dictionaries that a library call is working on while it may run
// script code (element constructors and destructors, opCmp, opEquals, opAssign, a sort
// callback). Script code run meanwhile must not change them or take a writable
// reference into them: the call would go on over freed or moved memory. Such a change
// is refused with a script exception instead, and the call finishes on what it had.
// Kept per thread (the one running the script), fixed capacity, no heap call.

#include <angelscript.h>

#include <string>

namespace scriptbusy {

enum class Container {
    Array,
    Dictionary,
    // One entry of a dictionary being assigned: the dictionary must not free it
    // meanwhile (a destructor of the value it replaces may try).
    DictionaryValue,
};

// What script code run by the call may still do with the container.
enum class Access {
    Read, // its elements stay alive and in place: reads are safe
    None, // elements are being made or destroyed: not even a read
};

// Marks `container` (and `source`, a container of the same kind the call copies or
// compares from, or null) busy for its lifetime. A dictionary call that frees entries
// is refused while one of them is being assigned: the one under `key`, or any. Refused, with the container's
// exception, when either is busy already or the registry is full. When script code
// was refused meanwhile, the exception is raised again in the calling context once
// the call is done: the library runs callbacks in nested states and drops their
// exceptions, and the script must stop all the same.
class Hold {
public:
    Hold(const void* container, const void* source, Container kind, Access access,
         const std::string* key = nullptr);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    bool held() const { return entries_ > 0; }

private:
    unsigned entries_ = 0;
};

// Whether script code may change `container` (or take a writable reference into it)
// now; if not, the running script gets the container's exception.
bool mayChange(const void* container, Container kind);

// Whether script code may read `container` now; if not, as above.
bool mayRead(const void* container, Container kind);

// The exception texts.
const char* refusal(Container kind);

} // namespace scriptbusy
