// Builds, on the script host, the costliest scripts its build bounds let through:
// for each construct the library compiles in more than linear time, a script that
// holds it at its bound (throughout, where the bound is one of each function or
// statement; once, then plain statements, where it is one of the whole script),
// next to a script of plain statements of the same size (the library's linear
// cost, "plain"), and the linear constructs that have no bound but the script's
// size (one long function, a table). Reports seconds per build, the ratio to the
// plain script and the heap's peak during the build. The scripts hold 32 KB, so
// that CI's sanitizer build runs them briefly; by hand, MOQ_BUILD_BENCH_KB sets
// their size, at most 960 (the script limit, less room for the last function):
// at 960 the plain script is the 1 MB of plain statements the bounds are set by.

#include "bench/MemoryUse.h"
#include "core/script/ScriptBuildCost.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptNesting.h"
#include "platform/foundation/BoundedFile.h"
#include "tests/common/DefaultArgumentChains.h"

#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include <unistd.h>

namespace {

// The scripts' size; the largest leaves room for the last function made, so that
// the text stays within the script limit.
std::size_t TargetBytes() {
    const char* kb = std::getenv("MOQ_BUILD_BENCH_KB");
    const long value = kb ? std::strtol(kb, nullptr, 10) : 32;
    const std::size_t bytes = static_cast<std::size_t>(value > 0 ? value : 32) << 10;
    return std::min<std::size_t>(bytes, foundation::readlimit::SCRIPT - (64 << 10));
}

std::string Repeat(const std::string& text, unsigned times) {
    std::string out;
    out.reserve(text.size() * times);
    for (unsigned i = 0; i < times; ++i) out += text;
    return out;
}

// `prelude`, then functions made by `body(i)` until the text holds `bytes`.
std::string Fill(std::string prelude, const std::function<std::string(unsigned)>& body, std::size_t bytes) {
    std::string out = std::move(prelude);
    for (unsigned i = 0; out.size() < bytes; ++i) out += "void f" + std::to_string(i) + "() {\n" + body(i) + "}\n";
    return out + "void onCreate() {}\n";
}

using Maker = std::function<std::string(std::size_t bytes)>;

// Each function close to the bound of its tokens (8,192) unless said otherwise.
const std::map<std::string, Maker>& Scripts() {
    static const std::map<std::string, Maker> scripts = {
        {"plain", [](std::size_t n) { return Fill("int x;\n", [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n); }},
        // Statements of 63 tokens on a global: each operand a temporary of its own.
        {"sums", [](std::size_t n) { return Fill("int a;\n", [](unsigned) { return Repeat("a = a" + Repeat(" + a", 48) + ";\n", 78); }, n); }},
        // All that expressions may cost (32 sums of 256 globals), then sums.
        {"long_statements",
         [](std::size_t n) {
             return Fill("int a;\n", [](unsigned i) {
                 return i < 32 ? "a = a" + Repeat(" + a", 254) + ";\n" : Repeat("a = a" + Repeat(" + a", 48) + ";\n", 78);
             }, n);
         }},
        // As many variables in one block as the lookups' bound lets, then plain statements.
        {"locals", [](std::size_t n) {
             std::string body;
             for (unsigned i = 0; i < 5793; ++i) body += "string v" + std::to_string(i) + " = \"x\";\n";
             return Fill("int x;\nvoid many() {\n" + body + "}\n", [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        // A variable in each of as many blocks of one function as it may declare.
        {"block_locals", [](std::size_t n) {
             return Fill("int x;\nvoid many() {\n" + Repeat("{ int v = 1; }\n", scriptcost::MAX_LOCALS) + "}\n",
                         [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        // No bound but the script's size: plain statements in one function, and a
        // global table of rows.
        {"one_function", [](std::size_t n) {
             std::string out = "int x;\nvoid onCreate() {\n";
             while (out.size() < n) out += Repeat("x = x + 1;\n", 100);
             return out + "}\n";
         }},
        {"song_table", [](std::size_t n) {
             std::string out = "array<array<int>> song = {\n{0, 60, 100, 240}";
             while (out.size() < n) out += Repeat(",\n{0, 60, 100, 240}", 100);
             return out + "};\nvoid onCreate() {}\n";
         }},
        // A class of as many methods as their bound lets (5,792² is within 2^25), then
        // a base of 1,024 methods and as many classes derived from it as the rest allows.
        {"class_methods", [](std::size_t n) {
             std::string prelude = "int x;\nclass B {\n";
             for (unsigned i = 0; i < 5792; ++i) prelude += "void m" + std::to_string(i) + "() {}\n";
             return Fill(prelude + "}\n", [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        // A class of 2,896 properties whose method looks names up among them 5,793
        // times: the lookups' bound.
        {"class_properties", [](std::size_t n) {
             std::string prelude = "int x;\nclass P {\n";
             for (unsigned i = 0; i < 2896; ++i) prelude += "int p" + std::to_string(i) + ";\n";
             prelude += "void run() {\n" + Repeat("x++;\n", 5793) + "}\n}\n";
             return Fill(prelude, [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        {"inherited_methods", [](std::size_t n) {
             std::string prelude = "int x;\nclass B {\n";
             for (unsigned i = 0; i < 1024; ++i) prelude += "void m" + std::to_string(i) + "() {}\n";
             prelude += "}\n";
             for (unsigned i = 0; i < 31; ++i) prelude += "class D" + std::to_string(i) + " : B {}\n";
             return Fill(prelude, [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        // Default arguments as deep as they may call one another, called until what
        // the calls build reaches its bound: g0's arguments build 16 × 3 tokens.
        {"default_arguments", [](std::size_t n) {
             std::string prelude = "int x;\n";
             for (unsigned i = 0; i < scriptcost::MAX_DEFAULT_DEPTH; ++i)
                 prelude += "int g" + std::to_string(i) + "(int a = g" + std::to_string(i + 1) + "()) { return a; }\n";
             prelude += "int g" + std::to_string(scriptcost::MAX_DEFAULT_DEPTH) + "() { return 1; }\n";
             const unsigned calls = static_cast<unsigned>(scriptcost::MAX_DEFAULT_TOKENS / (3 * scriptcost::MAX_DEFAULT_DEPTH));
             prelude += "void calls() {\n" + Repeat("x += g0();\n", calls) + "}\n";
             return Fill(prelude, [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        // Namespaces 255 deep with names as long as their bound lets.
        {"namespaces", [](std::size_t n) {
             std::string prelude = "int x;\n";
             for (unsigned i = 100; i < 355; ++i) prelude += "namespace " + Repeat("n", 509) + std::to_string(i) + " {\n";
             prelude += "void f() {}\n" + Repeat("}", 255) + "\n";
             return Fill(prelude, [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        // Returns, breaks and loops as far from their function's end as the jumps'
        // bound lets (the library reads the code from each to its label), once,
        // then plain statements.
        {"returns", [](std::size_t n) {
             std::string body;
             for (unsigned i = 0; i < 5400; ++i) body += "if (x == " + std::to_string(i) + ") return " + std::to_string(i) + ";\n";
             return Fill("int x;\nint many() {\n" + body + "return 0;\n}\n", [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        {"breaks", [](std::size_t n) {
             std::string body;
             for (unsigned i = 0; i < 5700; ++i) body += "if (x == " + std::to_string(i) + ") break;\n";
             return Fill("int x;\nvoid many() {\nwhile (true) {\n" + body + "break;\n}\n}\n",
                         [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        {"loops", [](std::size_t n) {
             return Fill("int x;\nvoid many() {\n" + Repeat("for (int i = 0; i < 2; i++) { x += i; }\n", 1800) + "}\n",
                         [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        // Early-return guards before a long body, as far from the end as the
        // jumps' bound lets.
        {"guards", [](std::size_t n) {
             std::string out = "array<float> dst(100), src(100);\nint x;\nvoid run() {\n";
             for (unsigned i = 0; i < 90; ++i) out += "if (x == " + std::to_string(i) + ") return;\n";
             for (unsigned i = 0; out.size() < n; ++i)
                 out += "dst[" + std::to_string(i % 100) + "] = src[" + std::to_string(i % 100) + "] * 0.5f;\n";
             return out + "}\nvoid onCreate() {}\n";
         }},
        // One statement as long as a statement may be: a sum of globals, whose
        // build grows with the cube of its terms; then plain statements.
        {"one_long_statement", [](std::size_t n) {
             return Fill("int x;\nfloat a;\nvoid sum() {\na = a" + Repeat(" + a", (scriptcost::MAX_STATEMENT_TOKENS - 4) / 2) +
                             ";\n}\n",
                         [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        // 128-tap filters, each written as one expression of global arrays
        // (1,282 tokens), one a function: products added up cost by their length.
        {"filters", [](std::size_t n) {
             std::string taps;
             for (unsigned k = 0; k < 128; ++k) taps += (k ? " + h[" : "h[") + std::to_string(k) + "] * s[" + std::to_string(k) + "]";
             return Fill("array<float> h(128), s(128);\nfloat y;\n", [&](unsigned) { return "y = " + taps + ";\n"; }, n);
         }},
        // Globals and enum values each initialised from the next, in chains as long
        // as their bound lets; then plain statements.
        {"globals_chain", [](std::size_t n) {
             std::string prelude;
             for (unsigned i = 0; i < 500; ++i) prelude += "int g" + std::to_string(i) + " = g" + std::to_string(i + 1) + ";\n";
             return Fill(prelude + "int g500 = 1;\nint x;\n", [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        {"enum_chain", [](std::size_t n) {
             std::string prelude = "enum E {\n";
             for (unsigned i = 0; i < 380; ++i) prelude += "V" + std::to_string(i) + " = V" + std::to_string(i + 1) + ",\n";
             return Fill(prelude + "V380 = 1\n}\nint x;\n", [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        // As many distinct template types as their bound lets: 256 classes in arrays
        // nested 8 deep; then plain statements.
        {"template_types", [](std::size_t n) {
             std::string prelude = "int x;\n";
             for (unsigned k = 0; k < scriptcost::MAX_TEMPLATE_TYPES / 8; ++k) {
                 const std::string name = "C" + std::to_string(k);
                 prelude += "class " + name + " {}\n" + Repeat("array<", 8) + name + "@" + Repeat(">@", 7) + "> v" + name + ";\n";
             }
             return Fill(prelude, [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        // An enum of 4,096 values, each referred to twice (the enum references'
        // bound), then plain statements.
        {"enum_references", [](std::size_t n) {
             std::string values, uses;
             for (unsigned i = 0; i < 4096; ++i) values += std::string(i ? ", " : "") + "V" + std::to_string(i);
             for (unsigned i = 0; i < 8192; ++i) uses += "x += V" + std::to_string(i % 4096) + ";\n";
             return Fill("int x;\nenum E { " + values + " }\nvoid many() {\n" + uses + "}\n",
                         [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        {"method_chains", [](std::size_t n) { return Fill("string s;\n", [](unsigned) { return Repeat("s = s" + Repeat(".substr(0)", 12) + ";\n", 120); }, n); }},
        {"index_chains",
         [](std::size_t n) {
             return Fill("class C { C@ opIndex(int i) { return this; } }\nC@ c = C();\n",
                         [](unsigned) { return Repeat("@c = c" + Repeat("[0]", scriptcost::MAX_CHAIN) + ";\n", 150); }, n);
         }},
        {"temporaries", [](std::size_t n) { return Fill("string s;\n", [](unsigned) { return Repeat("s = s.substr(0)" + Repeat(" + s.substr(0)", 7) + ";\n", 120); }, n); }},
        {"overload_calls",
         [](std::size_t n) {
             std::string prelude;
             for (unsigned i = 0; i < scriptcost::MAX_OVERLOADS; ++i)
                 prelude += "class T" + std::to_string(i) + " {}\nvoid g(T" + std::to_string(i) + "@ t) {}\n";
             return Fill(prelude + "T0 t;\n", [](unsigned) { return Repeat("g(t);\n", 1600); }, n);
         }},
        // A switch of 811 values 10 apart, each compared (the switches' bound),
        // then plain statements.
        {"switch", [](std::size_t n) {
             std::string body = "void many() {\nswitch (x) {\n";
             for (unsigned i = 0; i < 811; ++i) body += "case " + std::to_string(10 * i) + ": x = 1; break;\n";
             return Fill("int x;\n" + body + "}\n}\n", [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        // A note map of 2,048 consecutive keys (16 channels of 128 notes): one
        // table; then plain statements. (A script of such maps alone reaches the
        // jumps' bound at the fourth: 21 of them, 1 MB, take the library 14 s.)
        {"note_map", [](std::size_t n) {
             std::string body = "int map(int key) {\nswitch (key) {\n";
             for (unsigned key = 0; key < 2048; ++key)
                 body += "case " + std::to_string(key) + ": return " + std::to_string(key % 128) + ";\n";
             return Fill("int x;\n" + body + "}\nreturn -1;\n}\n", [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        {"else_if",
         [](std::size_t n) {
             const std::string chain = "if (b) {}\n" + Repeat("else if (b) {}\n", scriptnesting::MAX_ELSE_IF_ARMS);
             return Fill("bool b;\n", [&](unsigned) { return Repeat(chain, 3); }, n);
         }},
        {"lists", [](std::size_t n) { return Fill("", [](unsigned) { return "array<array<int>> a = {" + Repeat("{1,2},", 1300) + "{1,2}};\n"; }, n); }},
        {"global_lists",
         [](std::size_t n) {
             std::string out;
             for (unsigned i = 0; out.size() < n; ++i)
                 out += "array<array<int>> g" + std::to_string(i) + " = {" + Repeat("{1,2},", 1300) + "{1,2}};\n";
             return out + "void onCreate() {}\n";
         }},
        // The most classes, in chains as deep as they may inherit, each with four
        // methods, then plain statements.
        {"inheritance",
         [](std::size_t n) {
             std::string prelude;
             for (unsigned i = 0; i < scriptcost::MAX_CLASSES; ++i) {
                 const unsigned depth = i % (scriptcost::MAX_INHERITANCE + 1);
                 prelude += "class C" + std::to_string(i) + (depth ? " : C" + std::to_string(i - 1) : "") + " {";
                 for (unsigned m = 0; m < 4; ++m) prelude += " void m" + std::to_string(i) + "_" + std::to_string(m) + "() {}";
                 prelude += " }\n";
             }
             return Fill("int x;\n" + prelude, [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        {"interface_chains",
         [](std::size_t n) {
             std::string prelude;
             for (unsigned i = 0; i < scriptcost::MAX_CLASSES; ++i) {
                 const unsigned depth = i % (scriptcost::MAX_INHERITANCE + 1);
                 prelude += "interface I" + std::to_string(i) + (depth ? " : I" + std::to_string(i - 1) : "") +
                            " { void m" + std::to_string(i) + "(); }\n";
             }
             return Fill("int x;\n" + prelude, [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        // A mixin of one function at its bound, copied as often as the mixins' bound lets.
        {"mixins",
         [](std::size_t n) {
             std::string prelude = "int x;\nmixin class M {\nvoid f() {\n" + Repeat("x = x + 1;\n", 1360) + "}\n}\n";
             for (unsigned i = 0; i < scriptcost::MAX_MIXIN_TOKENS / 8192; ++i) prelude += "class K" + std::to_string(i) + " : M {}\n";
             return Fill(prelude, [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        // The most types of every kind, then plain statements.
        {"types",
         [](std::size_t n) {
             std::string prelude = "int x;\n";
             for (unsigned i = 0; i < scriptcost::MAX_CLASSES; ++i) {
                 const std::string k = std::to_string(i);
                 const std::string forms[] = {"enum E" + k + " { a, b }", "funcdef void F" + k + "();", "typedef int T" + k + ";",
                                              "namespace N" + k + " { int v; }", "interface I" + k + " {}", "class C" + k + " {}"};
                 prelude += forms[i % 6] + "\n";
             }
             return Fill(prelude, [](unsigned) { return Repeat("x = x + 1;\n", 1300); }, n);
         }},
        // The most imports, 16 of each name, and calls among them.
        {"imports",
         [](std::size_t n) {
             std::string prelude;
             for (unsigned k = 0; k < scriptcost::MAX_OVERLOADS; ++k) prelude += "class T" + std::to_string(k) + " {}\n";
             for (unsigned i = 0; i < scriptcost::MAX_IMPORTS; ++i)
                 prelude += "import void g" + std::to_string(i / scriptcost::MAX_OVERLOADS) + "(T" +
                            std::to_string(i % scriptcost::MAX_OVERLOADS) + "@ t) from \"m\";\n";
             return Fill(prelude + "T0 t;\n", [](unsigned i) { return Repeat("g" + std::to_string(i % (scriptcost::MAX_IMPORTS / 16)) + "(t);\n", 1600); }, n);
         }},
        // Globals holding tables of numbers, 4,096 each.
        {"constant_tables",
         [](std::size_t n) {
             std::string out;
             for (unsigned i = 0; out.size() < n; ++i) out += "const array<float> t" + std::to_string(i) + " = {" + Repeat("-0.7071, ", 4095) + "1};\n";
             return out + "void onCreate() {}\n";
         }},
        // The most classes and functions a script may declare, then sums.
        {"declarations",
         [](std::size_t n) {
             std::string prelude;
             for (unsigned i = 0; i < scriptcost::MAX_CLASSES; ++i)
                 prelude += "class C" + std::to_string(i) + " { void a() {} void b() {} void c() {} void d() {} }\n";
             unsigned functions = 4 * scriptcost::MAX_CLASSES + 1;
             std::string out = Fill(prelude, [&](unsigned) {
                 ++functions;
                 return Repeat("x = x + 1;\n", 1300);
             }, n);
             for (; functions < scriptcost::MAX_FUNCTIONS; ++functions) out += "void h" + std::to_string(functions) + "() {}\n";
             return "int x;\n" + out;
         }},
    };
    return scripts;
}

double plainSeconds = 0;

void Build(benchmark::State& state, const std::string& name) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("moq_build_bench_" + std::to_string(::getpid()) + ".as");
    const std::string text = Scripts().at(name)(TargetBytes());
    std::ofstream(path) << text;
    double seconds = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        ScriptEngine host;
        const std::size_t before = bench::heapInUse();
        bench::resetHeapPeak();
        const auto start = std::chrono::steady_clock::now();
        const int built = host.BuildScript(path.string().c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peak = std::max(peak, bench::heapPeak() - before);
        if (built != 0) {
            state.SkipWithError("the script did not build");
            break;
        }
        while (host.PopPrintedString()) {}
    }
    std::filesystem::remove(path);
    const double perBuild = seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (name == "plain") plainSeconds = perBuild;
    state.counters["text_MB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["build_s"] = perBuild;
    state.counters["ratio_to_plain"] = plainSeconds > 0 ? perBuild / plainSeconds : 0;
    state.counters["heap_peak_MB"] = static_cast<double>(peak) / (1 << 20);
}

// Default arguments each calling the previous function `calls` times, f0 the
// first, the last called once: what the host does with them (refuses them, or
// builds them), beside what the library alone takes to build them, which is what
// a check that let them through cost ("unchecked"; the host's measure charged a
// function called twice once, and lost depth where names sorted f10 before f2).
std::string PreviousCalls(unsigned last, unsigned calls, unsigned width = 0) {
    return moqtest::defaultsCallingPrevious(last, calls, width) + "void onCreate() { int x = " +
           moqtest::defaultArgumentFunction(last, width) + "(); }\n";
}

// 8,000 functions `h`, 16 in each of 500 namespaces, and 500 functions whose
// default argument calls `h(1)` 290 times (987 KB): every call may stand for all
// of them. Worked out again for each call, the check took 19 s of the build.
std::string SameNameCalls() {
    static const char* const types[] = {"int",   "float",  "double", "int8",  "int16",    "int64",
                                        "uint",  "uint8",  "uint16", "uint64", "bool",    "uint&in",
                                        "int&in", "float&in", "double&in", "int8&in"};
    std::string out = "int h(int x) { return x; }\n";
    for (unsigned n = 0; n < 500; ++n) {
        out += "namespace N" + std::to_string(n) + " {\n";
        for (const char* type : types) out += std::string("int h(") + type + " x) { return 1; }\n";
        out += "}\n";
    }
    std::string sum = "h(1)";
    for (unsigned i = 1; i < 290; ++i) sum += "+h(1)";
    for (unsigned i = 0; i < 500; ++i) out += "int f" + std::to_string(i) + "(int a = " + sum + ") { return a; }\n";
    return out + "void onCreate() { int x = f0(); }\n";
}

const std::map<std::string, std::string>& DefaultScripts() {
    static const std::map<std::string, std::string> scripts = {
        {"two_calls_21_deep", PreviousCalls(20, 2)}, // f0 … f20
        {"four_calls_10_deep", PreviousCalls(10, 4)},
        {"four_calls_30_deep", PreviousCalls(30, 4)},
        {"one_call_80_deep", PreviousCalls(80, 1)},
        {"three_calls_100_deep", PreviousCalls(100, 3, 3)}, // f000 … f100
        // Within the bounds: 16 deep, two calls each, f15 built once (262,137 tokens).
        {"two_calls_16_deep", PreviousCalls(15, 2)},
        {"same_name_calls", SameNameCalls()},
        // Another overload of its own name.
        {"overload_by_type", "float level(int x) { return x * 2; }\nfloat level(float v = level(3)) { return v; }\n"
                             "void onCreate() { float x = level(); }\n"},
        {"overload_by_count", "float rate(float r, int c) { return r / c; }\n"
                              "float rate(float r = rate(48000.0f, 1)) { return r; }\nvoid onCreate() { float x = rate(); }\n"},
    };
    return scripts;
}

// The host's build (checked) or the bare library's (unchecked) of one of them.
void BuildDefaults(benchmark::State& state, const std::string& name, bool checked) {
    const std::string& text = DefaultScripts().at(name);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("moq_build_bench_" + std::to_string(::getpid()) + ".as");
    std::ofstream(path) << text;
    double seconds = 0;
    std::size_t peak = 0;
    int built = 0;
    for (auto _ : state) {
        const std::size_t before = bench::heapInUse();
        bench::resetHeapPeak();
        const auto start = std::chrono::steady_clock::now();
        if (checked) {
            ScriptEngine host;
            built = host.BuildScript(path.string().c_str());
            while (host.PopPrintedString()) {}
        } else {
            AngelScript::asIScriptEngine* engine = AngelScript::asCreateScriptEngine();
            AngelScript::asIScriptModule* module = engine->GetModule("bench", AngelScript::asGM_ALWAYS_CREATE);
            module->AddScriptSection("defaults", text.data(), text.size());
            built = module->Build();
            engine->ShutDownAndRelease();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peak = std::max(peak, bench::heapPeak() - before);
    }
    std::filesystem::remove(path);
    state.counters["build_s"] = seconds / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["built"] = built == 0 ? 1 : 0;
    state.counters["heap_peak_MB"] = static_cast<double>(peak) / (1 << 20);
}

const bool registered = [] {
    // The plain script first: the others' ratio refers to it.
    benchmark::RegisterBenchmark("ScriptBuild/plain", Build, std::string("plain"))->Iterations(1)->Unit(benchmark::kSecond);
    for (const auto& [name, make] : Scripts())
        if (name != "plain")
            benchmark::RegisterBenchmark(("ScriptBuild/" + name).c_str(), Build, name)->Iterations(1)->Unit(benchmark::kSecond);
    // The library alone takes tens of seconds for some and does not end for
    // four_calls_30_deep and three_calls_100_deep: it runs those only where
    // MOQ_BUILD_BENCH_UNCHECKED names them (a comma-separated list, or `all` for
    // every one but those two).
    const char* unchecked = std::getenv("MOQ_BUILD_BENCH_UNCHECKED");
    const std::string wanted = unchecked ? "," + std::string(unchecked) + "," : "";
    for (const auto& [name, text] : DefaultScripts()) {
        benchmark::RegisterBenchmark(("ScriptBuild/defaults/" + name + "/checked").c_str(), BuildDefaults, name, true)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        const bool all = wanted == ",all," && name != "four_calls_30_deep" && name != "three_calls_100_deep";
        if (all || wanted.find("," + name + ",") != std::string::npos)
            benchmark::RegisterBenchmark(("ScriptBuild/defaults/" + name + "/unchecked").c_str(), BuildDefaults, name, false)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
