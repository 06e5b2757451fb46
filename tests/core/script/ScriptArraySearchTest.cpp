// The array searches, the comparison of two arrays, the reverse and a dictionary's
// keys, each done here to ask for the call's time: the add-on's results (numbers by
// value, objects by opEquals or else opCmp, handles also by identity), 64-bit numbers
// by their whole value, and the add-on's exception for a type it cannot compare.

#include "tests/core/script/ScriptHostFixture.h"

namespace {

const char* const COMPARED = R"(
class E { int key; E() {} E(int k) { key = k; } bool opEquals(const E &in o) const { return key == o.key; } }
class C { int key; C() {} C(int k) { key = k; } int opCmp(const C &in o) const { return key - o.key; } }
// Equal when the keys are, but fails with an exception for a key of 13.
class F { int key; F(int k) { key = k; } bool opEquals(const F &in o) const { if (key == 13) { F@ none; return none.key == 0; } return key == o.key; } }
class N { int key; }
enum Colour { red = 3, green = 1, blue = 2 }
)";

TEST_F(ScriptHostTest, SearchesAndComparisonsGiveTheAddOnsResults) {
    ExpectChecksPass(
        {
            // Numbers of every width; a start past the end finds nothing.
            "array<int> a = {5, -2, 9, -2}; check(a.find(-2) == 1 && a.find(2, -2) == 3 && a.find(7) == -1 && "
            "a.find(4, 5) == -1 && a.find(4294967295, 5) == -1, 'int');",
            "array<int64> a = {4294967296, 1, 0}; check(a.find(0) == 2 && a.find(4294967296) == 0, 'int64 by all bits');",
            "array<uint64> a = {18446744073709551615, 4294967295}; check(a.find(4294967295) == 1, 'uint64 by all bits');",
            "array<uint8> a = {0, 255, 7}; array<int16> b = {-1, 300}; check(a.find(7) == 2 && b.find(300) == 1, 'narrow');",
            "array<double> a = {0.5, -0.0, 1e300}; check(a.find(0.0) == 1 && a.find(1e300) == 2, 'double');",
            "array<float> a = {1.5f, 2.5f}; check(a.find(2.5f) == 1 && a.find(3.0f) == -1, 'float');",
            "array<bool> a = {false, false, true}; check(a.find(true) == 2, 'bool');",
            "array<Colour> a = {red, green, blue}; check(a.find(blue) == 2, 'enum');",
            "array<string> a = {'x', 'yy', 'x'}; check(a.find('x') == 0 && a.find(1, 'x') == 2 && a.find('z') == -1, "
            "'strings');",
            // Objects by opEquals or opCmp, by value and by handle.
            "array<E> a = {E(1), E(2), E(3)}; check(a.find(E(3)) == 2 && a.find(E(4)) == -1 && a.find(1, E(1)) == -1, "
            "'objects by opEquals');",
            "array<C> a = {C(1), C(2), C(2)}; check(a.find(C(2)) == 1 && a.find(2, C(2)) == 2, 'objects by opCmp');",
            "E e(5); array<E@> a = {E(1), null, E(5), e}; check(a.find(E(5)) == 2 && a.find(3, e) == 3 && "
            "a.find(null) == 1 && a.find(E(9)) == -1, 'handles');",
            "array<C@> a = {null, C(4)}; check(a.find(C(4)) == 1 && a.find(null) == 0, 'handles by opCmp');",
            // An opEquals that fails counts as not equal; the search goes on.
            "array<F@> a = {F(13), F(2)}; check(a.find(F(2)) == 1, 'a failing opEquals');",
            // By reference: that very object (or the object a handle holds), not an equal one.
            "E e(1); array<E@> a = {E(1), e, e}; check(a.findByRef(e) == 1 && a.findByRef(2, e) == 2 && "
            "a.findByRef(E(1)) == -1, 'handles by reference');",
            "array<E> a = {E(1), E(2)}; check(a.findByRef(a[1]) == 1 && a.findByRef(E(2)) == -1, 'objects by reference');",
            // Two arrays: the same type and length, every pair equal.
            "array<int> a = {1, 2}, b = {1, 2}, c = {1, 3}, d = {1}; check(a == b && !(a == c) && !(a == d), 'numbers');",
            "array<int64> a = {4294967296}, b = {0}; check(!(a == b), 'int64 pairs by all bits');",
            "array<E> a = {E(1), E(2)}, b = {E(1), E(2)}, c = {E(1), E(0)}; check(a == b && !(a == c), 'objects');",
            "E e(1); array<E@> a = {e, null, E(2)}, b = {e, null, E(2)}, c = {E(1), E(2), E(2)};"
            "check(a == b && !(a == c), 'handles');",
            "array<N@> a = {N(), null}, b = {a[0], null}, c = {N(), null}; check(a == b && !(a == c), 'handles by identity');",
            "array<N> a(2), b(2); array<N> none, empty; check(!(a == b) && none == empty, 'objects without opEquals');",
            // A null handle is never handed to an opEquals that takes a reference (the
            // array's own, here), and equals only null.
            "array<array<int>@> a = {array<int> = {1}, null}, b = {null, null}, c = {array<int> = {1}, null};"
            "check(a.find(null) == 1 && b.find(a[0]) == -1 && !(a == b) && !(b == a) && a == c, 'null array handles');",
            // A dictionary's keys, each once.
            "dictionary d = {{'b', 1}, {'a', 2}, {'', 3}}; array<string>@ k = d.getKeys(); k.sortAsc();"
            "check(k.length() == 3 && k[0] == '' && k[1] == 'a' && k[2] == 'b', 'keys');",
            // Reversed in place, whatever the element's size.
            "array<uint8> a = {1, 2, 3}; a.reverse(); array<int16> b = {1, 2}; b.reverse(); array<double> c = {1, 2, 3, 4};"
            "c.reverse(); array<string> d = {'a', 'b', 'c'}; d.reverse(); array<E@> e = {E(1), null}; e.reverse();"
            "array<int> f; f.reverse(); check(a == array<uint8> = {3, 2, 1} && b[0] == 2 && c == array<double> = {4, 3, 2, 1} "
            "&& d[0] == 'c' && d[2] == 'a' && e[0] is null && e[1].key == 1 && f.length() == 0, 'reverse');",
        },
        COMPARED);
}

// A type with neither opEquals nor opCmp: find stops the script with the add-on's exception.
TEST_F(ScriptHostTest, AFindOfATypeWithoutComparisonsIsTheAddOnsException) {
    for (const char* call : {"array<N> a(2); a.find(N());", "array<N@> a(2); a.find(1, null);"}) {
        SCOPED_TRACE(call);
        ASSERT_EQ(Setup(std::string(COMPARED) + ENTRIES + "void onProcess() { " + call + " au.print('went on'); }\n"), 0);
        Drain();
        EXPECT_EQ(host.Execute_Process(), -1);
        const std::vector<std::string> lines = Drain();
        EXPECT_FALSE(Contains(lines, ">: went on"));
        bool named = false;
        for (const std::string& line : lines)
            named = named || line.find("Type 'N' does not have a matching opEquals or opCmp method") != std::string::npos;
        EXPECT_TRUE(named) << ::testing::PrintToString(lines);
        host.FinalizeScript();
    }
}

} // namespace
