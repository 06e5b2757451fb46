#pragma once
// What makes the engine library's build of a script grow faster than its text,
// measured before the text reaches the library, beside the nesting measure. The
// library's compiler rescans what it has compiled so far of a statement for every
// temporary it makes, and all the variables of a function for every variable; it
// checks each new function against all functions before it, and each call against
// every overload of its name. A small text that piles these up stalls the build
// for minutes; each is held to a bound far above what real scripts use:
//   - a chain of calls, members and indexes on one value (`s.f().g()[0]`),
//   - the tokens of one statement (an initialisation list's entries count apart),
//     and what all long statements of a script cost together (a statement's
//     cost grows with the square of its length and more),
//   - the variables declared in one function, and the names a function looks up
//     among the variables it can see (each lookup reads all of them),
//   - the functions of a script (methods, lambdas, interface methods and imports
//     too) and the types and namespaces it declares,
//   - the functions of one name in one scope (overloads), with or without a body,
//   - imported functions (each call looks through all of them; a script's
//     module has nothing to import from, so they only cost),
//   - how deep classes and interfaces inherit from one another (the compiler's
//     time grows with the cube of a chain),
//   - what the classes that use a mixin copy of it: the compiler builds a mixin's
//     functions again in every class that names it,
//   - the cases of one switch (its time per case doubles past about 400),
//   - references to enum values, times the values of the script's enums,
//   - returns, breaks, continues and loops, by how far each lies from its
//     function's end (the library reads the code between for each),
//   - the names of nested namespaces (the library keeps each one's whole path),
//   - the methods and properties of classes and interfaces, their bases' included
//     (each is checked against all those of its class, in every class that
//     inherits it), and the names a method looks up among its class's properties,
//   - default arguments: the compiler builds them again at every call, and the
//     calls within them with their own default arguments, recursively, so a
//     default argument that calls its own function never ends and nested ones
//     multiply.
// What is made only of constructs the compiler builds in linear time (statements,
// blocks, lists and tables of any length, in one function or many) has no bound
// but the script's size.
// Any thread may measure; the tally of a build is used by one thread at a time.

#include <angelscript.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace scriptcost {

inline constexpr unsigned MAX_CHAIN = 16;                // calls, members and indexes on one value
inline constexpr unsigned MAX_STATEMENT_TOKENS = 512;    // tokens of one statement or declaration
inline constexpr unsigned LONG_STATEMENT_TOKENS = 100;   // a statement longer than this is long...
// ...and costs its length times what it has past 100 tokens: all long statements
// together cost at most as much as 32 statements of 512 tokens. (1 MB of sums of
// 100 tokens, each operand a temporary, builds in 3 times the time of plain
// statements; with the 32 of 512 beside them, 4.2 times.)
inline constexpr std::uint64_t MAX_LONG_STATEMENT_COST =
    32ull * MAX_STATEMENT_TOKENS * (MAX_STATEMENT_TOKENS - LONG_STATEMENT_TOKENS);
// Variables declared in one function, in all its blocks: the library numbers them
// in 16 bits with a sign, and crashes past 32,767.
inline constexpr unsigned MAX_LOCALS = 16384;
// Names looked up in functions, each counted once per variable it can see there,
// all functions together (5,800 variables declared in one block reach it, and
// take about as long as 1 MB of plain statements).
inline constexpr std::uint64_t MAX_LOOKUPS = std::uint64_t{1} << 24;
// The methods and properties of each class and interface, those above it
// included, squared and added up over all of them (a class of 5,800 methods takes
// as long).
inline constexpr std::uint64_t MAX_METHODS_COST = std::uint64_t{1} << 25;
// Default arguments: how deep the functions their calls reach lie within one
// another's default arguments, and the tokens of default arguments all calls
// of the script build, theirs within theirs included.
inline constexpr unsigned MAX_DEFAULT_DEPTH = 16;
inline constexpr std::uint64_t MAX_DEFAULT_TOKENS = std::uint64_t{1} << 18;
// The names of namespaces, each with those around it (`a::b::c`), together: 100 MB
// of them took the library 2.4 s and 340 MB.
inline constexpr std::uint64_t MAX_NAMESPACE_TEXT = std::uint64_t{1} << 24;
// Returns, breaks, continues and loops, each weighed by the tokens from it to
// its function's end, all functions together: the library reads a function's
// code from each such jump to its label, one instruction at a time.
inline constexpr std::uint64_t MAX_JUMP_COST = std::uint64_t{1} << 25;
// References to enum values times the values of the script's enums: the library
// looks each reference up among the values one by one (20,000 values referred to
// once each took 5.6 s).
inline constexpr std::uint64_t MAX_ENUM_COST = std::uint64_t{1} << 25;
inline constexpr unsigned MAX_FUNCTIONS = 10000;         // functions, methods and lambdas of a script
inline constexpr unsigned MAX_CLASSES = 2000;            // types (classes, interfaces, enums, funcdefs, typedefs) and namespaces
inline constexpr unsigned MAX_IMPORTS = 64;              // imported functions of a script
inline constexpr unsigned MAX_INHERITANCE = 32;          // classes and interfaces above one class
inline constexpr unsigned MAX_MIXIN_TOKENS = 65536;      // tokens of mixins copied into classes, all uses together
inline constexpr unsigned MAX_OVERLOADS = 16;            // functions of one name in one scope
inline constexpr unsigned MAX_CASES = 384;               // cases of one switch

