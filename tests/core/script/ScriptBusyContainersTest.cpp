// Script code that an array or dictionary call runs in the middle of its work
// (constructors, destructors, opAssign, opCmp, opEquals, a sort callback) cannot change
// that container: the change is refused with an exception, the script stops with the
// usual exception line, the call finishes on memory it still owns, and the host goes
// on with the next script. Ordinary uses of the same calls give what they always gave.

#include "tests/core/script/ScriptHostFixture.h"

namespace {

const std::string ARRAY_USED = "The array was used while it was being sorted, searched, copied, filled or emptied.";
// Expected description of every refused dictionary case, matched the same exact way as ARRAY_USED.
const std::string DICTIONARY_USED = "The dictionary was used while it was being copied, filled or emptied.";

// One refused case: the script code around onProcess that makes a container's own call reach back
// into that container.
struct Reentry {
    const char* name;
    // Declarations placed after ENTRIES and before onProcess: the class whose method reaches back
    // and the global container it reaches.
    const char* globals;
    // Runs before au.print('went on'), so that print appears only if the call did not throw.
    const char* process; // the body of onProcess
    // Points at ARRAY_USED or DICTIONARY_USED, which live for the whole run.
    const std::string* exception;
};

const Reentry REENTRIES[] = {
    {"OpCmpResizesTheArrayItSorts",
     "class E { int v; int opCmp(const E &in o) const { a.resize(0); return v - o.v; } }\narray<E@> a;\n",
     "for (int i = 0; i < 50; i++) { E e; e.v = 50 - i; a.insertLast(e); } a.sortAsc();", &ARRAY_USED},
    {"OpCmpResizesTheRangeItSortsDescending",
     "class E { int v; int opCmp(const E &in o) const { a.insertLast(E()); return v - o.v; } }\narray<E> a(20);\n",
     "a.sortDesc(2, 10);", &ARRAY_USED},
    {"OpEqualsResizesTheArrayItSearches",
     "class E { int v; bool opEquals(const E &in o) const { a.resize(0); return v == o.v; } }\narray<E@> a;\n",
     "for (int i = 0; i < 50; i++) { E e; e.v = i; a.insertLast(e); } E k; k.v = 49; a.find(k);", &ARRAY_USED},
    {"OpEqualsEmptiesTheArrayComparedWith",
     "class E { int v; bool opEquals(const E &in o) const { b.removeRange(0, 10); return v == o.v; } }\n"
     "array<E> a(10); array<E> b(10);\n",
     "bool same = a == b;", &ARRAY_USED},
    {"DestructorResizesTheArrayRemovingIt",
     "class E { ~E() { if (a.length() > 0) a.resize(0); } }\narray<E@> a;\n",
     "for (int i = 0; i < 50; i++) a.insertLast(E()); a.removeRange(0, 25);", &ARRAY_USED},
    {"DestructorReadsTheArrayEmptyingIt",
     "class E { int v; ~E() { const array<E@>@ c = a; if (c[0] !is null) v = c[0].v; } }\narray<E@> a;\n",
     "for (int i = 0; i < 50; i++) a.insertLast(E()); a.removeRange(0, 25);", &ARRAY_USED},
    {"ConstructorResizesTheArrayGrowing", "class E { E() { if (a.length() > 5) a.resize(0); } }\narray<E> a;\n",
     "a.resize(10); a.resize(100);", &ARRAY_USED},
    {"OpAssignResizesTheArrayAssignedTo",
     "class E { int v; E &opAssign(const E &in o) { a.resize(0); v = o.v; return this; } }\n"
     "array<E> a(50); array<E> b(50);\n",
     "a = b;", &ARRAY_USED},
    {"OpAssignEmptiesTheArrayInsertedFrom",
     "class E { int v; E &opAssign(const E &in o) { b.removeLast(); v = o.v; return this; } }\n"
     "array<E> a(5); array<E> b(5);\n",
     "a.insertAt(2, b);", &ARRAY_USED},
    {"SortCallbackResizesTheArray",
     "array<int> a;\nbool less(const int &in x, const int &in y) { a.resize(0); a.resize(50); return x < y; }\n",
     "for (int i = 0; i < 50; i++) a.insertLast(50 - i); a.sort(less);", &ARRAY_USED},
    {"SortCallbackWritesIntoTheArray",
     "array<string> a = {'c', 'b', 'a'};\nbool less(const string &in x, const string &in y) { a[0] = 'z'; "
     "return x < y; }\n",
     "a.sort(less);", &ARRAY_USED},
    {"SortsNestedPastTheRegistry",
     "class N { int opCmp(const N &in o) const { array<N> inner(2); inner.sortAsc(); return 0; } }\n",
     "array<N> outer(2); outer.sortAsc();", &ARRAY_USED},
    {"DestructorEmptiesTheDictionaryDeletingIt", "class E { ~E() { d.deleteAll(); } }\ndictionary d;\n",
     "for (int i = 0; i < 50; i++) d.set('k' + i, @E()); d.delete('k5');", &DICTIONARY_USED},
    {"DestructorSetsTheDictionaryReplacingIt", "class E { ~E() { d.set('other', 1); } }\ndictionary d;\n",
     "d.set('k', @E()); d.set('k', 2);", &DICTIONARY_USED},
    {"OpAssignEmptiesTheDictionaryReadFrom",
     "class E { int v; E &opAssign(const E &in o) { d.deleteAll(); v = o.v; return this; } }\ndictionary d;\n",
     "E put; put.v = 3; d.set('k', put); E got; d.get('k', got);", &DICTIONARY_USED},
    {"DestructorDeletesTheEntryAssigned", "class E { ~E() { d.delete('k'); } }\ndictionary d;\n",
     "d.set('k', @E()); d['k'] = 5;", &DICTIONARY_USED},
    {"OpAssignDeletesTheEntryCastFrom",
     "class E { int v; E &opAssign(const E &in o) { d.delete('k'); v = o.v; return this; } }\ndictionary d;\n",
     "E put; d.set('k', put); E got = cast<E>(d['k']);", &DICTIONARY_USED},
    {"DestructorIndexesTheDictionaryCopiedOver", "class E { ~E() { d['x'] = 1; } }\ndictionary d;\n",
     "d.set('k', @E()); dictionary other; d = other;", &DICTIONARY_USED},
};

// Combines the host fixture with one Reentry per instance.
class ContainerChangedByItsOwnCall : public ScriptHostTest, public ::testing::WithParamInterface<Reentry> {};

// Compiles the case, runs onProcess once, checks the two failure lines, then checks the host
// afterwards.
TEST_P(ContainerChangedByItsOwnCall, StopsTheScriptWithTheException) {
    // On a build failure, the drained compiler lines are printed with the assertion.
    ASSERT_EQ(Setup(std::string(ENTRIES) + GetParam().globals + "void onProcess() { " + GetParam().process +
                    " au.print('went on'); }\n"),
              0)
        << ::testing::PrintToString(Drain());
    // Drops the lines from set-up and onCreate, so the lines that follow come only from
    // Execute_Process.
    Drain();
    // -1 is the result when the script ends with an exception.
    EXPECT_EQ(host.Execute_Process(), -1);
    const auto lines = Drain();
    // Exactly the error line and the description; a third line such as "went on" would mean the
    // refused change let the script continue.
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], ">: MOQ_Ornitone::Execute_Process() : ERROR: The script failed with an exception.");
    // The trailing newline makes the search require the description to end right after the
    // expected text.
    EXPECT_NE(lines[1].find("desc: " + *GetParam().exception + "\n"), std::string::npos) << lines[1];
    // The call stack must name onProcess, where the container's call was made.
    EXPECT_NE(lines[1].find("void onProcess()"), std::string::npos) << lines[1];

    // Runs the fixture's check right after a stopped script, so each refused case is also followed
    // by that teardown and another script.
    ExpectTornDownWholeAndTheNextScriptRuns();
}

