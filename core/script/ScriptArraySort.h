#pragma once
// The array add-on's sorts, done here instead: the add-on sorts numbers by insertion
// and sorts with a callback by selection, both in time that grows with the square of
// the length, and neither asks for the time: one call on a long array held the render
// thread for seconds or minutes. These sort in place, stably (equal elements keep
// their order), in O(n log n) comparisons, with no heap call and no buffer beside the
// array: elements only swap places, so the array holds every element at every moment
// the script's code (opCmp or the callback) or the collector may look at it. The
// ordering is the add-on's: numbers and enums by value, objects by their opCmp (null
// handles first, ascending), a callback's `less(a, b)` true when a goes before b.
//
// Past the running call's time the sort ends where it is (the elements all still
// there, partly sorted) and the script is stopped at once, with the time line. An
// opCmp or callback that fails ends the sort too: one aborted aborts the script, and
// one that raised an exception raises it again in the script that sorted, rather than
// the sort going on with a made-up order.
//
// Called on the thread that runs the script.

#include <angelscript.h>

namespace AngelScript {
class CScriptArray;
}

namespace scriptsort {

// `sortAsc`/`sortDesc` over [startAt, startAt + count): a range past the end is the
// add-on's "Index out of bounds" exception, objects without one opCmp its exception.
void sortByOrder(AngelScript::CScriptArray& array, AngelScript::asUINT startAt, AngelScript::asUINT count,
                 bool ascending);

// `sort(less, startAt, count)`: the count is cut at the end of the array; a start past
// the end is "Index out of bounds" (one at the end sorts nothing).
void sortByCallback(AngelScript::CScriptArray& array, AngelScript::asIScriptFunction* less,
                    AngelScript::asUINT startAt, AngelScript::asUINT count);

} // namespace scriptsort
