#include "core/ScriptBuildCost.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

using namespace AngelScript;

namespace scriptcost {
namespace {

bool isOneOf(std::string_view token, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), token) != words.end();
}

// What a bracket opened: the declaration levels (the text's top, a namespace, a
// class, a virtual property), a function body, a block, an initialisation list, or
// the parentheses and brackets of an expression.
enum class Kind { top, declarations, property, function, block, list, paren };

struct Frame {
    Kind kind = Kind::top;
    std::string scope;           // namespace and class names, for overloads
    std::string declared;        // scope and name of the function whose parameters opened last here
    std::size_t statementAt = 0; // the frame whose statement its tokens belong to (itself or outer)
    unsigned statementTokens = 0;
    unsigned chain = 0;          // calls, members and indexes on the current value
    bool afterOperand = false;   // the last token ended a value
    bool countsTokens = false;   // a function body, or the list a declaration outside functions starts
    bool switchBody = false;
    bool assigned = false;       // the declaration's statement has an `=`: a `(` after it calls
    unsigned cases = 0;
    std::size_t mixin = SIZE_MAX; // the mixin whose body this is, in Tally::declared
    unsigned functionsBefore = 0; // the tally's functions and tokens when a mixin's body opened
    unsigned tokensBefore = 0;
    bool declaresFunctions() const { return kind == Kind::top || kind == Kind::declarations || kind == Kind::property; }
};

