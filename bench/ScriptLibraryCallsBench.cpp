// The script's array sorts on the script host's calling thread (served by the script
// pool, as on the render thread): 100,000 numbers by sortAsc, 20,000 objects by opCmp
// and 20,000 numbers by a script callback, each next to std::stable_sort of the same
// values in C++ ("native"). Reports ms per sort and the ratio to the native sort.
// Each process call copies the unsorted array and sorts the copy; the copy alone is
// measured too and taken off.
//
// Then the array calls that run the script's own comparisons or constructors, each at
// 10,000 and 100,000 elements: ms per call, which should grow ten times, not a hundred.

#include "core/script/ScriptEngine.h"
#include "platform/dispatch/ScriptMemoryPool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The values every sort sorts: the same generator in the script and here.
std::vector<int32_t> values(std::size_t n) {
    std::vector<int32_t> v(n);
    uint32_t seed = 1;
    for (auto& x : v) {
        seed = seed * 1103515245u + 12345u;
        x = static_cast<int32_t>(seed >> 4);
    }
    return v;
}

std::string script(std::size_t n, const char* element, const char* fill, const char* sort) {
    return std::string("void onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                       "class K { int key; int opCmp(const K &in o) const { return key < o.key ? -1 : key > o.key ? 1 : 0; } }\n"
                       "bool less(const int &in a, const int &in b) { return a < b; }\n"
                       "uint seed = 1;\nint next() { seed = seed * 1103515245 + 12345; return int(seed >> 4); }\n"
                       "array<") +
           element + "> unsorted(" + std::to_string(n) + ");\n" + "void onCreate() { for (uint i = 0; i < unsorted.length(); i++) " +
           fill + "; }\n" + "void onProcess() { array<" + element + "> a = unsorted; " + sort + " }\n";
}

std::map<std::string, double> nativeMs;

// A host with `source` built and created, or none.
std::unique_ptr<ScriptEngine> host(const std::filesystem::path& dir, const char* name, const std::string& source) {
    std::ofstream(dir / name) << source;
    auto made = std::make_unique<ScriptEngine>();
    if (made->SetupScript((dir / name).string().c_str()) != 0 || made->Execute_Create() != 0) return nullptr;
    return made;
}

