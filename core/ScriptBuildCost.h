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
//   - the functions of a script (methods and lambdas too) and its classes,
//   - the functions of one name in one scope (overloads),
//   - the cases of one switch (its time per case doubles past about 400).
// Any thread may measure; the tally of a build is used by one thread at a time.

#include <angelscript.h>

#include <map>
#include <string>
#include <string_view>

namespace scriptcost {

inline constexpr unsigned MAX_CHAIN = 16;                // calls, members and indexes on one value
inline constexpr unsigned MAX_STATEMENT_TOKENS = 512;    // tokens of one statement or declaration
inline constexpr unsigned LONG_STATEMENT_TOKENS = 64;    // a statement longer than this is long...
inline constexpr unsigned MAX_LONG_STATEMENT_TOKENS = 16384; // ...and all long ones hold this many together
inline constexpr unsigned MAX_FUNCTION_TOKENS = 8192;    // tokens of one function body
inline constexpr unsigned MAX_FUNCTIONS = 10000;         // functions, methods and lambdas of a script
inline constexpr unsigned MAX_CLASSES = 2000;            // classes, interfaces and enums of a script
inline constexpr unsigned MAX_OVERLOADS = 16;            // functions of one name in one scope
inline constexpr unsigned MAX_CASES = 384;               // cases of one switch

// The bound a text went past first.
enum class Excess { none, chain, statement, longStatements, function, functions, classes, overloads, cases };

// What the files of one build declared so far: the counts hold for the script and
// its includes together.
struct Tally {
    unsigned functions = 0;
    unsigned classes = 0;
    unsigned longStatementTokens = 0;
    std::map<std::string, unsigned, std::less<>> overloads; // scope and name → functions
};

struct Result {
    Excess excess = Excess::none;
    unsigned row = 0;  // the row where the bound was passed, from 1
    std::string name;  // the function's name, for `overloads`
};

// Measures `text` with the engine's own tokenizer, adding its declarations to
// `tally`; stops at the first point past a bound.
Result measure(const AngelScript::asIScriptEngine& engine, std::string_view text, Tally& tally);

// The refusal's sentence for a result past a bound.
std::string refusal(const Result& result);

} // namespace scriptcost