bool isNumber(std::string_view t) { return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.'); }

bool isOperand(asETokenClass cls, std::string_view t) {
    return cls == asTC_IDENTIFIER || cls == asTC_VALUE || isOneOf(t, {"this", "super", "null", "true", "false"});
}

// Words between a function's parameters and its body.
bool isFunctionModifier(std::string_view t) {
    return isOneOf(t, {")", "const", "override", "final", "explicit", "property", "delete"});
}

class Measure {
public:
    Measure(const asIScriptEngine& engine, Tally& tally) : engine_(engine), tally_(tally) { frames_.emplace_back(); }

    Result run(std::string_view text, std::string_view section) {
        section_ = static_cast<unsigned>(tally_.sections.size());
        tally_.sections.emplace_back(section);
        std::size_t pos = 0;
        unsigned row = 1;
        while (pos < text.size() && result_.excess == Excess::none) {
            asUINT length = 0;
            const asETokenClass cls = engine_.ParseToken(text.data() + pos, text.size() - pos, &length);
            if (length == 0) length = 1;
            length = static_cast<asUINT>(std::min<std::size_t>(length, text.size() - pos));
            const std::string_view token = text.substr(pos, length);
            row_ = row;
            row += static_cast<unsigned>(std::count(token.begin(), token.end(), '\n'));
            pos += length;
            if (cls == asTC_WHITESPACE || cls == asTC_COMMENT) continue;
            step(cls, token);
            previous_.assign(token.data(), std::min<std::size_t>(token.size(), 256));
            previousClass_ = cls;
        }
        return result_;
    }

private:
    void exceed(Excess excess, std::string name = {}) {
        if (result_.excess != Excess::none) return;
        result_.excess = excess;
        result_.row = row_;
        result_.name = std::move(name);
    }

    void step(asETokenClass cls, std::string_view token) {
        // A body's tokens are those within its braces. The numbers of a global's
        // flat list (a table of constants) are compiled one after another in the
        // same time each, however many: they count toward no function's bound.
        const Frame& top = frames_.back();
        const bool constantEntry = top.kind == Kind::list && top.countsTokens && functionTokens_.size() == 1 &&
                                   ((cls == asTC_VALUE && isNumber(token)) || isOneOf(token, {",", "-", "+"}));
        if (!(token == "}" && top.countsTokens) && !constantEntry)
            for (unsigned& tokens : functionTokens_)
                if (++tokens > MAX_FUNCTION_TOKENS) exceed(Excess::function);
        ++tally_.tokens;
        Frame& statement = frames_[frames_.back().statementAt];
        const unsigned statementTokens = ++statement.statementTokens;
        if (statementTokens > MAX_STATEMENT_TOKENS) exceed(Excess::statement);
        // A statement's cost grows with the square of its length or more: the
        // long ones share one bound.
        if (statementTokens > LONG_STATEMENT_TOKENS) {
            tally_.longStatementTokens += statementTokens == LONG_STATEMENT_TOKENS + 1 ? statementTokens : 1;
            if (tally_.longStatementTokens > MAX_LONG_STATEMENT_TOKENS) exceed(Excess::longStatements);
        }

        if (frames_.back().declaresFunctions()) declarationWord(cls, token);
        if (token == "function") lambdaPending_ = true; // a word of its own only before a lambda
        if (cls == asTC_KEYWORD && token == "switch") switchPending_ = true;
        if (cls == asTC_KEYWORD && token == "case" && frames_.back().switchBody && ++frames_.back().cases > MAX_CASES)
            exceed(Excess::cases);

        if (token == "{") {
            open(kindOfBrace());
        } else if (token == "(" || token == "[") {
            Frame& top = frames_.back();
            if (top.afterOperand && (token == "[" || previous_ == ")" || previous_ == "]")) ++top.chain;
            else if (!top.afterOperand) top.chain = 0;
            if (top.chain > MAX_CHAIN) exceed(Excess::chain);
            if (token == "(" && top.declaresFunctions() && previousClass_ == asTC_IDENTIFIER && !top.assigned)
                top.declared = top.scope + "::" + previous_;
            open(Kind::paren);
        } else if (token == "}" || token == ")" || token == "]") {
            close(token);
        } else if (token == ";") {
            frames_[frames_.back().statementAt].statementTokens = 0;
            if (frames_.back().declaresFunctions()) {
                // A function without a body (an import, an interface's method) is
                // declared and looked up like one with a body; a funcdef is a type.
                Frame& top = frames_.back();
                if (!top.declared.empty() && !typeStatement_) countFunction(top.declared);
                if (importStatement_ && ++tally_.imports > MAX_IMPORTS) exceed(Excess::imports);
                top.declared.clear();
                top.assigned = false;
            }
            typeStatement_ = false;
            importStatement_ = false;
            mixinPending_ = false;
            pending_ = Pending::none;
            resetChain();
        } else if (token == "," && (frames_.back().kind == Kind::list || frames_.back().kind == Kind::declarations)) {
            // Each entry of a list, and each enum value or declared variable, is
            // compiled on its own.
            frames_.back().statementTokens = 0;
            resetChain();
        } else if (token == ".") {
            Frame& top = frames_.back();
            if (top.afterOperand && ++top.chain > MAX_CHAIN) exceed(Excess::chain);
            top.afterOperand = false;
            afterDot_ = true;
            return;
        } else if (isOperand(cls, token)) {
            Frame& top = frames_.back();
            if (!afterDot_ && !top.afterOperand) top.chain = 0;
            top.afterOperand = true;
        } else if (token != "::") {
            resetChain();
        }
        afterDot_ = false;
    }

    void resetChain() {
        frames_.back().chain = 0;
        frames_.back().afterOperand = false;
    }

    // `namespace a`, `enum E`, `class C : B, I`, `interface I` announce the brace
    // that follows; `funcdef` and `typedef` declare a type in their statement.
    void declarationWord(asETokenClass cls, std::string_view token) {
        if (token == "=") frames_.back().assigned = true;
        if (cls == asTC_KEYWORD && isOneOf(token, {"namespace", "enum", "class", "interface"})) {
            pending_ = isOneOf(token, {"namespace", "enum"}) ? Pending::space : Pending::type;
            pendingName_.clear();
            bases_.clear();
            base_.clear();
            inBases_ = false;
        } else if (isOneOf(token, {"funcdef", "typedef"})) {
            typeStatement_ = true;
            countType();
        } else if (cls == asTC_KEYWORD && token == "import") {
            importStatement_ = true;
        } else if (token == "mixin") {
            mixinPending_ = true;
        } else if (pending_ == Pending::type && !pendingName_.empty() && token == ":") {
            inBases_ = true;
        } else if (cls == asTC_IDENTIFIER && pending_ != Pending::none && pendingName_.empty()) {
            pendingName_.assign(token.data(), std::min<std::size_t>(token.size(), 256));
        } else if (inBases_ && cls == asTC_IDENTIFIER) {
            base_.assign(token.data(), std::min<std::size_t>(token.size(), 256)); // `ns::B` is B
        } else if (inBases_ && token == ",") {
            takeBase();
        }
    }

    void takeBase() {
        if (!base_.empty()) bases_.push_back(std::move(base_));
        base_.clear();
    }

    void countType() {
        if (++tally_.classes > MAX_CLASSES) exceed(Excess::classes);
    }

    void countFunction(const std::string& declared) {
        if (++tally_.functions > MAX_FUNCTIONS) exceed(Excess::functions);
        unsigned& count = tally_.overloads[declared];
        if (++count > MAX_OVERLOADS) exceed(Excess::overloads, declared.substr(declared.rfind("::") + 2));
    }

    Kind kindOfBrace() {
        const Frame& top = frames_.back();
        if (lambdaPending_ && previous_ == ")") return Kind::function;
        if (isOneOf(previous_, {"=", "return"}) || ((top.kind == Kind::paren || top.kind == Kind::list) &&
                                                    isOneOf(previous_, {",", "(", "[", "{"})))
            return Kind::list;
        if (!top.declaresFunctions()) return Kind::block;
        if (pending_ != Pending::none) return Kind::declarations;
        if (top.kind == Kind::property) return Kind::function; // get { } and set { }
        if (isFunctionModifier(previous_)) return Kind::function;
        return Kind::property; // `int value { get { … } set { … } }`
    }

    void open(Kind kind) {
        Frame& outer = frames_.back();
        Frame frame;
        frame.kind = kind;
        frame.scope = outer.scope;
        const bool ownsStatements = kind != Kind::paren;
        frame.statementAt = ownsStatements ? frames_.size() : outer.statementAt;
        if (kind == Kind::declarations) {
            frame.scope += "::" + pendingName_;
            countType();
            if (pending_ == Pending::type) {
                takeBase();
                Declared type;
                type.name = pendingName_;
                type.bases = std::move(bases_);
                type.row = row_;
                type.section = section_;
                type.mixin = mixinPending_;
                if (type.mixin) {
                    frame.mixin = tally_.declared.size();
                    frame.functionsBefore = tally_.functions;
                    frame.tokensBefore = tally_.tokens;
                }
                tally_.declared.push_back(std::move(type));
            }
            bases_.clear();
            inBases_ = false;
            mixinPending_ = false;
            pending_ = Pending::none;
        } else if (kind == Kind::function) {
            // Overloads are looked up among the functions of one name in one scope;
            // lambdas and property accessors have names of their own.
            if (!lambdaPending_ && outer.kind != Kind::property && !outer.declared.empty())
                countFunction(outer.declared);
            else if (++tally_.functions > MAX_FUNCTIONS)
                exceed(Excess::functions);
            lambdaPending_ = false;
        }
        // The library compiles a global's or a member's initialisation as a function
        // of its own: its list is held to a function's bound.
        frame.countsTokens = kind == Kind::function || (kind == Kind::list && outer.declaresFunctions());
        frame.switchBody = kind == Kind::block && switchPending_;
        if (kind == Kind::block) switchPending_ = false;
        if (frame.countsTokens) functionTokens_.push_back(0);
        if (outer.declaresFunctions() && kind != Kind::paren) outer.declared.clear();
        frames_.push_back(std::move(frame));
    }

    void close(std::string_view token) {
        if (frames_.size() == 1) return;
        const Kind kind = frames_.back().kind;
        if (frames_.back().countsTokens) functionTokens_.pop_back();
        if (const std::size_t mixin = frames_.back().mixin; mixin != SIZE_MAX) {
            tally_.declared[mixin].functions = tally_.functions - frames_.back().functionsBefore;
            tally_.declared[mixin].tokens = tally_.tokens - frames_.back().tokensBefore;
        }
        frames_.pop_back();
        Frame& outer = frames_.back();
        if (token == "}" && kind != Kind::list && outer.kind != Kind::paren && outer.kind != Kind::list) {
            outer.statementTokens = 0; // a block, body or declaration ends the statement that opened it
            outer.assigned = false;
            resetChain();
        } else {
            outer.afterOperand = true; // a call, an index or a list is a value, and a chain goes on
        }
    }

    enum class Pending { none, space, type };

    const asIScriptEngine& engine_;
    Tally& tally_;
    Result result_;
    std::vector<Frame> frames_;
    std::vector<unsigned> functionTokens_; // tokens of each open function body
    std::string previous_;
    asETokenClass previousClass_ = asTC_UNKNOWN;
    Pending pending_ = Pending::none;
    std::string pendingName_;
    bool lambdaPending_ = false;
    bool switchPending_ = false; // the next block is a switch's body
    bool afterDot_ = false;
    bool typeStatement_ = false; // the statement declares a funcdef or a typedef
    bool importStatement_ = false;
    bool mixinPending_ = false;
    bool inBases_ = false;       // between a class's `:` and its brace
    std::vector<std::string> bases_;
    std::string base_;
    unsigned section_ = 0;
    unsigned row_ = 1;
};

// How many classes and interfaces lie above each declared one, by name (a name
// declared in several namespaces takes the deepest); a cycle, which the compiler
// refuses, ends the count.
class Depths {
public:
    explicit Depths(const std::vector<Declared>& declared) : declared_(declared) {
        for (std::size_t i = 0; i < declared.size(); ++i) byName_.emplace(declared[i].name, i);
    }

    unsigned of(const Declared& type) {
        unsigned deepest = 0;
        for (const std::string& base : type.bases) deepest = std::max(deepest, 1 + ofName(base));
        return deepest;
    }

private:
    unsigned ofName(const std::string& name) {
        if (const auto known = depth_.find(name); known != depth_.end()) return known->second;
        depth_[name] = 0; // while it is worked out
        unsigned deepest = 0;
        const auto [first, last] = byName_.equal_range(name);
        for (auto it = first; it != last; ++it) deepest = std::max(deepest, of(declared_[it->second]));
        depth_[name] = deepest;
        return deepest;
    }

    const std::vector<Declared>& declared_;
    std::multimap<std::string, std::size_t> byName_;
    std::map<std::string, unsigned> depth_;
};

} // namespace

