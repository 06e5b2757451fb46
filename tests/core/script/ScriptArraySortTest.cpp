// The array sorts: the add-on's ordering (numbers by value, objects by opCmp with null
// handles first, a callback's `less`) kept in a sort that is stable and bounded by the
// call's time; its range checks and its exceptions.

#include "tests/core/script/ScriptHostFixture.h"

namespace {

// A key and the position it was made at: equal keys must keep their order.
const char* const KEYED = R"(
class K {
  int key; int id;
  K() {}
  K(int k, int i) { key = k; id = i; }
  int opCmp(const K &in o) const { return key - o.key; }
}
uint seed = 12345;
int next(int range) { seed = seed * 1103515245 + 12345; return int((seed >> 8) % uint(range)); }
// Ordered by key in the given direction, equal keys by the order they were made in.
bool inOrder(const array<K@> &in a, uint from, uint to, bool ascending) {
  for (uint i = from + 1; i < to; i++) {
    if (a[i - 1].key == a[i].key) { if (a[i - 1].id > a[i].id) return false; }
    else if ((a[i - 1].key < a[i].key) != ascending) return false;
  }
  return true;
}
array<K@> keyed(uint n, int keys) { array<K@> a; for (uint i = 0; i < n; i++) a.insertLast(K(next(keys), i)); return a; }
array<K> keyedValues(uint n, int keys) { array<K> a; for (uint i = 0; i < n; i++) a.insertLast(K(next(keys), i)); return a; }
bool byKey(const K@ &in x, const K@ &in y) { return x.key < y.key; }
bool byKeyDown(const K@ &in x, const K@ &in y) { return x.key > y.key; }
bool intLess(const int &in x, const int &in y) { return x < y; }
int sum(const array<int> &in a) { int s = 0; for (uint i = 0; i < a.length(); i++) s += a[i] * int(i % 7 + 1); return s; }
enum Colour { red = 3, green = 1, blue = 2 }
)";

TEST_F(ScriptHostTest, SortsKeepTheAddOnsOrderingAndEqualElementsTheirOrder) {
    ExpectChecksPass(
        {
            // Numbers of every width, by their whole value.
            "array<int> a = {5, -2, 9, 0, -2, 7}; a.sortAsc(); check(a == array<int> = {-2, -2, 0, 5, 7, 9}, 'int asc');"
            "a.sortDesc(); check(a == array<int> = {9, 7, 5, 0, -2, -2}, 'int desc');",
            "array<int64> a = {4294967296, 1, -4294967296, 4294967297}; a.sortAsc();"
            "check(a[0] == -4294967296 && a[1] == 1 && a[2] == 4294967296 && a[3] == 4294967297, 'int64 by all bits');",
            "array<uint64> a = {18446744073709551615, 0, 4294967296}; a.sortAsc();"
            "check(a[0] == 0 && a[1] == 4294967296 && a[2] == 18446744073709551615, 'uint64');",
            "array<int8> a = {100, -100, 0}; a.sortAsc(); check(a[0] == -100 && a[2] == 100, 'int8');",
            "array<uint16> a = {65535, 1, 300}; a.sortDesc(); check(a[0] == 65535 && a[2] == 1, 'uint16');",
            "array<double> a = {2.5, -1e300, 0.125, 1e300}; a.sortAsc();"
            "check(a[0] == -1e300 && a[1] == 0.125 && a[3] == 1e300, 'double');",
            "array<float> a = {2.5f, -0.5f, 1.0f}; a.sortDesc(); check(a[0] == 2.5f && a[2] == -0.5f, 'float');",
            "array<bool> a = {true, false, true, false}; a.sortAsc(); check(!a[0] && !a[1] && a[2] && a[3], 'bool');",
            "array<Colour> a = {red, green, blue}; a.sortAsc(); check(a[0] == green && a[1] == blue && a[2] == red, "
            "'enum by value');",
            // Ranges: only [start, start + count) moves.
            "array<int> a = {9, 8, 7, 6, 5, 4}; a.sortAsc(1, 3); check(a == array<int> = {9, 6, 7, 8, 5, 4}, 'asc range');"
            "a.sortDesc(3, 3); check(a == array<int> = {9, 6, 7, 8, 5, 4}, 'desc range');"
            "a.sortAsc(2, 1); a.sortAsc(6, 0); check(a[2] == 7, 'ranges of fewer than two');",
            // Text by its own order; objects by opCmp, equal keys in the order they came.
            "array<string> a = {'pear', 'Apple', 'apple', ''}; a.sortAsc();"
            "check(a[0] == '' && a[1] == 'Apple' && a[2] == 'apple' && a[3] == 'pear', 'strings');",
            "array<K@> a = keyed(3000, 40); a.sortAsc(); check(inOrder(a, 0, 3000, true), 'handles asc, stable');"
            "a = keyed(3000, 40); a.sortDesc(); check(inOrder(a, 0, 3000, false), 'handles desc, stable');",
            "array<K> a = keyedValues(2000, 7); a.sortAsc(); bool ok = true;"
            "for (uint i = 1; i < a.length(); i++) ok = ok && (a[i-1].key < a[i].key || (a[i-1].key == a[i].key && a[i-1].id < a[i].id));"
            "check(ok, 'values by opCmp, stable');",
            "array<K@> a = keyed(500, 1000); a.sortAsc(100, 300); check(inOrder(a, 100, 400, true), 'handle range');",
            // Null handles first when ascending, last when descending.
            "array<K@> a = {K(2, 0), null, K(1, 1), null}; a.sortAsc();"
            "check(a[0] is null && a[1] is null && a[2].key == 1 && a[3].key == 2, 'nulls first');"
            "a.sortDesc(); check(a[0].key == 2 && a[1].key == 1 && a[2] is null && a[3] is null, 'nulls last');",
            // A callback: true when its first goes before its second.
            "array<K@> a = keyed(3000, 30); a.sort(byKey); check(inOrder(a, 0, 3000, true), 'callback, stable');"
            "a = keyed(3000, 30); a.sort(byKeyDown); check(inOrder(a, 0, 3000, false), 'callback down, stable');",
            "array<int> a = {5, 4, 3, 2, 1}; a.sort(intLess, 1, 100); check(a == array<int> = {5, 1, 2, 3, 4}, "
            "'callback range cut at the end');"
            "a.sort(intLess, 5); check(a[0] == 5, 'callback range at the end');",
            "array<int> a; a.sort(intLess); a.sortAsc(); check(a.length() == 0, 'empty arrays');",
            // Many values, sorted either way, are a permutation of what was there.
            "array<int> a; for (int i = 0; i < 20000; i++) a.insertLast(next(1000) - 500);"
            "array<int> b = a; a.sortAsc(); b.sort(intLess); bool ok = a == b;"
            "for (uint i = 1; i < a.length(); i++) ok = ok && a[i-1] <= a[i];"
            "array<int> c; c.resize(1000); for (uint i = 0; i < b.length(); i++) c[b[i] + 500]++;"
            "a.sortDesc(); for (uint i = 0; i < a.length(); i++) { c[a[i] + 500]--; if (i > 0) ok = ok && a[i-1] >= a[i]; }"
            "for (uint i = 0; i < c.length(); i++) ok = ok && c[i] == 0; check(ok, 'large permutation');",
        },
        KEYED);
}

