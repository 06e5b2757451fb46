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
//     and those of all long statements of a script together,
//   - the tokens of one function body (its lambdas' included) or of the list
//     that initialises a global or a member,
//   - the functions of a script (methods, lambdas, interface methods and imports
//     too) and the types and namespaces it declares,
//   - the functions of one name in one scope (overloads), with or without a body,
//   - imported functions (each call looks through all of them; a script's
//     module has nothing to import from, so they only cost),
//   - how deep classes and interfaces inherit from one another (the compiler's
//     time grows with the cube of a chain),
//   - what the classes that use a mixin copy of it: the compiler builds a mixin's
//     functions again in every class that names it,
//   - the cases of one switch (its time per case doubles past about 400).
// Any thread may measure; the tally of a build is used by one thread at a time.

#include <angelscript.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace scriptcost {

inline constexpr unsigned MAX_CHAIN = 16;                // calls, members and indexes on one value
inline constexpr unsigned MAX_STATEMENT_TOKENS = 512;    // tokens of one statement or declaration
inline constexpr unsigned LONG_STATEMENT_TOKENS = 64;    // a statement longer than this is long...
inline constexpr unsigned MAX_LONG_STATEMENT_TOKENS = 16384; // ...and all long ones hold this many together
inline constexpr unsigned MAX_FUNCTION_TOKENS = 8192;    // tokens of one function body
inline constexpr unsigned MAX_FUNCTIONS = 10000;         // functions, methods and lambdas of a script
inline constexpr unsigned MAX_CLASSES = 2000;            // types (classes, interfaces, enums, funcdefs, typedefs) and namespaces
inline constexpr unsigned MAX_IMPORTS = 64;              // imported functions of a script
inline constexpr unsigned MAX_INHERITANCE = 32;          // classes and interfaces above one class
inline constexpr unsigned MAX_MIXIN_TOKENS = 65536;      // tokens of mixins copied into classes, all uses together
inline constexpr unsigned MAX_OVERLOADS = 16;            // functions of one name in one scope
inline constexpr unsigned MAX_CASES = 384;               // cases of one switch

// The bound a text went past first.
enum class Excess {
    none, chain, statement, longStatements, function, functions, classes, overloads, cases, inheritance, mixins, imports
};

// A class, interface or mixin as declared: its base names and where it stands.
struct Declared {
    std::string name;
    std::vector<std::string> bases; // names after `:`, without their namespaces
    unsigned row = 0;
    unsigned section = 0;           // an index of Tally::sections
    bool mixin = false;
    unsigned functions = 0;         // a mixin's functions and tokens, copied into each class that names it
    unsigned tokens = 0;
};

// What the files of one build declared so far: the counts hold for the script and
// its includes together.
struct Tally {
    unsigned functions = 0;
    unsigned classes = 0;
    unsigned imports = 0;
    unsigned longStatementTokens = 0;
    unsigned tokens = 0;   // of all texts so far
    std::vector<std::string> sections; // the texts measured so far, as the caller named them
    std::map<std::string, unsigned, std::less<>> overloads; // scope and name → functions
    std::vector<Declared> declared; // classes, interfaces and mixins, for `finish`
};

struct Result {
    Excess excess = Excess::none;
    unsigned row = 0;  // the row where the bound was passed, from 1
    std::string name;  // the function's name, for `overloads`; the class's, for `inheritance`
    unsigned section = 0; // the text the row is in (an index of Tally::sections), for `finish`
};

// Measures `text` as the compiler receives it (scriptdirectives::compiledText) with
// the engine's own tokenizer, adding its declarations to `tally`; stops at the
// first point past a bound.
Result measure(const AngelScript::asIScriptEngine& engine, std::string_view text, Tally& tally,
               std::string_view section = {});

// What only the texts of a build together show, in any order of declaration: how
// deep classes inherit, and what mixins copy into the classes that use them
// (their functions count once per use). Called when every text was measured.
Result finish(Tally& tally);

// The refusal's sentence for a result past a bound.
std::string refusal(const Result& result);

} // namespace scriptcost