Result measure(const asIScriptEngine& engine, std::string_view text, Tally& tally, std::string_view section) {
    return Measure(engine, tally).run(text, section);
}

Result finish(Tally& tally) {
    Result result;
    const auto exceed = [&](Excess excess, const Declared& type) {
        result.excess = excess;
        result.row = type.row;
        result.section = type.section;
        result.name = type.name;
        return result;
    };
    Depths depths(tally.declared);
    std::map<std::string, const Declared*> mixins;
    for (const Declared& type : tally.declared) {
        if (depths.of(type) > MAX_INHERITANCE) return exceed(Excess::inheritance, type);
        if (type.mixin) {
            const Declared*& known = mixins[type.name];
            if (!known || known->tokens < type.tokens) known = &type;
        }
    }
    unsigned copied = 0;
    for (const Declared& type : tally.declared) {
        if (type.mixin) continue;
        for (const std::string& base : type.bases) {
            const auto mixin = mixins.find(base);
            if (mixin == mixins.end()) continue;
            tally.functions += mixin->second->functions;
            if (tally.functions > MAX_FUNCTIONS) return exceed(Excess::functions, type);
            copied += mixin->second->tokens;
            if (copied > MAX_MIXIN_TOKENS) return exceed(Excess::mixins, type);
        }
    }
    return result;
}

