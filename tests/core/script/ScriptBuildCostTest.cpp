// Texts the engine library would compile in more than linear time are refused
// before the build with one line naming the file and the row; at each bound the
// text builds. The counts at the bounds are worked out from the texts here, token
// by token, not taken from the measure.

#include "core/script/ScriptBuildCost.h"
#include "core/script/ScriptDirectives.h"
#include "core/script/ScriptNesting.h"
#include "tests/core/script/ScriptHostFixture.h"
#include "tests/common/DefaultArgumentChains.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using moqtest::CaptureStdout;

namespace {

// `count` functions `name` taking each a handle of a class of their own; `form`
// turns the declaration (`void f(T0@ t)`) into a function of one kind.
std::string Overloads(const std::string& name, unsigned count, unsigned first = 0,
                      const std::function<std::string(const std::string&)>& form =
                          [](const std::string& declaration) { return declaration + " {}"; }) {
    std::string out;
    for (unsigned i = first; i < first + count; ++i) {
        const std::string type = "T" + std::to_string(i);
        out += "class " + type + " {}\n" + form("void " + name + "(" + type + "@ t)") + "\n";
    }
    return out;
}

// `count` declarations, one a row, of every kind that counts as a type in turn.
std::string Types(unsigned count) {
    static const char* const forms[] = {"class C#{}", "interface I#{}", "enum E#{a}", "funcdef void F#();",
                                        "typedef int T#;", "namespace N# {}"};
    std::string out;
    for (unsigned i = 0; i < count; ++i) {
        std::string form = forms[i % 6];
        out += form.replace(form.find('#'), 1, std::to_string(i)) + "\n";
    }
    return out;
}

// A chain of `depth` interfaces above I0 (each with a method), from the top down
// when `reversed`: the order of declaration does not matter.
std::string Chain(unsigned depth, bool reversed) {
    std::string out;
    for (unsigned k = 0; k <= depth; ++k) {
        const unsigned i = reversed ? depth - k : k;
        out += "interface I" + std::to_string(i) + (i ? " : I" + std::to_string(i - 1) : "") + " { void m" +
               std::to_string(i) + "(); }\n";
    }
    return out;
}

// `n` declarations, one a row, each initialised from the next with 61 tokens
// (`g0 = g1 + 1 + …`), then the last, initialised with a number.
std::string InitialisedFromTheNext(const std::string& declare, const std::string& end, unsigned n) {
    std::string out;
    for (unsigned k = 0; k < n; ++k)
        out += declare + std::to_string(k) + " = " + declare.substr(declare.rfind(' ') + 1) + std::to_string(k + 1) +
               Repeat(" + 1", 30) + end + "\n";
    return out + declare + std::to_string(n) + " = 1" + (end == ";" ? ";" : "") + "\n";
}

struct Bound {
    const char* name;
    // The text with `extra` = 0 at the bound and 1 one past it.
    std::function<std::string(unsigned extra)> script;
    unsigned row;         // the row where one past the bound is refused
    std::string refusal;  // the line's sentence
};

// `prelude`, then a switch on x of `cases` values `apart` from one another, each
// setting x and breaking, closed.
std::string Switch(const std::string& prelude, unsigned cases, unsigned apart) {
    std::string out = prelude + "switch (x) {\n";
    for (unsigned i = 0; i < cases; ++i) out += "case " + std::to_string(apart * i) + ": x = 1; break;\n";
    return out + "}\n";
}

const std::string JUMPS_LINE =
    "The script's returns, breaks, continues and loops lie further from their functions' ends, and its cases from "
    "their switches' starts, together than the compiler can build in time here (about 5,400 returns in one function, "
    "or a switch of 4,700 cases that each return, reach it); it was not built.";
const std::string SWITCHES_LINE =
    "The script's switches compare their values with more cases one by one than the compiler can build in time here "
    "(a switch of about 800 values more than 5 apart reaches it; runs of values closer together cost little); it was "
    "not built.";

constexpr unsigned CHAIN = scriptcost::MAX_CHAIN;
constexpr unsigned STATEMENT = scriptcost::MAX_STATEMENT_TOKENS;
constexpr unsigned INHERITANCE = scriptcost::MAX_INHERITANCE;
// A mixin of 4,096 tokens from its brace on: `void f ( ) {`, `x ++ ;` n times, `}`, `}`.
constexpr unsigned MIXIN_STATEMENTS = (4096 - 7) / 3;
constexpr unsigned MIXIN_USES = scriptcost::MAX_MIXIN_TOKENS / 4096;

const Bound BOUNDS[] = {
    // s . substr ( 0 ) per link.
    {"MethodChain",
     [](unsigned extra) { return "string s;\n\nvoid onCreate() { s = s" + Repeat(".substr(0)", CHAIN + extra) + "; }\n"; }, 3,
     "The script chains more than 16 calls, members and indexes on one value here; it was not built."},
    {"IndexChain",
     [](unsigned extra) {
         return "class C { C@ opIndex(int) { return this; } C@ opCall() { return this; } }\nvoid onCreate() {\nC c;\n"
                "C@ d = c" + Repeat("[0]", CHAIN / 2) + Repeat("()", CHAIN / 2 + extra) + ";\n}\n";
     },
     4, "The script chains more than 16 calls, members and indexes on one value here; it was not built."},
    // x = 1, (+ 1) * k, `;`: 4 + 2k tokens (sums of numbers, which the compiler
    // folds, keep the build at the bound short).
    {"Statement",
     [](unsigned extra) {
         return "int x;\nvoid onCreate() {\nx = 1" + Repeat(" + 1", (STATEMENT - 4) / 2 + extra) + ";\n}\n";
     },
     3, "The script's statement is longer than 1536 tokens here; it was not built."},
    // x = x, (+ x) * 255, `;`: 254 operators adding a variable to a sum each, 32 of
    // them in four functions hold all expressions may cost (sums of a parameter,
    // which the library builds fast, keep the build at the bound short); past it,
    // a sum of 53, whose 51 such operators cost on their own.
    {"ReadOperations",
     [](unsigned extra) {
         std::string out;
         for (int f = 0; f < 4; ++f)
             out += "void f" + std::to_string(f) + "(float x) {\n" + Repeat("x = x" + Repeat(" + x", 255) + ";\n", 8) + "}\n";
         return out + "void g(float x) {\n" + (extra ? "x = x" + Repeat(" + x", 52) + ";\n" : "") + "}\nvoid onCreate() {}\n";
     },
     4 * 10 + 2,
     "The script's expressions adding up (or otherwise chaining operators on) more than 50 variables, elements or "
     "members cost more together here than 32 sums of 256 variables (such an expression's cost grows with the cube "
     "of their count); it was not built."},
    // A variable in each of as many blocks of one function as it may declare.
    {"Locals",
     [](unsigned extra) { return "void onCreate() {\n" + Repeat("{ int v = 1; }\n", scriptcost::MAX_LOCALS + extra) + "}\n"; },
     1 + scriptcost::MAX_LOCALS + 1, "The script's function declares more than 16384 variables here; it was not built."},
    // The k-th variable of one block is looked up among the k before it: 5,793
    // variables make 16,776,528 lookups, 5,794 make 16,782,321 (the bound is 2^24).
    {"VariablesLookedUp",
     [](unsigned extra) {
         std::string body;
         for (unsigned i = 0; i < 5793 + extra; ++i) body += "int v" + std::to_string(i) + " = 1;\n";
         return "void onCreate() {\n" + body + "}\n";
     },
     1 + 5794,
     "The script's functions look names up among more variables and class properties than the compiler can build in "
     "time here (each name counts once for each variable it can see, all functions together: about 5,800 variables "
     "in one block reach it); it was not built."},
    // An enum of 4,096 values, each referred to twice: 2^25, the bound; one more
    // reference passes it (the line names the enum).
    {"EnumReferences",
     [](unsigned extra) {
         std::string values, uses;
         for (unsigned i = 0; i < 4096; ++i) values += std::string(i ? ", " : "") + "V" + std::to_string(i);
         for (unsigned i = 0; i < 8192 + extra; ++i) uses += "s += V" + std::to_string(i % 4096) + ";\n";
         return "enum E { " + values + " }\nint f() {\nint s = 0;\n" + uses + "return s;\n}\nvoid onCreate() {}\n";
     },
     1,
     "The script's references to enum values, each counted once for every value of its enums, are more than the "
     "compiler can build in time here (8,192 references to an enum of 4,096 values reach it); it was not built."},
    // The k-th of n returns (k from 0) stands 2(n - k) tokens before its function's
    // end: n returns weigh n(n + 1); 11,584 weigh 134,200,640, 11,585 134,223,810
    // (the bound is 2^27).
    {"Jumps",
     [](unsigned extra) { return "void f() {\n" + Repeat("return;\n", 11584 + extra) + "}\nvoid onCreate() { f(); }\n"; },
     1 + 11585 + 1,
     JUMPS_LINE},
    // A loop weighs four jumps: the k-th of n `for(;;){}` (7 tokens each, k from 0)
    // weighs 4 × 7(n - k), n loops 14 n(n + 1): 3,095 of them 134,149,680, 3,096
    // 134,236,368.
    {"Loops",
     [](unsigned extra) { return "void f() {\n" + Repeat("for(;;){}\n", 3095 + extra) + "}\nvoid onCreate() {}\n"; },
     1 + 3096 + 1,
     JUMPS_LINE},
    // g0 = g1 + 1 + …, g1 = g2 + 1 + …: the library compiles g_k in pass n - k + 1,
    // so g_k waits n - k passes, each attempt weighing 32 + its 61 tokens: 93 ×
    // n(n + 1) / 2, for 299 globals 4,171,050, for 300 4,198,950 (the bound is
    // 2^22). The line names the one that waits longest.
    {"GlobalsInitialisedFromLaterOnes",
     [](unsigned extra) { return InitialisedFromTheNext("int g", ";", 299 + extra) + "void onCreate() {}\n"; },
     1,
     "The script's global variables and enum values are initialised from ones declared after them, in chains longer "
     "than the compiler can build in time here (the library compiles them again for each link); it was not built."},
    // The same chain of enum values: an attempt also looks its name up among the
    // n + 1 values, 1 token per 16 of them (17 here): 110 × n(n + 1) / 2, for 275
    // values 4,174,500, for 276 4,204,860.
    {"EnumValuesInitialisedFromLaterOnes",
     [](unsigned extra) { return "enum E {\n" + InitialisedFromTheNext("V", ",", 275 + extra) + "}\nvoid onCreate() {}\n"; },
     2,
     "The script's global variables and enum values are initialised from ones declared after them, in chains longer "
     "than the compiler can build in time here (the library compiles them again for each link); it was not built."},
    // 256 classes, each in arrays nested 8 deep: 2,048 distinct template types; past
    // the bound, one more.
    {"TemplateTypes",
     [](unsigned extra) {
         std::string out;
         for (unsigned k = 0; k < 256; ++k) {
             const std::string name = "C" + std::to_string(k);
             out += "class " + name + " {}\n" + Repeat("array<", 8) + name + "@" + Repeat(">@", 7) + "> v" + name + ";\n";
         }
         return out + (extra ? "array<int> past;\n" : "") + "void onCreate() {}\n";
     },
     2 * 256 + 1,
     "The script names more than 2048 distinct template types (such as array<T> and T[] of different element types) "
     "here; it was not built."},
    // A base of 1,024 methods: it and 31 classes derived from it hold 32 × 1,024²
    // (2^25); the 32nd derived class is one too many.
    {"InheritedMethods",
     [](unsigned extra) {
         std::string out = "class B {\n";
         for (unsigned i = 0; i < 1024; ++i) out += "void m" + std::to_string(i) + "() {}\n";
         out += "}\n";
         for (unsigned i = 0; i < 31 + extra; ++i) out += "class D" + std::to_string(i) + " : B {}\n";
         return out + "void onCreate() {}\n";
     },
     1026 + 32,
     "The script's class or interface 'D31' and those before it hold more methods and properties, inherited ones "
     "included, than the compiler can build in time here (about 5,800 in one class reach it); it was not built."},
    // 255 namespaces of 512 characters, each within the one before: their paths
    // hold 514 × (1 + 2 + … + 255) = 16,776,960 characters, 256 short of 2^24; a
    // namespace of 300 more is refused.
    {"NamespaceNames",
     [](unsigned extra) {
         std::string out;
         for (unsigned i = 100; i < 355; ++i) out += "namespace " + Repeat("n", 509) + std::to_string(i) + " {\n";
         out += Repeat("}", 255) + "\n";
         return out + (extra ? "namespace " + Repeat("z", 300) + " {}\n" : "\n") + "void onCreate() {}\n";
     },
     257, "The script's namespaces, each named with those around it, hold more than 16 MB of names together here; it was "
          "not built."},
    // A default argument that calls its own function: the library would build it
    // again at each call, for ever.
    {"DefaultArgumentCallsItsFunction",
     [](unsigned extra) {
         return std::string("int g() { return 1; }\nint f(int a = ") + (extra ? "f()" : "g()") +
                ") { return a; }\nvoid onCreate() { f(); }\n";
     },
     2, "The default argument of 'f' here calls that function again, itself or through others' default arguments; it "
        "was not built."},
    // f0's default argument calls f1, whose own calls f2, and so on: the last
    // function without one ends the chain.
    {"DefaultArgumentChain",
     [](unsigned extra) {
         std::string out;
         const unsigned chained = scriptcost::MAX_DEFAULT_DEPTH + extra;
         for (unsigned i = 0; i < chained; ++i)
             out += "int f" + std::to_string(i) + "(int a = f" + std::to_string(i + 1) + "()) { return a; }\n";
         return out + "int f" + std::to_string(chained) + "() { return 1; }\nvoid onCreate() { f0(); }\n";
     },
     scriptcost::MAX_DEFAULT_DEPTH + 1,
     "The default arguments here call functions whose default arguments call others, more than 16 deep; it was not "
     "built."},
    // Each default argument calls the previous function twice, 16 deep: a call of
    // g15 builds g0's once for each of the 32,768 calls its chain makes, 262,137
    // tokens (8 * 2^15 - 7); a second call passes 2^18. Charging a function its
    // callee once, however often it calls it, let such chains through at any depth.
    {"DefaultArgumentFanOut",
     [](unsigned extra) {
         std::string out = "int x;\nint g0(int a = 1) { return a; }\n";
         for (unsigned i = 1; i < scriptcost::MAX_DEFAULT_DEPTH; ++i) {
             const std::string callee = "g" + std::to_string(i - 1) + "()";
             out += "int g" + std::to_string(i) + "(int a = " + callee + " + " + callee + ") { return a; }\n";
         }
         return out + "void onCreate() {\n" + Repeat("x += g15();\n", 1 + extra) + "}\n";
     },
     scriptcost::MAX_DEFAULT_DEPTH + 1,
     "The script's calls build more than 262144 tokens of default arguments together, most of them those of 'g15' "
     "here; it was not built."},
    // A default argument of 255 tokens (1, (+ 1) * 127), built at each of 1,028
    // calls: 262,140 tokens; one call more passes 2^18.
    {"DefaultArgumentTokens",
     [](unsigned extra) {
         return "int x;\nint g(int a = 1" + Repeat(" + 1", 127) + ") { return a; }\nvoid onCreate() {\n" +
                Repeat("x += g();\n", 1028 + extra) + "}\n";
     },
     2,
     "The script's calls build more than 262144 tokens of default arguments together, most of them those of 'g' "
     "here; it was not built."},
    {"Overloads", [](unsigned extra) { return Overloads("f", scriptcost::MAX_OVERLOADS + extra) + "void onCreate() {}\n"; },
     2 * (scriptcost::MAX_OVERLOADS + 1),
     "The script declares more than 16 functions named 'f' in one scope here; it was not built."},
    {"ImportedOverloads",
     [](unsigned extra) {
         return Overloads("f", scriptcost::MAX_OVERLOADS + extra, 0,
                          [](const std::string& d) { return "import " + d + " from \"m\";"; }) +
                "void onCreate() {}\n";
     },
     2 * (scriptcost::MAX_OVERLOADS + 1),
     "The script declares more than 16 functions named 'f' in one scope here; it was not built."},
    // Four names of 16 imports each, one of a fifth past the bound.
    {"Imports",
     [](unsigned extra) {
         static const char* const types[] = {"int", "uint", "float", "double", "int8", "int16", "int64", "uint8",
                                             "uint16", "uint64", "bool", "string", "array<int>@", "array<uint>@",
                                             "array<float>@", "array<string>@"};
         std::string out;
         for (unsigned i = 0; i < scriptcost::MAX_IMPORTS + extra; ++i)
             out += "import void f" + std::to_string(i / 16) + "(" + types[i % 16] + " a) from \"m\";\n";
         return out + "void onCreate() {}\n";
     },
     scriptcost::MAX_IMPORTS + 1, "The script imports more than 64 functions here; it was not built."},
    // 17 classes, `interface I {` and its methods.
    {"InterfaceMethodOverloads",
     [](unsigned extra) {
         std::string types, methods;
         for (unsigned i = 0; i <= scriptcost::MAX_OVERLOADS; ++i) types += "class T" + std::to_string(i) + " {}\n";
         for (unsigned i = 0; i < scriptcost::MAX_OVERLOADS + extra; ++i) methods += "void f(T" + std::to_string(i) + "@ t);\n";
         return types + "interface I {\n" + methods + "}\nvoid onCreate() {}\n";
     },
     2 * (scriptcost::MAX_OVERLOADS + 1) + 1,
     "The script declares more than 16 functions named 'f' in one scope here; it was not built."},
    {"Classes",
     [](unsigned extra) {
         std::string out;
         for (unsigned i = 0; i < scriptcost::MAX_CLASSES + extra; ++i) out += "class C" + std::to_string(i) + " {}\n";
         return out + "void onCreate() {}\n";
     },
     scriptcost::MAX_CLASSES + 1,
     "The script declares more than 2000 types and namespaces (classes, interfaces, enums, funcdefs, typedefs) here; "
     "it was not built."},
    {"TypesOfEveryKind", [](unsigned extra) { return Types(scriptcost::MAX_CLASSES + extra) + "void onCreate() {}\n"; },
     scriptcost::MAX_CLASSES + 1,
     "The script declares more than 2000 types and namespaces (classes, interfaces, enums, funcdefs, typedefs) here; "
     "it was not built."},
    {"InheritanceChain", [](unsigned extra) { return Chain(INHERITANCE + extra, false) + "void onCreate() {}\n"; },
     INHERITANCE + 2,
     "The script's class 'I33' inherits from more than 32 levels of classes and interfaces here; it was not built."},
    // The deepest is declared first: it is the one named.
    {"InheritanceChainDeclaredTopDown", [](unsigned extra) { return Chain(INHERITANCE + extra, true) + "void onCreate() {}\n"; },
     1, "The script's class 'I33' inherits from more than 32 levels of classes and interfaces here; it was not built."},
    {"MixinCopies",
     [](unsigned extra) {
         std::string out = "int x;\nmixin class M {\nvoid f() {\n" + Repeat("x++;\n", MIXIN_STATEMENTS) + "}\n}\n";
         for (unsigned i = 0; i < MIXIN_USES + extra; ++i) out += "class C" + std::to_string(i) + " : M {}\n";
         return out + "void onCreate() {}\n";
     },
     5 + MIXIN_STATEMENTS + MIXIN_USES + 1,
     "The script's classes copy more than 65536 tokens of mixins together here; it was not built."},
    // The 9,999 functions, onCreate and, past the bound, one lambda.
    {"Functions",
     [](unsigned extra) {
         std::string out = "funcdef void F();\n";
         for (unsigned i = 1; i < scriptcost::MAX_FUNCTIONS; ++i) out += "void f" + std::to_string(i) + "() {}\n";
         return out + "void onCreate() {\nF@ f = " + (extra ? "function() {}" : "null") + ";\n}\n";
     },
     scriptcost::MAX_FUNCTIONS + 2,
     "The script declares more than 10000 functions (methods and lambdas included) here; it was not built."},
    // if ( b ) { } and else if ( b ) { } per arm.
    {"ElseIfChain",
     [](unsigned extra) {
         return "bool b;\nvoid onCreate() {\nif (b) {}\n" + Repeat("else if (b) {}\n", scriptnesting::MAX_ELSE_IF_ARMS + extra) + "}\n";
     },
     4 + scriptnesting::MAX_ELSE_IF_ARMS, "The script's else-if chain has more than 384 arms here; it was not built."},
    // A switch of values 10 apart compares each: n cases make n + 1 conditional
    // jumps (the test for the largest value besides), weighed (n + 1)^3; 811 cases
    // 535,387,328, 812 537,367,797 (the bound is 2^29). The line names the switch.
    {"SwitchValuesApart", [](unsigned extra) { return Switch("int x;\nvoid onCreate() {\n", 811 + extra, 10) + "}\n"; }, 3,
     SWITCHES_LINE},
    // Cases of values not written as numbers count as compared alone, whatever they hold.
    {"SwitchCaseConstants",
     [](unsigned extra) {
         std::string constants, cases;
         for (unsigned i = 0; i < 811 + extra; ++i) {
             constants += "const int K" + std::to_string(i) + " = " + std::to_string(10 * i) + ";\n";
             cases += "case K" + std::to_string(i) + ": x = 1; break;\n";
         }
         return constants + "void onCreate() {\nint x = 0;\nswitch (x) {\n" + cases + "}\n}\n";
     },
     811 + 1 + 3, SWITCHES_LINE},
    // Switches add up: 641^3 + 649^3 is 536,734,170, 641^3 + 650^3 537,999,721.
    {"SwitchesTogether",
     [](unsigned extra) {
         return Switch("int x;\nvoid f0() {\n", 640, 10) + "}\n" + Switch("void f1() {\n", 648 + extra, 10) +
                "}\nvoid onCreate() {}\n";
     },
     3 + 640 + 4, SWITCHES_LINE},
    // Consecutive values take one table: their cases weigh the jumps from the
    // switch's start, the k-th (from 0) of `case k: x = k;` 7k + 1 tokens: 6,192
    // cases 134,177,544, 6,193 134,220,889 (the jumps' bound is 2^27).
    {"SwitchCaseJumps",
     [](unsigned extra) {
         std::string cases;
         for (unsigned i = 0; i < 6192 + extra; ++i) cases += "case " + std::to_string(i) + ": x = " + std::to_string(i) + ";\n";
         return "int x;\nvoid onCreate() {\nswitch (x) {\n" + cases + "}\n}\n";
     },
     3 + 6193, JUMPS_LINE},
    // Values 5 apart take one table, its holes jumps past the cases: n cases of
    // `case 5k: x = k;` weigh 7n(n - 1) / 2 + n as above, and their 4(n - 1) holes
    // each the 7n + 1 tokens to the switch's end; 2,064 cases 134,138,324, 2,065
    // 134,268,361. The line names the switch's end.
    {"SwitchTableHoles",
     [](unsigned extra) {
         std::string cases;
         for (unsigned i = 0; i < 2064 + extra; ++i)
             cases += "case " + std::to_string(5 * i) + ": x = " + std::to_string(i) + ";\n";
         return "int x;\nvoid onCreate() {\nswitch (x) {\n" + cases + "}\n}\n";
     },
     3 + 2065 + 1, JUMPS_LINE},
    // A chain in the last arm of another: their arms count together.
    {"ElseIfChainInAnArm",
     [](unsigned extra) {
         constexpr unsigned half = scriptnesting::MAX_ELSE_IF_ARMS / 2;
         return "bool b;\nvoid onCreate() {\nif (b) {}\n" + Repeat("else if (b) {}\n", half - 1) + "else if (b) {\nif (b) {}\n" +
                Repeat("else if (b) {}\n", half + extra) + "}\n}\n";
     },
     5 + scriptnesting::MAX_ELSE_IF_ARMS, "The script's else-if chain has more than 384 arms here; it was not built."},
};

class BuildCostTest : public ScriptHostTest, public ::testing::WithParamInterface<Bound> {};

} // namespace