// The bound a text went past first.
enum class Excess {
    none, chain, statement, longStatements, locals, lookups, functions, classes, overloads, cases, inheritance, mixins,
    imports, methods, defaultCycle, defaultDepth, defaultTokens, namespaces, jumps, enums
};

// A class, interface or mixin as declared: its base names and where it stands.
struct Declared {
    std::string name;
    std::vector<std::string> bases; // names after `:`, without their namespaces
    unsigned row = 0;
    unsigned section = 0;           // an index of Tally::sections
    bool mixin = false;
    unsigned functions = 0;         // its own functions; a mixin's functions and tokens are copied into each class that names it
    unsigned tokens = 0;
    unsigned properties = 0;        // its own properties
    std::uint64_t names = 0;        // names its methods look up
};

// The default arguments of the functions of one name (overloads and methods of
// any class together): their tokens and the functions they call, by name.
struct Defaults {
    unsigned row = 0;               // where the first of them stands
    unsigned section = 0;
    std::uint64_t tokens = 0;
    std::vector<std::string> calls;
    // and those the compiler may call for them unseen (operator methods, property
    // accessors, conversions, the parameter's type's constructors), by their own
    // names only
    std::vector<std::string> implicit;
};

// What the files of one build declared so far: the counts hold for the script and
// its includes together.
struct Tally {
    unsigned functions = 0;
    unsigned classes = 0;
    unsigned imports = 0;
    std::uint64_t longStatementCost = 0;
    std::uint64_t lookups = 0;
    std::uint64_t jumpCost = 0;
    // Enum values, their names, and how often each name is used elsewhere.
    unsigned enumValues = 0;
    unsigned largestEnum = 0; // the enum of most values, where it stands
    unsigned largestEnumRow = 0;
    unsigned largestEnumSection = 0;
    std::set<std::string, std::less<>> enumNames;
    std::map<std::string, std::uint64_t, std::less<>> used;
    unsigned tokens = 0;   // of all texts so far
    std::vector<std::string> sections; // the texts measured so far, as the caller named them
    // Namespaces and classes, each a number, by the scope it lies in and its name:
    // a scope's name is held once, however deep it lies.
    std::map<std::pair<unsigned, std::string>, unsigned, std::less<>> scopes;
    std::vector<std::uint64_t> scopeLengths; // each scope's whole name, by its number
    std::uint64_t namespaceText = 0;
    std::map<std::pair<unsigned, std::string>, unsigned, std::less<>> overloads; // scope and name → functions
    std::vector<Declared> declared; // classes, interfaces and mixins, for `finish`
    std::map<std::string, Defaults, std::less<>> defaults; // by the functions' name
    std::map<std::string, std::uint64_t, std::less<>> calls; // calls (and declarations) by name
};

struct Result {
    Excess excess = Excess::none;
    unsigned row = 0;  // the row where the bound was passed, from 1
    std::string name;  // the function's name, for `overloads` and default arguments; the class's, for `inheritance` and `methods`
    unsigned section = 0; // the text the row is in (an index of Tally::sections), for `finish`
};

// Measures `text` as the compiler receives it (scriptdirectives::compiledText) with
// the engine's own tokenizer, adding its declarations to `tally`; stops at the
// first point past a bound.
Result measure(const AngelScript::asIScriptEngine& engine, std::string_view text, Tally& tally,
               std::string_view section = {});

// What only the texts of a build together show, in any order of declaration: how
// deep classes inherit, what mixins copy into the classes that use them (their
// functions count once per use), the methods classes inherit, and what default
// arguments build at the calls. Called when every text was measured.
Result finish(Tally& tally);

// The refusal's sentence for a result past a bound.
std::string refusal(const Result& result);

} // namespace scriptcost