namespace {
// A name may be as long as the text; a line names its start.
std::string shortName(const std::string& name) { return name.size() > 64 ? name.substr(0, 64) + "…" : name; }
} // namespace

std::string refusal(const Result& result) {
    switch (result.excess) {
    case Excess::chain:
        return "The script chains more than " + std::to_string(MAX_CHAIN) +
               " calls, members and indexes on one value here; it was not built.";
    case Excess::statement:
        return "The script's statement is longer than " + std::to_string(MAX_STATEMENT_TOKENS) +
               " tokens here; it was not built.";
    case Excess::longStatements:
        return "The script's statements longer than " + std::to_string(LONG_STATEMENT_TOKENS) + " tokens hold more than " +
               std::to_string(MAX_LONG_STATEMENT_TOKENS) + " tokens together here; it was not built.";
    case Excess::function:
        return "The script's function or initialisation list is longer than " + std::to_string(MAX_FUNCTION_TOKENS) +
               " tokens here; it was not built.";
    case Excess::functions:
        return "The script declares more than " + std::to_string(MAX_FUNCTIONS) +
               " functions (methods and lambdas included) here; it was not built.";
    case Excess::classes:
        return "The script declares more than " + std::to_string(MAX_CLASSES) +
               " types and namespaces (classes, interfaces, enums, funcdefs, typedefs) here; it was not built.";
    case Excess::inheritance:
        return "The script's class '" + shortName(result.name) + "' inherits from more than " +
               std::to_string(MAX_INHERITANCE) + " levels of classes and interfaces here; it was not built.";
    case Excess::imports:
        return "The script imports more than " + std::to_string(MAX_IMPORTS) + " functions here; it was not built.";
    case Excess::mixins:
        return "The script's classes copy more than " + std::to_string(MAX_MIXIN_TOKENS) +
               " tokens of mixins together here; it was not built.";
    case Excess::overloads: {
        const std::string name = shortName(result.name);
        return "The script declares more than " + std::to_string(MAX_OVERLOADS) + " functions named '" + name +
               "' in one scope here; it was not built.";
    }
    case Excess::cases:
        return "The script's switch has more than " + std::to_string(MAX_CASES) + " cases here; it was not built.";
    case Excess::none:
        break;
    }
    return {};
}

} // namespace scriptcost