// Names each instance after Reentry::name, e.g.
// Calls/ContainerChangedByItsOwnCall.StopsTheScriptWithTheException/OpCmpResizesTheArrayItSorts.
INSTANTIATE_TEST_SUITE_P(Calls, ContainerChangedByItsOwnCall, ::testing::ValuesIn(REENTRIES),
                         [](const auto& info) { return std::string(info.param.name); });

// Script code run by these calls that reads the container, or changes another one,
// goes on as before.
TEST_F(ScriptHostTest, CallsThatRunScriptCodeGiveTheirResults) {
    // Each string is a script body run by ExpectChecksPass and judged by its check calls. For
    // example, (i * 3) % 5 for i = 0..4 gives 0,3,1,4,2, which sortAsc orders to 0..4. Then
    // sortDesc(1, 3) reverses the three values from index 1, giving 0,3,2,1,4. byWeight sorts
    // indexes by weights 30,10,20 into 1,2,0.
    const std::vector<const char*> checks = {
        "array<V> a(5); for (uint i = 0; i < 5; i++) a[i].v = int((i * 3) % 5); a.sortAsc(); "
        "check(a[0].v == 0 && a[1].v == 1 && a[2].v == 2 && a[3].v == 3 && a[4].v == 4, 'sortAsc');"
        "a.sortDesc(1, 3); check(a[0].v == 0 && a[1].v == 3 && a[2].v == 2 && a[3].v == 1 && a[4].v == 4, "
        "'sortDesc range');",
        "array<V@> a; for (int i = 0; i < 4; i++) { V x; x.v = i * 10; a.insertLast(x); } V k; k.v = 20; "
        "check(a.find(k) == 2 && a.find(3, k) == -1 && a.findByRef(a[1]) == 1 && a.findByRef(k) == -1, 'find');",
        "array<V> a(3); array<V> b(3); b[2].v = 1; check(!(a == b), 'differ'); b[2].v = 0; check(a == b, 'equal');",
        "weights = {30, 10, 20}; array<int> order = {0, 1, 2}; order.sort(byWeight); "
        "check(order[0] == 1 && order[1] == 2 && order[2] == 0, 'sort by other data');",
        "sorted = {3, 1, 2}; sorted.sort(peeking); check(sorted[0] == 1 && sorted[2] == 3 && peeks > 0, "
        "'sort callback reading the array');",
        "gone.resize(0); array<D@> ds; for (int i = 0; i < 3; i++) ds.insertLast(D()); ds.removeRange(0, 2); "
        "check(ds.length() == 1 && gone.length() == 2, 'removeRange'); ds.resize(0); check(gone.length() == 3, "
        "'resize');",
        "gone.resize(0); dictionary d; d.set('a', @D()); d.set('b', @D()); d.delete('a'); "
        "check(gone.length() == 1 && d.getSize() == 1, 'delete'); d.deleteAll(); check(gone.length() == 2, "
        "'deleteAll');",
        "shared.set('other', 1); shared.set('k', @R()); shared['k'] = 2; int64 n; check(shared.get('k', n) && n == 2 "
        "&& !shared.exists('other'), 'entry replaced, destructor deleting another');",
        "dictionary d; V put; put.v = 7; d.set('k', put); V got; check(d.get('k', got) && got.v == 7, 'get');",
        "array<V> a(3); for (uint i = 0; i < 3; i++) a[i].v = 2 - int(i); a.reserve(10); a.reverse(); "
        "check(a[0].v == 0 && a[2].v == 2, 'reverse');",
        "array<N> a(3); a.sortAsc(); check(a.length() == 3, 'sort nested in a sort of another array');",
        "@dropped = array<Z>(20); for (uint i = 0; i < 20; i++) dropped[i].v = int(i % 7); dropped.sortAsc(); "
        "check(dropped is null, 'last handle dropped during its sort');",
    };
    // Shared declarations for the checks. N's opCmp sorts a separate array of V: inner values
    // 2,0,0 sort to 0,0,2, so it returns 0 and the outer sort keeps its length. D appends to gone
    // when destroyed, so gone's length counts destructions. Z drops the last handle to its own
    // array during the sort, and the check expects dropped to be null afterwards. R deletes
    // 'other' from shared when it is replaced.
    ExpectChecksPass(checks,
                     "class V { int v; int opCmp(const V &in o) const { return v - o.v; } "
                     "bool opEquals(const V &in o) const { return v == o.v; } }\n"
                     "class N { int opCmp(const N &in o) const { array<V> inner(3); inner[0].v = 2; inner.sortAsc(); "
                     "return inner[2].v - 2; } }\n"
                     "array<int> gone;\nclass D { ~D() { gone.insertLast(1); } }\n"
                     "class Z { int v; int opCmp(const Z &in o) const { @dropped = null; return v - o.v; } }\n"
                     "array<Z>@ dropped;\n"
                     "dictionary shared;\nclass R { ~R() { shared.delete('other'); } }\n"
                     "array<int> weights;\nbool byWeight(const int &in x, const int &in y) { return weights[x] < "
                     "weights[y]; }\n"
                     "array<int> sorted;\nint peeks = 0;\n"
                     "bool peeking(const int &in x, const int &in y) { const array<int>@ c = sorted; "
                     "peeks += c.length() == 3 && c[0] > 0 ? 1 : 0; return x < y; }\n");
}

} // namespace
