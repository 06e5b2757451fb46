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
//   - switches: the compiler compares a switch's value with its case values one by
//     one, but through a table of jumps for each run of more than two values at
//     most 5 apart, and its time grows with the cube of the comparisons; each case
//     is reached by a jump from the switch's start (see the jumps below),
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
//     multiply (each call counts, two calls of one function twice; a call builds
//     those of the parameters it gives no argument for). A call is followed to
//     the functions its name can stand for, and among overloads to the one its
//     arguments' count and shown types select, so another function of the same
//     name is no cycle,
//   - global variables and enum values initialised from ones declared after
//     them (compiled again in every pass until those were compiled),
//   - distinct template types (each made with all its methods).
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
// An operator with one operand the result of other operators or of a call and the
// other read in place (a variable, an array's element or a member, bracketed or
// not; not a number) makes the library build its expression in time growing with
// the cube of the count of such operators: `y = a + a + …` over 256, 512 and
// 1,000 variables builds in 0.1, 0.6 and 3.7 s, and so do `a * a * …`, `a ** a ** …`,
// `a && a && …` and sums of elements or members; while a 128-tap filter
// `h[0] * x[0] + …` (products of two values read, added up as results) or sums of
// calls or of bracketed sums build in time growing with their length. So an
// expression (one bracket's, up to its `,`, `;` or assignment) costs nothing for
// its first 50 such operators and the square of their count times the count past
// 50 after that; all expressions together cost at most as much as 32 sums of 256
// variables, which build in about 2.8 s. Local variables are taken as read in
// place too, though their sums build fast.
inline constexpr unsigned FREE_READ_OPERATIONS = 50;
inline constexpr std::uint64_t readOperationsCost(std::uint64_t count) {
    return count > FREE_READ_OPERATIONS ? count * count * (count - FREE_READ_OPERATIONS) : 0;
}
inline constexpr unsigned MAX_STATEMENT_TOKENS = 1536;   // tokens of one statement or declaration
// `a = a + a + …` of 256 variables holds 254 such operators (the first adds two
// variables read in place).
inline constexpr std::uint64_t MAX_READ_OPERATIONS_COST = 32 * readOperationsCost(254);
static_assert(readOperationsCost((MAX_STATEMENT_TOKENS - 4) / 2) <= MAX_READ_OPERATIONS_COST);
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
// its function's end, and the cases of switches, each by the tokens from its
// switch's start to it, and each hole of a switch's table of jumps (a value
// between two of a run's cases) by the tokens of the whole switch, where it jumps
// to, all functions together: the library reads a function's
// code from each such jump to its label, one instruction at a time. A loop holds
// several jumps and a variable of its own: it weighs LOOP_JUMPS. (5,400 returns in
// one function build in 1.0 s, as 1 MB of plain statements do; 2,700 returns
// before 40,000 statements in 2.9 s, against 1.0 s for the statements alone; a
// switch of 4,096 / 8,192 consecutive cases that return in 0.75 / 3.0 s; one of
// 6,192 cases 5 apart, its holes not weighed, in 4.5 s against 0.8 s consecutive.)
inline constexpr std::uint64_t MAX_JUMP_COST = std::uint64_t{1} << 27;
inline constexpr std::uint64_t LOOP_JUMPS = 4;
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
// The conditional jumps that compare switches' values with their cases: one for
// each case value (the library's own test for the largest value besides), and
// two for each run of more than two values at most 5 apart, which the library
// reaches through a table (one, for the last run). A case whose value is no
// number as written (a constant, an expression) counts as compared alone. The
// library's time grows with the cube of a switch's comparisons: values 10 apart,
// 512 build in 0.37 s, 768 in 1.1 s, 1,024 in 2.8 s, 2,048 in 23 s (and four
// switches of 512 in four functions in 2.0 s). Each switch weighs the cube of its
// comparisons; all together at most 2^29 (a switch of 812 values apart, about as
// long as 1 MB of plain statements).
inline constexpr std::uint64_t MAX_SWITCH_COST = std::uint64_t{1} << 29;

// Global variables and enum values initialised from ones declared after them:
// the library compiles every initialiser not yet compiled again in each pass over
// them, until the names it uses were compiled before it, so a chain of such
// references costs a pass for each link. Each initialiser is weighed by the passes
// it waits for, times its tokens and what each attempt costs besides (its names
// looked up among the script's enum values).
// (An attempt takes about 8 µs and 0.3 µs a token: 500 globals each initialised
// from the next build in 0.84 s, 2,000 in 15 s; 179 of 61 tokens each in 0.41 s.
// An enum of 1,000 such values takes 3.6 s.)
inline constexpr std::uint64_t MAX_INITIALISER_RETRIES = std::uint64_t{1} << 22;
inline constexpr std::uint64_t RETRY_TOKENS = 32;          // what one attempt costs beside its tokens
inline constexpr std::uint64_t ENUM_VALUES_PER_TOKEN = 16; // enum values an attempt's name is compared with, per token
// Distinct template types (`array<C@>`, `array<array<C@>@>`, `C@[]`): the library
// makes each with all of its methods (25 KB) and looks it up among those made
// before (2,000 build in 0.5 s and 49 MB, 4,000 in 2.0 s and 94 MB).
inline constexpr unsigned MAX_TEMPLATE_TYPES = 2048;