// Seconds of one process call.
double timed(ScriptEngine& engine, benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    if (engine.Execute_Process() != 0) state.SkipWithError("the process call failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Native(benchmark::State& state, const char* name, std::size_t n) {
    const std::vector<int32_t> unsorted = values(n);
    double seconds = 0.0;
    for (auto _ : state) {
        std::vector<int32_t> a = unsorted;
        const auto start = std::chrono::steady_clock::now();
        std::stable_sort(a.begin(), a.end());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(a.data());
    }
    nativeMs[name] = seconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["ms_per_sort"] = nativeMs[name];
}

void Script(benchmark::State& state, const char* name, std::size_t n, const char* element, const char* fill,
            const char* sort) {
    const auto dir = std::filesystem::temp_directory_path() / ("moq-sort-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto copying = host(dir, "copy.as", script(n, element, fill, ""));
    auto sorting = host(dir, "sort.as", script(n, element, fill, sort));
    if (!copying || !sorting) {
        state.SkipWithError("a script did not build or create");
        return;
    }
    ScriptMemoryPool::useOnThisThread();
    double copySeconds = 0.0, sortSeconds = 0.0;
    for (auto _ : state) {
        copySeconds += timed(*copying, state);
        sortSeconds += timed(*sorting, state);
    }
    copying->FinalizeScript();
    sorting->FinalizeScript();
    std::filesystem::remove_all(dir);
    const double ms = (sortSeconds - copySeconds) * 1e3 / static_cast<double>(state.iterations());
    state.counters["ms_per_sort"] = ms;
    if (nativeMs.count(name)) state.counters["x_native"] = ms / nativeMs[name];
}

BENCHMARK_CAPTURE(Native, numbers_100k_native, "numbers", 100000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(Script, numbers_100k_sortAsc, "numbers", 100000, "int", "unsorted[i] = next()", "a.sortAsc();")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(Native, objects_20k_native, "objects", 20000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(Script, objects_20k_by_opCmp, "objects", 20000, "K", "unsorted[i].key = next()", "a.sortAsc();")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(Native, callback_20k_native, "callback", 20000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(Script, callback_20k_by_less, "callback", 20000, "int", "unsorted[i] = next()", "a.sort(less);")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The elements are objects of a class with opEquals (K) or opCmp (C) alone, by handle or
// by value; `a` holds 100,000 handles in every script, as a script keeps its objects.
const char* const CALLED_CLASSES =
    "void onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
    "class K { int key; K() {} K(int k) { key = k; } bool opEquals(const K &in o) const { return key == o.key; } }\n"
    "class C { int key; C() {} C(int k) { key = k; } int opCmp(const C &in o) const { return key - o.key; } }\n"
    "array<K@> a(100000);\nint found = 0;\n";

std::string callScript(std::size_t n, const char* declarations, const char* fill, const char* call) {
    std::string source = CALLED_CLASSES;
    source += "const uint n = " + std::to_string(n) + ";\n" + declarations + "\n";
    source += "void onCreate() { for (uint i = 0; i < a.length(); i++) @a[i] = K(i);\n";
    source += std::string("  for (uint i = 0; i < n; i++) { ") + fill + " } }\n";
    return source + "void onProcess() { " + call + " }\n";
}

void Call(benchmark::State& state, std::size_t n, const char* declarations, const char* fill, const char* call) {
    const auto dir = std::filesystem::temp_directory_path() / ("moq-calls-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto calling = host(dir, "call.as", callScript(n, declarations, fill, call));
    if (!calling) {
        state.SkipWithError("the script did not build or create");
        return;
    }
    ScriptMemoryPool::useOnThisThread();
    double seconds = 0.0;
    for (auto _ : state) seconds += timed(*calling, state);
    calling->FinalizeScript();
    std::filesystem::remove_all(dir);
    state.counters["ms_per_call"] = seconds * 1e3 / static_cast<double>(state.iterations());
}

#define MOQ_CALL_ROWS(name, declarations, fill, call)                                                          \
    BENCHMARK_CAPTURE(Call, name##_10k, 10000, declarations, fill, call)->Unit(benchmark::kMillisecond)->Iterations(3); \
    BENCHMARK_CAPTURE(Call, name##_100k, 100000, declarations, fill, call)->Unit(benchmark::kMillisecond)->Iterations(1)

// Each finds nothing, so it compares every element.
MOQ_CALL_ROWS(find_handles_by_opEquals, "array<K@> h(n);", "@h[i] = K(i);", "found = h.find(K(-5));");
MOQ_CALL_ROWS(find_objects_by_opEquals, "array<K> v(n);", "v[i].key = i;", "found = v.find(K(-5));");
MOQ_CALL_ROWS(find_handles_by_opCmp, "array<C@> h(n);", "@h[i] = C(i);", "found = h.find(C(-5));");
MOQ_CALL_ROWS(find_from_handles_by_opEquals, "array<K@> h(n);", "@h[i] = K(i);", "found = h.find(1, K(-5));");
MOQ_CALL_ROWS(findByRef_handles, "array<K@> h(n);", "@h[i] = K(i);", "found = h.findByRef(K(-5));");
MOQ_CALL_ROWS(find_numbers, "array<int> v(n);", "v[i] = i;", "found = v.find(-5);");
// Arrays of the same length whose last elements differ: every pair compared.
MOQ_CALL_ROWS(equals_handles_by_opEquals, "array<K@> h(n); array<K@> g(n);", "@h[i] = K(i); @g[i] = K(i + 1 == n ? -1 : int(i));",
              "found = h == g ? 1 : 0;");
MOQ_CALL_ROWS(equals_objects_by_opCmp, "array<C> v(n); array<C> w(n);", "v[i].key = i; w[i].key = i + 1 == n ? -1 : int(i);",
              "found = v == w ? 1 : 0;");
// The script's constructors run once per element made.
MOQ_CALL_ROWS(resize_objects_constructed, "", "", "array<K> made; made.resize(n); found = int(made.length());");
MOQ_CALL_ROWS(make_objects_constructed, "", "", "array<K> made(n); found = int(made.length());");
// Native calls that run no script code, for their growth.
MOQ_CALL_ROWS(dictionary_getKeys, "dictionary d;", "d.set('' + i, i);", "found = int(d.getKeys().length());");
MOQ_CALL_ROWS(assign_objects, "array<K> v(n);", "v[i].key = i;", "array<K> copy; copy = v; found = int(copy.length());");
MOQ_CALL_ROWS(sort_handles_by_opCmp, "array<C@> h(n);", "@h[i] = C(int(i * 7919 % n));", "h.sortAsc(); h.sortDesc();");
MOQ_CALL_ROWS(reverse_handles, "array<K@> h(n);", "@h[i] = K(i);", "h.reverse();");

} // namespace