// At the bound the library builds the text (from a host's small stack: the build
// runs on its own); one past it is refused with the file and the row.
TEST_P(BuildCostTest, AtTheBoundBuildsAndPastItIsRefusedWithFileAndRow) {
    CaptureStdout out;
    int built = -1;
    moqtest::runOnStack(512 * 1024, [&] {
        built = Setup(GetParam().script(0));
        AngelScript::asThreadCleanup();
    });
    EXPECT_EQ(built, 0) << ::testing::PrintToString(Drain());
    const std::string path = Script(GetParam().script(1), "past.as");
    EXPECT_EQ(host.SetupScript(path.c_str()), -1);
    out.finish();
    const std::string line = ">: compiler: ERR : " + path + " (" + std::to_string(GetParam().row) + "/0) " + GetParam().refusal;
    const auto lines = Drain();
    EXPECT_TRUE(Contains(lines, line)) << line << "\n" << ::testing::PrintToString(lines);
    EXPECT_FALSE(host.HasEngine());
}

INSTANTIATE_TEST_SUITE_P(ScriptBuild, BuildCostTest, ::testing::ValuesIn(BOUNDS),
                         [](const auto& info) { return std::string(info.param.name); });

// A switch costs by its comparisons, not its cases: a generated note map of 2,048
// consecutive keys (16 channels of 128 notes), the same map as 16 switches in one,
// and tables of runs and negative keys build and answer what they map.
TEST_F(ScriptHostTest, SwitchesOfManyCasesBuildWhenTheirValuesRunTogether) {
    std::string flat = "int map(int key) {\nswitch (key) {\n", nested = "int map(int key) {\nswitch (key / 128) {\n";
    for (unsigned key = 0; key < 2048; ++key)
        flat += "case " + std::to_string(key) + ": return " + std::to_string(key % 128 + key / 128) + ";\n";
    for (unsigned channel = 0; channel < 16; ++channel) {
        nested += "case " + std::to_string(channel) + ":\nswitch (key % 128) {\n";
        for (unsigned note = 0; note < 128; ++note)
            nested += "case " + std::to_string(note) + ": return " + std::to_string(note + channel) + ";\n";
        nested += "}\nbreak;\n";
    }
    // Runs of 16 values, 100 apart, from -12,800: 2,048 cases in 128 tables.
    std::string runs = "int map(int key) {\nswitch (key) {\n";
    for (int run = -128; run < 0; ++run)
        for (int k = 0; k < 16; ++k)
            runs += "case " + std::to_string(100 * run + k) + ": return " + std::to_string(-run + k) + ";\n";
    const std::string tail = "}\nreturn -1;\n}\n";
    const struct {
        const char* name;
        std::string map;
        std::string check; // what onCreate returns: 1 when the map answered right
    } maps[] = {
        {"flat", flat + tail, "map(0) == 0 && map(2047) == 142 && map(300) == 46 && map(2048) == -1"},
        {"nested", nested + tail, "map(0) == 0 && map(2047) == 142 && map(300) == 46 && map(2048) == -1"},
        {"runs", runs + tail, "map(-12800) == 128 && map(-85) == 16 && map(-84) == -1 && map(0) == -1"},
    };
    for (const auto& m : maps)
        EXPECT_EQ(Setup(m.map + "int onCreate() { return " + m.check + " ? 1 : 0; }\n"), 1)
            << m.name << ::testing::PrintToString(Drain());
}