// The bound a text went past first.
enum class Excess {
    none, chain, statement, readOperations, locals, lookups, functions, classes, overloads, switches, inheritance, mixins,
    imports, methods, defaultCycle, defaultDepth, defaultTokens, namespaces, jumps, enums, initialisers, templateTypes
};

// A global variable or an enum value, and what its initialiser uses.
struct Initialised {
    unsigned name = 0;               // in Tally::names
    unsigned row = 0;
    unsigned section = 0;
    unsigned tokens = 0;             // of its initialiser
    std::vector<unsigned> uses;      // the names its initialiser uses, in Tally::names
};

// A class, interface or mixin as declared: its base names and where it stands.
struct Declared {
    std::string name;
    std::vector<std::string> bases; // names after `:`, without their namespaces
    unsigned row = 0;
    unsigned section = 0;           // an index of Tally::sections
    unsigned scope = 0;             // its body's scope (Tally::scopes), where its methods are declared
    bool mixin = false;
    unsigned functions = 0;         // its own functions; a mixin's functions and tokens are copied into each class that names it
    unsigned tokens = 0;
    unsigned properties = 0;        // its own properties
    std::uint64_t names = 0;        // names its methods look up
};

// A function a default argument may reach, as the text names it; which functions
// it stands for is worked out when the whole build is read (`finish`).
struct Reach {
    enum class Form {
        any,       // every function of the name (what the compiler calls unseen: operators, accessors, conversions)
        function,  // `name(`: every function of the name, or else the `opCall` of the values the name holds
        qualified, // `via::name(`: the functions of the name in a namespace or class named `via`, or constructors
        member,    // `via.name(`: the methods of the name of via's type and those above it (via empty: any value)
        value,     // `…)(`, `…](`: the `opCall` of a value of any type
    };
    Form form = Form::any;
    std::string name;
    std::string via;
    // What the call's text shows of its arguments (a reach the compiler makes
    // unseen shows nothing): each one's type where a literal or a variable shows
    // it (`int`, `float`, `double`, `string`, `bool`; `=name` for a variable, whose
    // type is known once the whole build was read), empty where it cannot be told.
    bool counted = false;
    std::vector<std::string> arguments;
};

// One function as declared (each overload apart, with or without default
// arguments): its parameters' types, so that a call is followed to the overload
// it resolves to, and its default arguments' tokens and the functions they may
// reach.
struct Defaults {
    unsigned row = 0;               // where the first default argument stands (else the parameters)
    unsigned section = 0;
    std::vector<std::string> parameters; // each one's type as written (`int`, `Node@`), empty or `?` where not plain
    unsigned required = 0;               // parameters before the first default argument
    std::uint64_t tokens = 0;
    std::vector<Reach> reaches;
    // Where each parameter's default argument starts among the tokens and the
    // reaches: a call that gives n arguments builds those of the parameters from
    // the n-th on.
    std::vector<std::uint64_t> tokensFrom;
    std::vector<std::size_t> reachesFrom;
    bool hasDefaults() const { return required < parameters.size(); }
};

// What the files of one build declared so far: the counts hold for the script and
// its includes together.
struct Tally {
    unsigned functions = 0;
    unsigned classes = 0;
    unsigned imports = 0;
    std::uint64_t readCost = 0; // of the operators on values read in place
    std::uint64_t lookups = 0;
    std::uint64_t jumpCost = 0;
    std::uint64_t switchCost = 0; // the cubes of switches' comparisons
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
    std::vector<std::string> scopeNames;     // each scope's own name, by its number (the global scope's is empty)
    std::uint64_t namespaceText = 0;
    std::map<std::pair<unsigned, std::string>, unsigned, std::less<>> overloads; // scope and name → functions
    std::vector<Declared> declared; // classes, interfaces and mixins, for `finish`
    // The functions declared, by their scope and name (overloads in order).
    std::map<std::pair<unsigned, std::string>, std::vector<Defaults>, std::less<>> defaults;
    // Variables of namespaces and properties of classes, by name: the names of
    // their types (a template's without its arguments, `auto` where not written or
    // where the name may stand for a value of another type: an enum value, an
    // accessor's property).
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> variables;
    // Enum values and global variables, each in the order the library compiles
    // them (every enum value before any variable), and the names they use.
    std::vector<Initialised> enumValueList;
    std::vector<Initialised> globals;
    std::map<std::string, unsigned, std::less<>> names;
    // The distinct template types named, as written (without spaces).
    std::set<std::string, std::less<>> templateTypes;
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