// What the add-on refuses, the sort refuses with the same exception; a range whose end
// wraps past 32 bits is refused too (the add-on read before the array then).
TEST_F(ScriptHostTest, SortsRefuseWhatTheAddOnRefuses) {
    struct Case {
        const char* call;
        const char* exception;
    };
    const Case cases[] = {
        {"array<int> a = {3, 2, 1}; a.sortAsc(2, 2);", "Index out of bounds"},
        {"array<int> a = {3, 2, 1}; a.sortDesc(3, 2);", "Index out of bounds"},
        {"array<int> a = {3, 2, 1}; a.sortAsc(4294967295, 2);", "Index out of bounds"},
        {"array<int> a = {3, 2, 1}; a.sort(intLess, 4);", "Index out of bounds"},
        {"array<N> a(3); a.sortAsc();", "Type 'N' does not have a matching opCmp method"},
        {"array<N@> a(3); a.sortDesc(0, 1);", "Type 'N' does not have a matching opCmp method"},
        // A callback that fails ends the sort with its exception.
        {"array<K@> a = {K(1, 0), null, K(2, 2)}; a.sort(byKey);", "Null pointer access"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(Setup(std::string(KEYED) + "class N { int v; }\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                                              "void onCreate() {}\nvoid onProcess() { " +
                        c.call + " au.print('went on'); }\n"),
                  0);
        Drain();
        EXPECT_EQ(host.Execute_Process(), -1);
        const std::vector<std::string> lines = Drain();
        EXPECT_TRUE(Contains(lines, ">: MOQ_Ornitone::Execute_Process() : ERROR: The script failed with an exception."))
            << ::testing::PrintToString(lines);
        EXPECT_FALSE(Contains(lines, ">: went on"));
        bool named = false;
        for (const std::string& line : lines) named = named || line.find(c.exception) != std::string::npos;
        EXPECT_TRUE(named) << ::testing::PrintToString(lines);
        host.FinalizeScript();
    }
}

} // namespace