// Case values within 5 of the largest int (or of 0x7FFFFFFF in a uint switch) are
// found: the library added 5 to them in 32 bits, so it compared with none of them
// (the switch answered its default) or, for a run ending at the largest value,
// wrote its table of jumps without end until memory ran out. Each switch builds in
// a child process whose address space and processor time are bounded, so a build
// that runs away fails there alone.
TEST_F(ScriptHostTest, SwitchValuesAtTheTopOfTheIntegersAreFound) {
    const struct {
        const char* name;
        std::string script; // onCreate returns 1 when the switch answered right
    } switches[] = {
        {"consecutive",
         "int f(int x) { switch (x) { case 2147483645: return 1; case 2147483646: return 2; case 2147483647: return 3; }"
         " return 0; }\nint onCreate() { return f(2147483647) == 3 && f(2147483645) == 1 && f(5) == 0 ? 1 : 0; }\n"},
        {"run",
         "int f(int x) { switch (x) { case 2147483637: return 1; case 2147483642: return 2; case 2147483647: return 3; }"
         " return 0; }\n"
         "int onCreate() { return f(2147483647) == 3 && f(2147483642) == 2 && f(2147483646) == 0 ? 1 : 0; }\n"},
        {"unsigned",
         "int f(uint x) { switch (x) { case 0x7FFFFFFE: return 1; case 0x7FFFFFFF: return 2; } return 0; }\n"
         "int onCreate() { return f(0x7FFFFFFF) == 2 && f(0x7FFFFFFE) == 1 && f(0x80000000) == 0 ? 1 : 0; }\n"},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.name);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
            // 1 GB more than the process has mapped (its script memory pool included).
            std::ifstream statm("/proc/self/statm");
            std::uint64_t pages = 0;
            statm >> pages;
            const rlim_t most = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + (std::uint64_t{1} << 30);
            const rlimit space{most, most};
            if (pages == 0 || ::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(2);
#endif
            // A build whose memory ran out may go on spinning: a minute of processor
            // time ends it (these switches build in milliseconds).
            const rlimit processor{60, 60};
            if (::setrlimit(RLIMIT_CPU, &processor) != 0) ::_exit(2);
            ::_exit(Setup(s.script) == 1 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// What counts apart does not add up: overloads of one name in classes and
// namespaces of their own, the entries of a list within a function, statements
// split by blocks, chains broken by operators, directives.
TEST_F(ScriptHostTest, ScopesEntriesAndOperatorsCountApart) {
    std::string methods;
    for (unsigned i = 0; i < 20; ++i)
        methods += "class K" + std::to_string(i) + " { void run() {} }\nnamespace n" + std::to_string(i) + " { void run() {} }\n";
    const std::string source = "#include \"" + Repeat("x", 600) + ".as\" \n#pragma " + Repeat("y ", 600) + "\n" + methods +
                               "const array<float> table = {" + Repeat("-0.25, 1e-3, ", 10000) + "0};\n" +
                               "string s;\nint x;\nvoid onCreate() {\n" +
                               "array<int> a = {" + Repeat("1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10, ", 300) + "1};\n" +
                               "s = s" + Repeat(".substr(0)", CHAIN) + " + s" + Repeat(".substr(0)", CHAIN) + ";\n" +
                               Repeat("if (x == 1) { x = 2; }\n", 100) +
                               // sums of up to 50 variables cost nothing of their own, at any count
                               Repeat("x = x" + Repeat(" + x", 48) + ";\n", 3000) + "}\n";
    scriptcost::Tally tally;
    AngelScript::asIScriptEngine* engine = AngelScript::asCreateScriptEngine();
    EXPECT_EQ(scriptcost::measure(*engine, scriptdirectives::compiledText(*engine, source), tally).excess,
              scriptcost::Excess::none);
    engine->ShutDownAndRelease();
    EXPECT_EQ(tally.functions, 41u);
    EXPECT_EQ(tally.classes, 40u); // and the namespaces
}

// An expression costs by the operators that join a result to a value read in
// place (a variable, an element, a member): those are what the library builds in
// time growing with the cube of their count. Numbers, calls, products of two
// values read and bracketed sums cost nothing, nor do arguments added up apart.
TEST(ScriptBuildCost, ExpressionsCostByTheOperatorsOnValuesReadInPlace) {
    const auto terms = [](const std::string& term, unsigned n, const std::string& op = " + ") {
        std::string out = term;
        for (unsigned k = 1; k < n; ++k) out += op + term;
        return out;
    };
    std::string filter;
    for (unsigned k = 0; k < 128; ++k) filter += (k ? " + h[" : "h[") + std::to_string(k) + "] * x[" + std::to_string(k) + "]";
    const auto cost = scriptcost::readOperationsCost;
    const struct {
        const char* name;
        std::string expression;
        std::uint64_t cost;
    } cases[] = {
        // n operands hold n - 1 operators; the first joins two values read.
        {"a sum of variables", terms("a", 100), cost(98)},
        {"a sum of elements", terms("h[1]", 100), cost(98)},
        {"a sum of members", terms("p.v", 100), cost(98)},
        {"a sum of bracketed variables", terms("(a)", 100), cost(98)},
        {"a product of variables", terms("a", 100, " * "), cost(98)},
        {"a chain of powers", terms("a", 100, " ** "), cost(98)},
        {"conditions joined", terms("b", 100, " && "), cost(98)},
        {"variables between numbers", terms("a + 1", 100), cost(99)},
        {"variables between products", terms("a * a + a", 100), cost(100)},
        {"a 128-tap filter", filter, 0},
        {"a sum of calls", terms("g(a)", 100), 0},
        {"a sum of method calls", terms("p.f()", 100), 0},
        {"a sum of bracketed sums of 50", terms("(" + terms("a", 50) + ")", 10), 0},
        {"comparisons joined", terms("a < a", 100, " && "), 0},
        {"a sum of numbers", terms("1", 700), 0},
        {"each argument apart", "g2(" + terms("a", 60) + ", " + terms("a", 60) + ") + 0", 2 * cost(58)},
        {"at 50 they are free", terms("a", 52), 0},
        {"and not one past", terms("a", 53), cost(51)},
    };
    const std::string prelude = "class P { float v; float f() { return v; } }\nP p;\nfloat a, y;\nbool b;\n"
                                "array<float> h(128), x(128);\nfloat g(float v) { return v; }\n"
                                "float g2(float v, float w) { return v + w; }\nvoid f() {\ny = ";
    AngelScript::asIScriptEngine* engine = AngelScript::asCreateScriptEngine();
    for (const auto& c : cases) {
        scriptcost::Tally tally;
        const std::string source = prelude + c.expression + ";\n}\n";
        EXPECT_EQ(scriptcost::measure(*engine, source, tally).excess, scriptcost::Excess::none) << c.name;
        EXPECT_EQ(tally.readCost, c.cost) << c.name;
    }
    engine->ShutDownAndRelease();
}

// Data and generated code made of what the compiler builds in linear time build
// and run whatever their length: each script's first line shows what it computed
// from its text.
TEST_F(ScriptHostTest, OrdinaryTablesAndGeneratedCodeBuildAndRun) {
    std::string song, numbers;
    long songSum = 0, numberSum = 0;
    for (unsigned i = 0; i < 3000; ++i) {
        song += std::string(i ? ",\n" : "") + "{0, " + std::to_string(i % 128) + ", 100, 240}";
        songSum += i % 128;
    }
    for (unsigned i = 0; i < 5000; ++i) {
        numbers += std::string(i ? ", " : "") + std::to_string(i * 7 % 1000);
        numberSum += i * 7 % 1000;
    }
    // 81 tokens a statement: au . print ( "r" + i + … ) ;
    std::string prints = "int i = 0;\n";
    for (unsigned k = 0; k < 300; ++k) prints += "au.print(\"r\" + i" + Repeat(" + \",\" + i", 18) + " + \";\" + (i++));\n";
    std::string reopened, ifs, loops;
    for (unsigned k = 0; k < 500; ++k) ifs += "if (x == " + std::to_string(k) + ") return " + std::to_string(k * 2) + ";\n";
    for (unsigned k = 0; k < 1000; ++k) loops += "for (int i = 0; i < 2; i++) { s += i; }\n";
    for (unsigned k = 0; k < 2010; ++k)
        reopened += "namespace Util { int f" + std::to_string(k) + "() { return " + std::to_string(k) + "; } }\n";
    std::string guards, chained;
    for (unsigned k = 0; k < 3000; ++k) guards += "if (x == " + std::to_string(k) + ") return " + std::to_string(k * 2) + ";\n";
    for (unsigned k = 0; k < 100; ++k) chained += "int g" + std::to_string(k) + " = g" + std::to_string(k + 1) + " + 1;\n";
    const struct {
        const char* name;
        std::string source;
        std::string printed; // the first line printed
    } scripts[] = {
        {"a global table of 3,000 rows",
         "array<array<int>> song = {\n" + song + "};\nvoid onCreate() {\nint sum = 0;\n"
         "for (uint r = 0; r < song.length(); r++) sum += song[r][1];\nau.print(song.length() + \" \" + sum);\n}\n",
         "3000 " + std::to_string(songSum)},
        {"a local table of 5,000 numbers",
         "void onCreate() {\narray<int> t = {" + numbers + "};\nint sum = 0;\n"
         "for (uint k = 0; k < t.length(); k++) sum += t[k];\nau.print(t.length() + \" \" + sum);\n}\n",
         "5000 " + std::to_string(numberSum)},
        {"18,000 assignments in one function",
         "int x = 0;\nvoid onCreate() {\n" + Repeat("x = x + 3;\n", 18000) + "au.print(\"\" + x);\n}\n", "54000"},
        {"300 prints of 81 tokens", "void onCreate() {\n" + prints + "}\n",
         "r0" + Repeat(",0", 18) + ";0"},
        {"a function of 500 ifs that return",
         "int f(int x) {\n" + ifs + "return -1;\n}\nvoid onCreate() { au.print(f(499) + \" \" + f(500)); }\n", "998 -1"},
        {"1,000 loops in a row, each with its own variable",
         "void onCreate() {\nint s = 0;\n" + loops + "au.print(\"\" + s);\n}\n", "1000"},
        {"a namespace opened 2,010 times", reopened + "void onCreate() { au.print(\"\" + Util::f2009()); }\n", "2009"},
        // Constructors and indexes with default arguments, and operators, in default
        // arguments that reach no function again.
        {"a 128-tap filter as one expression",
         "array<float> h(128, 1.0f), x(128);\nvoid onCreate() {\nfor (uint k = 0; k < 128; k++) x[k] = k;\nfloat y = " +
             [] {
                 std::string taps;
                 for (unsigned k = 0; k < 128; ++k)
                     taps += (k ? " + h[" : "h[") + std::to_string(k) + "] * x[" + std::to_string(k) + "]";
                 return taps;
             }() +
             ";\nau.print(\"\" + y);\n}\n",
         "8128"},
        // 32 filters: 16 over global arrays, 8 over parameters and 8 over locals.
        {"32 128-tap filters each as one expression",
         "array<float> h(128, 1.0f), x(128);\n" +
             [] {
                 const auto taps = [](const std::string& c, const std::string& s) {
                     std::string out;
                     for (unsigned k = 0; k < 128; ++k)
                         out += (k ? " + " : "") + c + "[" + std::to_string(k) + "] * " + s + "[" + std::to_string(k) + "]";
                     return out;
                 };
                 std::string out, sum = "0.0f";
                 for (unsigned i = 0; i < 16; ++i) {
                     const std::string n = std::to_string(i);
                     out += "float g" + n + "() { return " + taps("h", "x") + "; }\n";
                     sum += " + g" + n + "()";
                 }
                 for (unsigned i = 0; i < 8; ++i) {
                     const std::string n = std::to_string(i);
                     out += "float p" + n + "(const array<float>& in c, array<float>@ s) { return " + taps("c", "s") + "; }\n";
                     out += "float l" + n + "() { array<float> c = h, s = x; return " + taps("c", "s") + "; }\n";
                     sum += " + p" + n + "(h, x) + l" + n + "()";
                 }
                 return out + "void onCreate() {\nfor (uint k = 0; k < 128; k++) x[k] = k;\nau.print(\"\" + (" + sum +
                        "));\n}\n";
             }(),
         "260096"},
        {"3,000 guards that return, before the statements of their function",
         "int f(int x) {\n" + guards + "int s = 0;\n" + Repeat("s += x;\n", 2000) +
             "return s;\n}\nvoid onCreate() { au.print(f(2999) + \" \" + f(3000)); }\n",
         "5998 6000000"},
        {"100 globals each initialised from the next",
         chained + "int g100 = 1;\nvoid onCreate() { au.print(\"\" + g0); }\n", "101"},
        {"default arguments calling constructors and operators",
         "class C {\nint v;\nC(int a = 1) { v = a; }\nint opIndex(int i, int d = 0) const { return v + i + d; }\n"
         "bool opEquals(int o) const { return v == o; }\n}\n"
         "int f(int a = C(3)[1] + C()[0], bool e = C() == 1) { return e ? a : 0; }\n"
         "void onCreate() { au.print(\"\" + f()); }\n",
         "5"},
    };
    for (const auto& script : scripts) {
        CaptureStdout out;
        EXPECT_EQ(Setup(script.source), 0) << script.name;
        out.finish();
        const std::vector<std::string> lines = Drain();
        ASSERT_FALSE(lines.empty()) << script.name;
        EXPECT_EQ(lines.front(), ">: " + script.printed) << script.name;
    }
}

// A default argument's call is followed to the function its name stands for (the
// value's type and those above it, the namespace, the overloads of the name):
// calls of a different function of the same name build and run; the same forms
// reaching their own function are refused with the file and the row.
TEST_F(ScriptHostTest, DefaultArgumentsFollowWhatTheirNamesStandFor) {
    const std::string selfLine = "The default argument of '%' here calls that function again, itself or through "
                                 "others' default arguments; it was not built.";
    const struct {
        const char* name;
        std::string source;
        std::string printed; // the first line printed, or empty where the text is refused...
        unsigned row = 0;    // ...at this row...
        std::string callee;  // ...naming this function
    } texts[] = {
        {"another class's method of the same name",
         "class Clock { float rate() { return 48000.0f; } }\nClock g_clock;\n"
         "class Osc { float rate(float r = g_clock.rate()) { return r; } }\n"
         "void onCreate() { Osc o; au.print(\"\" + o.rate()); }\n",
         "48000"},
        {"a namespaced function of the same name",
         "namespace Defaults { int velocity() { return 100; } }\nint velocity(int v = Defaults::velocity()) { return v; }\n"
         "void onCreate() { au.print(\"\" + velocity()); }\n",
         "100"},
        {"a host type's method of the same name",
         "array<int> items = {1, 2, 3};\nclass List { uint length(uint n = items.length()) { return n; } }\n"
         "void onCreate() { List l; au.print(\"\" + l.length()); }\n",
         "3"},
        {"another value's opCall",
         "class Other { int opCall(int y = 7) { return y; } }\nOther g_other;\n"
         "class Gain { int opCall(int x = g_other()) { return x; } }\nGain g_gain;\n"
         "void onCreate() { au.print(\"\" + g_gain()); }\n",
         "7"},
        {"a host function in an opCall's default argument",
         "class Shape { float opCall(float x = sqrt(4.0f)) { return x; } }\nShape g_shape;\n"
         "void onCreate() { au.print(\"\" + g_shape()); }\n",
         "2"},
        {"a handle of its own class, null by default",
         "class Node { Node@ parent; Node(Node@ p = null) { @parent = p; } }\n"
         "class A { B@ b; A(B@ x = null) { @b = x; } }\nclass B { A@ a; B(A@ x = null) { @a = x; } }\n"
         "void onCreate() { Node a; Node b(a); A x; B y(x); au.print(\"\" + (b.parent is a) + (y.a is x)); }\n",
         "truetrue"},
        // Another overload of its own name, as the arguments' count and types select it.
        {"an overload its literal argument's type selects",
         "float level(int x) { return x * 2; }\nfloat level(float v = level(3)) { return v; }\n"
         "void onCreate() { au.print(\"\" + level()); }\n",
         "6"},
        {"an overload its arguments' count selects",
         "float rate(float r, int c) { return r / c; }\nfloat rate(float r = rate(48000.0f, 1)) { return r; }\n"
         "void onCreate() { au.print(\"\" + rate()); }\n",
         "48000"},
        // Calls that would build their own default arguments again had they
        // selected their own function.
        {"an overload its literal argument's type selects over its own",
         "float level(int x) { return x * 2; }\nfloat level(float v = 1.0f, float w = level(3)) { return v * w; }\n"
         "void onCreate() { au.print(\"\" + level()); }\n",
         "6"},
        {"an overload a variable's declared type selects over its own",
         "int g_steps = 4;\nfloat level(int x) { return x * 2; }\n"
         "float level(float v = 1.0f, float w = level(g_steps)) { return v * w; }\n"
         "void onCreate() { au.print(\"\" + level()); }\n",
         "8"},
        // A call that gives every argument builds no default argument.
        {"its own function given every argument",
         "float level(float v = level(3.0f)) { return v; }\nvoid onCreate() { au.print(\"\" + level()); }\n", "3"},
        {"its own function given every argument, one a condition's",
         "bool g_on = true;\nfloat level(float v = 1.0f, float w = level(g_on ? 2.0f : 3.0f, 4.0f)) { return v * w; }\n"
         "void onCreate() { au.print(\"\" + level()); }\n",
         "8"},
        {"its own overload, the literal's type selecting it",
         "float level(int x) { return x * 2; }\nfloat level(float v = 1.0f, float w = level(-2.0f)) { return v * w; }\n"
         "void onCreate() {}\n",
         "", 2, "level"},
        {"its own overload, the arguments' count selecting it",
         "float rate(float r, float s) { return r * s; }\nfloat rate(float r, int c = int(rate(1.0f))) { return r / c; }\n"
         "void onCreate() {}\n",
         "", 2, "rate"},
        // A named argument leaves the parameters before it to their defaults.
        {"its own function given a later argument by name",
         "int f(int a = f(b: 1), int b = 0) { return a + b; }\nvoid onCreate() {}\n", "", 1, "f"},
        // Inside a namespace the compiler looks among that namespace's functions
        // first: the global level(int) is no match it would prefer.
        {"its own overload beside one of another scope the literal's type matches",
         "float level(int x) { return x * 2; }\nnamespace Meter {\n"
         "float level(float v = 1.0f, float w = level(3)) { return v * w; }\n}\nvoid onCreate() {}\n",
         "", 3, "level"},
        // Where the text does not show the argument's type, the call may select its
        // own function: refused, since the compiler would then build it for ever.
        {"an overload the text cannot tell from its own",
         "float level(int x) { return x * 2; }\nfloat level(float v = 1.0f, float w = level(g_any)) { return v * w; }\n"
         "auto g_any = 3;\nvoid onCreate() {}\n",
         "", 2, "level"},
        // A variable of the name declared elsewhere shows nothing of what the name
        // stands for where an enum value or a property's accessor of that name is
        // seen first (the compiler recursed until its stack ended when these were
        // taken for the variable's type).
        {"an overload an enum value's name cannot tell from its own",
         "enum Step { g_step = 2 }\nnamespace Other { float g_step = 1.0f; }\nint level(float x) { return 1; }\n"
         "int level(int a, int b = level(g_step)) { return a + b; }\nvoid onCreate() {}\n",
         "", 4, "level"},
        {"an overload a property's accessor cannot tell from its own",
         "int get_g_step() property { return 2; }\nnamespace Other { float g_step = 1.0f; }\n"
         "int level(float x) { return 1; }\nint level(int a, int b = level(g_step)) { return a + b; }\n"
         "void onCreate() {}\n",
         "", 4, "level"},
        {"the method of a property's accessor's class",
         "class Clock { int rate(int r = 0) { return r; } }\nclass Osc { int rate(int r = g_osc.rate()) { return r; } }\n"
         "namespace Other { Clock g_osc; }\nOsc@ get_g_osc() property { return Osc(); }\nvoid onCreate() {}\n",
         "", 2, "rate"},
        {"a handle of its own class made by its own constructor",
         "class Node {\nNode@ parent; Node(Node@ p = Node()) { @parent = p; }\n}\nvoid onCreate() {}\n", "", 2, "Node"},
        {"the method of a value of its own class",
         "class Osc { float rate(float r = g_osc.rate()) { return r; } }\nOsc g_osc;\nvoid onCreate() {}\n", "", 1, "rate"},
        {"the method through a class derived from its own",
         "class Base {\nint rate(int r = g_derived.rate()) { return r; }\n}\nclass Derived : Base {}\nDerived@ g_derived;\n"
         "void onCreate() {}\n",
         "", 2, "rate"},
        // A call in a namespace the script does not declare, met first, stands for
        // nothing; the global scope's is no such namespace.
        {"its own name in the global scope",
         "int a1(int a = Nope::zz()) { return a; }\nint zz(int a = ::zz()) { return a; }\nvoid onCreate() {}\n", "",
         2, "zz"},
        {"its own namespaced name",
         "namespace Defaults {\nint velocity(int v = Defaults::velocity()) { return v; }\n}\nvoid onCreate() {}\n", "", 2,
         "velocity"},
        {"the opCall of a value of its own class",
         "class Gain { int opCall(int x = g_gain()) { return x; } }\nGain g_gain;\nvoid onCreate() {}\n", "", 1, "opCall"},
        {"a method of the same name on a value whose type the text does not show",
         "class Osc {\nint rate(int r = make().rate()) { return r; }\n}\nOsc@ make() { return Osc(); }\nvoid onCreate() {}\n",
         "", 2, "rate"},
    };
    for (const auto& text : texts) {
        const std::string path = Script(text.source, "defaults.as");
        CaptureStdout out;
        const int built = host.SetupScript(path.c_str());
        out.finish();
        const auto lines = Drain();
        if (text.row == 0) {
            EXPECT_EQ(built, 0) << text.name << "\n" << ::testing::PrintToString(lines);
            ASSERT_FALSE(lines.empty()) << text.name;
            EXPECT_EQ(lines.front(), ">: " + text.printed) << text.name;
            continue;
        }
        std::string refusal = selfLine;
        refusal.replace(refusal.find('%'), 1, text.callee);
        const std::string line = ">: compiler: ERR : " + path + " (" + std::to_string(text.row) + "/0) " + refusal;
        EXPECT_EQ(built, -1) << text.name;
        EXPECT_TRUE(Contains(lines, line)) << text.name << "\n" << line << "\n" << ::testing::PrintToString(lines);
    }
}

// The texts that crashed or stalled the compiler within the other bounds, at the
// size they were found, are refused with one line naming the file and the row.
TEST_F(ScriptHostTest, TextsThatStalledTheCompilerAreRefusedWithTheirRow) {
    std::string chain, nested, derived = "class B {\n";
    for (unsigned i = 0; i < 3000; ++i)
        chain += "int f" + std::to_string(i) + "(int a = f" + std::to_string(i + 1) + "()) { return a; }\n";
    for (unsigned i = 0; i < 40; ++i)
        nested += "int g" + std::to_string(i) + "(int a = g" + std::to_string(i + 1) + "(), int b = g" +
                  std::to_string(i + 1) + "()) { return a + b; }\n";
    // The last function of such a chain called once (see defaultsCallingPrevious).
    const auto previous = [](unsigned last, unsigned calls, unsigned width = 0) {
        return moqtest::defaultsCallingPrevious(last, calls, width) + "void onCreate() { au.print(\"\" + " +
               moqtest::defaultArgumentFunction(last, width) + "()); }\n";
    };
    const std::string deepLine = "The default arguments here call functions whose default arguments call others, more "
                                 "than 16 deep; it was not built.";
    for (unsigned i = 0; i < 5000; ++i) derived += "void m" + std::to_string(i) + "() {}\n";
    derived += "}\n";
    for (unsigned i = 0; i < 400; ++i) derived += "class D" + std::to_string(i) + " : B {}\n";
    std::string properties, lookedUp, returns, breaks, loops;
    for (unsigned i = 0; i < 10000; ++i) returns += "if (x == " + std::to_string(i) + ") return " + std::to_string(i) + ";\n";
    for (unsigned i = 0; i < 20000; ++i) breaks += "if (x == " + std::to_string(i) + ") break;\n";
    for (unsigned i = 0; i < 2590; ++i) loops += "for (int i = 0; i < 2; i++) { s += i; }\n";
    const std::string& jumpsLine = JUMPS_LINE;
    for (unsigned i = 0; i < 30000; ++i) properties += "int p" + std::to_string(i) + ";\n";
    for (unsigned i = 0; i < 2000; ++i) lookedUp += "int p" + std::to_string(i) + ", q" + std::to_string(i) + " = 1;\n";
    const struct {
        const char* name;
        std::string source;
        unsigned row;
        std::string refusal;
    } texts[] = {
        {"a default argument calling its function", "int f(int a = f()) {\nreturn a;\n}\nvoid onCreate() { f(); }\n", 1,
         "The default argument of 'f' here calls that function again, itself or through others' default arguments; it "
         "was not built."},
        {"an opCall whose default argument calls a value's opCall",
         "class C {\nint opCall(int x = c()) { return x; }\n}\nC c;\nvoid onCreate() { c(); }\n", 2,
         "The default argument of 'opCall' here calls that function again, itself or through others' default "
         "arguments; it was not built."},
        {"a constructor whose default argument constructs its class",
         "class C {\nint x;\nC(int a = C().x) { x = a; }\n}\nvoid onCreate() { C c; }\n", 3,
         "The default argument of 'C' here calls that function again, itself or through others' default arguments; it "
         "was not built."},
        {"a conversion constructor whose default argument converts",
         "class C {\nint v;\nC(int x, int a = C(1).v) { v = x; }\n}\nvoid onCreate() { C c(2); }\n", 3,
         "The default argument of 'C' here calls that function again, itself or through others' default arguments; it "
         "was not built."},
        {"an opIndex whose default argument indexes its class",
         "class C {\nint opIndex(int i, int a = C()[0]) { return a; }\n}\nvoid onCreate() { C c; int x = c[1]; }\n", 2,
         "The default argument of 'opIndex' here calls that function again, itself or through others' default "
         "arguments; it was not built."},
        {"a constructor and an opIndex whose default arguments reach each other",
         "class D {\nint v;\nD(int a = C()[0]) { v = a; }\n}\nclass C {\nint opIndex(int i, int a = D().v) { return a; }\n}\n"
         "void onCreate() { C c; int x = c[1]; }\n",
         3,
         "The default argument of 'D' here calls that function again, itself or through others' default arguments; it "
         "was not built."},
        // The library looks for each jump's label from the jump on, one instruction
        // at a time: the line names the function's end.
        {"10,000 returns in one function", "int f(int x) {\n" + returns + "return 0;\n}\nvoid onCreate() { f(1); }\n",
         10003, jumpsLine},
        {"20,000 breaks in one loop",
         "void onCreate() {\nint x = 5;\nwhile (true) {\n" + breaks + "break;\n}\n}\n", 20006, jumpsLine},
        {"2,590 loops in a row", "void onCreate() {\nint s = 0;\n" + loops + "}\n", 2593, jumpsLine},
        {"3,000 functions whose default arguments call the next",
         chain + "int f3000() { return 1; }\nvoid onCreate() { f0(); }\n", scriptcost::MAX_DEFAULT_DEPTH + 1,
         "The default arguments here call functions whose default arguments call others, more than 16 deep; it was not "
         "built."},
        {"default arguments calling twice those of the next",
         nested + "int g40() { return 1; }\nvoid onCreate() { g0(); }\n", scriptcost::MAX_DEFAULT_DEPTH + 1,
         "The default arguments here call functions whose default arguments call others, more than 16 deep; it was not "
         "built."},
        // The line names the function the chain passes the bound at: the 17th
        // from the first function measured whose chain is too deep (f16, then f15…).
        {"21 functions whose default arguments call the previous one twice", previous(20, 2), 1, deepLine},
        {"80 functions whose default arguments call the previous one", previous(80, 1), 1, deepLine},
        // f100 is measured after f10 (which measured f2 … f9) and before f11: its
        // chain passes the bound at f84, the 17th from it.
        {"101 functions whose default arguments call the previous one thrice", previous(100, 3), 85, deepLine},
        // f000 … f100 met in the chain's order: each lies on the one before it.
        {"101 functions named in their chain's order, each calling the previous one thrice", previous(100, 3, 3), 1,
         deepLine},
        // 4^10 calls of f0 and as many of the others: past the tokens' bound, at f10.
        {"11 functions whose default arguments call the previous one four times", previous(10, 4), 11,
         "The script's calls build more than 262144 tokens of default arguments together, most of them those of 'f10' "
         "here; it was not built."},
        {"a class of 30,000 properties", "int g;\nclass C {\n" + properties + "}\nvoid onCreate() {}\n", 2,
         "The script's class or interface 'C' and those before it hold more methods and properties, inherited ones "
         "included, than the compiler can build in time here (about 5,800 in one class reach it); it was not built."},
        // 4,000 properties (two a row); 4,200 names in the method: each is looked up among them.
        {"a method looking names up among 4,000 properties",
         "int g;\nclass C {\n" + lookedUp + "void run() {\n" + Repeat("g = g + 1;\n", 2100) + "}\n}\nvoid onCreate() {}\n",
         2,
         "The script's functions look names up among more variables and class properties than the compiler can build in "
         "time here (each name counts once for each variable it can see, all functions together: about 5,800 variables "
     "in one block reach it); it was not built."},
        {"a base of 5,000 methods derived 400 times", derived + "void onCreate() {}\n", 5003,
         "The script's class or interface 'D0' and those before it hold more methods and properties, inherited ones "
         "included, than the compiler can build in time here (about 5,800 in one class reach it); it was not built."},
    };
    for (const auto& text : texts) {
        const std::string path = Script(text.source, "stall.as");
        CaptureStdout out;
        EXPECT_EQ(host.SetupScript(path.c_str()), -1) << text.name;
        out.finish();
        const std::string line = ">: compiler: ERR : " + path + " (" + std::to_string(text.row) + "/0) " + text.refusal;
        const auto lines = Drain();
        EXPECT_TRUE(Contains(lines, line)) << line << "\n" << ::testing::PrintToString(lines);
        EXPECT_FALSE(host.HasEngine());
    }
}

namespace {
class BuildRefusalTest : public ScriptHostTest {
protected:
    // The lines of a build of `path` that is expected to fail.
    std::vector<std::string> Refused(const std::string& path) {
        CaptureStdout out;
        EXPECT_EQ(host.SetupScript(path.c_str()), -1) << path;
        out.finish();
        return Drain();
    }
};
} // namespace

// The script's counts hold for its includes together: the include that goes past
// one is named.
TEST_F(BuildRefusalTest, IncludesShareTheScriptsCounts) {
    const std::string include = dir.write("more.as", Overloads("f", 7, 10)).string();
    const std::string path = Script("#include \"more.as\"\n" + Overloads("f", 10) + "void onCreate() {}\n");
    const auto lines = Refused(path);
    EXPECT_TRUE(Contains(lines, ">: compiler: ERR : " + include + " (14/0) The script declares more than 16 functions named "
                                "'f' in one scope here; it was not built."))
        << ::testing::PrintToString(lines);
}

// The compiler gets what follows a directive on its line, and all of what the
// builder leaves in place (a `#endif` without its `#if`): it is measured. What an
// `#if` leaves out never reaches the compiler and counts nothing.
TEST_F(BuildRefusalTest, CodeBesideDirectivesIsMeasured) {
    dir.write("e.as", "");
    const std::string chain = "string s;\nstring t = s" + Repeat(".substr(0)", CHAIN + 1) + ";\n";
    const std::string left = "#if NEVER\nvoid g() { string u = s" + Repeat(".substr(0)", 4 * CHAIN) + "; }\n#endif\n";
    for (const std::string& prefix : {std::string("#include \"e.as\" "), left + "#endif ", std::string("#!x\n")}) {
        const std::string path = Script(prefix + chain + "void onCreate() {}\n", "beside.as");
        const unsigned row = 2 + static_cast<unsigned>(std::count(prefix.begin(), prefix.end(), '\n'));
        const std::string line = ">: compiler: ERR : " + path + " (" + std::to_string(row) + "/0) The script chains more "
                                 "than 16 calls, members and indexes on one value here; it was not built.";
        const auto lines = Refused(path);
        EXPECT_TRUE(Contains(lines, line)) << line << "\n" << ::testing::PrintToString(lines);
    }
    CaptureStdout out;
    EXPECT_EQ(Setup("string s;\n" + left + "void onCreate() {}\n"), 0) << ::testing::PrintToString(Drain());
}

// A chain split between a script and its include is weighed whole, whichever
// file is read first: the line names the file and row of the class past the bound.
TEST_F(BuildRefusalTest, InheritanceCountsAcrossIncludes) {
    const std::string chain = Chain(INHERITANCE + 1, false);
    const std::size_t half = chain.find("interface I17 ");
    dir.write("base.as", chain.substr(0, half));
    const std::string path = Script("#include \"base.as\"\n" + chain.substr(half) + "void onCreate() {}\n");
    const auto lines = Refused(path);
    EXPECT_TRUE(Contains(lines, ">: compiler: ERR : " + path + " (18/0) The script's class 'I33' inherits from more than 32 "
                                "levels of classes and interfaces here; it was not built."))
        << ::testing::PrintToString(lines);
}
