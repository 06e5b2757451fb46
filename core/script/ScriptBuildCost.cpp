#include "core/script/ScriptBuildCost.h"
#include "core/script/ScriptNesting.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

using namespace AngelScript;

namespace scriptcost {
namespace {

bool isOneOf(std::string_view token, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), token) != words.end();
}

// What an operand of an expression is: a value read in place (a variable, an
// element, a member), a number or literal, the result of operators or a call, or
// a bracket not yet closed.
enum class Operand : std::uint8_t { none, read, value, result, bracketed };

// What a bracket opened: the declaration levels (the text's top, a namespace, a
// class, a virtual property), a function body, a block, an initialisation list, or
// the parentheses and brackets of an expression.
enum class Kind { top, declarations, property, function, block, list, paren };

struct Frame {
    Kind kind = Kind::top;
    unsigned scope = 0;          // the namespace or class (Tally::scopes), for overloads
    std::string declared;        // the name of the function whose parameters opened last here
    std::size_t statementAt = 0; // the frame whose statement its tokens belong to (itself or outer)
    unsigned statementTokens = 0;
    unsigned chain = 0;          // calls, members and indexes on the current value
    bool afterOperand = false;   // the last token ended a value
    bool switchBody = false;     // a switch's cases: their values, where it starts
    bool assigned = false;       // the declaration's statement has an `=`: a `(` after it calls
    bool parameters = false;     // a function's parameters, whose `=` starts a default argument
    bool declaring = false;      // a variable was declared in this frame's statement: a `,` declares another
    std::vector<std::int64_t> caseValues; // those written as numbers
    unsigned otherCases = 0;     // those of values not written as numbers
    unsigned switchRow = 0;
    unsigned switchAt = 0;       // the tally's tokens when its body opened
    unsigned locals = 0;         // variables a block or body declared, seen until it ends
    bool forHeader = false;      // the parentheses of a `for`, whose variables its body sees
    bool enumBody = false;       // an enum's values
    unsigned forLocals = 0;      // variables of a `for` whose body is the statement that ends here next
    std::size_t type = SIZE_MAX; // the class, interface or mixin whose body this is, in Tally::declared
    unsigned functionsBefore = 0; // the tally's functions and tokens when that body opened
    unsigned tokensBefore = 0;
    // The expression being read: the operators waiting for their right operand (by
    // precedence, rising: at most 12) above the operands they apply to, and the
    // operand after them.
    std::array<std::uint8_t, 12> operators{};
    std::array<Operand, 13> operands{};
    unsigned waiting = 0;
    Operand operand = Operand::none;
    unsigned readOperations = 0; // operators on values read in place, in this expression
    bool declaresFunctions() const { return kind == Kind::top || kind == Kind::declarations || kind == Kind::property; }
};

// How tightly a binary operator binds (0: not one). A table, not a map: a static
// built on the first build would stay charged to that script's memory budget.
unsigned binaryPrecedence(std::string_view t) {
    static constexpr std::pair<std::string_view, unsigned> precedence[] = {
        {"||", 1}, {"or", 1}, {"^^", 2}, {"xor", 2}, {"&&", 3}, {"and", 3}, {"|", 4}, {"^", 5}, {"&", 6},
        {"==", 7}, {"!=", 7}, {"is", 7}, {"!is", 7}, {"<", 8}, {"<=", 8}, {">", 8}, {">=", 8}, {"<<", 9},
        {">>", 9}, {">>>", 9}, {"+", 10}, {"-", 10}, {"*", 11}, {"/", 11}, {"%", 11}, {"**", 12}};
    for (const auto& [op, binds] : precedence)
        if (op == t) return binds;
    return 0;
}

bool isAssignment(std::string_view t) {
    return isOneOf(t, {"=", "+=", "-=", "*=", "/=", "%=", "**=", "&=", "|=", "^=", "<<=", ">>=", ">>>="});
}

// Words that name a type by themselves; identifiers may name one too.
bool isTypeWord(std::string_view t) {
    return isOneOf(t, {"bool", "int", "int8", "int16", "int32", "int64", "uint", "uint8", "uint16", "uint32", "uint64",
                       "float", "double", "auto"});
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
std::uint64_t saturatingMul(std::uint64_t a, std::uint64_t b) { return b && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

// An integer as the script writes it (decimal, or after 0x, 0b, 0o or 0d); false
// for anything else, or past 64 bits.
bool integerValue(std::string_view token, std::uint64_t& value) {
    unsigned base = 10;
    if (token.size() > 2 && token[0] == '0') {
        const char prefix = static_cast<char>(token[1] | 0x20);
        base = prefix == 'x' ? 16 : prefix == 'b' ? 2 : prefix == 'o' ? 8 : prefix == 'd' ? 10 : 0;
        if (base != 0) token.remove_prefix(2);
        else base = 10;
    }
    value = 0;
    for (const char c : token) {
        const char lower = static_cast<char>(c | 0x20);
        const unsigned digit = c >= '0' && c <= '9' ? unsigned(c - '0') : lower >= 'a' && lower <= 'f' ? unsigned(lower - 'a' + 10) : 99;
        if (digit >= base || value > (UINT64_MAX - digit) / base) return false;
        value = value * base + digit;
    }
    return !token.empty();
}

bool isOperand(asETokenClass cls, std::string_view t) {
    return cls == asTC_IDENTIFIER || cls == asTC_VALUE || isOneOf(t, {"this", "super", "null", "true", "false"});
}

// Words between a function's parameters and its body.
bool isFunctionModifier(std::string_view t) {
    return isOneOf(t, {")", "const", "override", "final", "explicit", "property", "delete"});
}

class Measure {
public:
    Measure(const asIScriptEngine& engine, Tally& tally)
        : engine_(engine), tally_(tally), templates_(scriptnesting::templateNames(engine)) {
        frames_.emplace_back();
        if (tally_.scopeNames.empty()) tally_.scopeNames.emplace_back(); // the global scope
        // The host's own functions and types: a default argument that calls one
        // reaches no script function through it.
        for (asUINT i = 0; i < engine.GetGlobalFunctionCount(); ++i)
            if (const asIScriptFunction* function = engine.GetGlobalFunctionByIndex(i); function && function->GetName())
                registered_.emplace(function->GetName());
        for (asUINT i = 0; i < engine.GetObjectTypeCount(); ++i)
            if (const asITypeInfo* type = engine.GetObjectTypeByIndex(i); type && type->GetName())
                registered_.emplace(type->GetName());
    }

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
            typeEnd_ = endsType(cls, token);
            previous_.assign(token);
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
        ++tally_.tokens;
        Frame& statement = frames_[frames_.back().statementAt];
        const unsigned statementTokens = ++statement.statementTokens;
        if (statementTokens > MAX_STATEMENT_TOKENS) exceed(Excess::statement);
        expressionWord(cls, token);
        if (initialised_ != SIZE_MAX) initialiserWord(cls, token);
        if (defaultFrame_ != SIZE_MAX) defaultWord(cls, token);
        else if (frames_.back().parameters) {
            if (cls == asTC_IDENTIFIER) parameterWords_.emplace_back(token);
            else if (token == "@") parameterHandle_ = true;
            parameterTypeWord(cls, token);
        }
        // A name is looked up unless a name follows it: then it names the type of
        // the variable being declared.
        if (cls != asTC_IDENTIFIER && pendingLookup_) {
            tally_.lookups = saturatingAdd(tally_.lookups, pendingLookups_);
            if (tally_.lookups > MAX_LOOKUPS) exceed(Excess::lookups);
            // A method looks it up among its class's properties too (see `finish`).
            if (pendingClass_ != SIZE_MAX) ++tally_.declared[pendingClass_].names;
        }
        pendingLookup_ = false;
        // A name after a type in a class's body declares a property, unless a `(`
        // follows: then it is a method's.
        if (pendingProperty_ != SIZE_MAX && token != "(") {
            ++tally_.declared[pendingProperty_].properties;
            frames_.back().declaring = true;
        }
        pendingProperty_ = SIZE_MAX;
        // Likewise a variable of a namespace or a class: its type is kept, so that a
        // default argument's call on it can be followed to its methods.
        if (!pendingVariable_.empty() && token != "(") {
            tally_.variables[pendingVariable_].insert(variableType_);
            frames_.back().declaring = true;
            const Frame& top = frames_.back();
            if (top.kind == Kind::top || (top.kind == Kind::declarations && top.type == SIZE_MAX && !top.enumBody))
                startInitialiser(tally_.globals, pendingVariable_, token);
        }
        pendingVariable_.clear();
        if (cls == asTC_IDENTIFIER && frames_.back().declaresFunctions() &&
            (typeEnd_ || (previous_ == "," && frames_.back().declaring))) {
            pendingVariable_.assign(token);
            if (typeEnd_) variableType_ = typeName_;
        }
        if (cls == asTC_IDENTIFIER && !functions_.empty()) variableWord(token);
        if (cls == asTC_IDENTIFIER && frames_.back().kind == Kind::declarations && frames_.back().type != SIZE_MAX &&
            (typeEnd_ || (previous_ == "," && frames_.back().declaring)))
            pendingProperty_ = frames_.back().type;

        if (frames_.back().declaresFunctions()) declarationWord(cls, token);
        if (cls == asTC_IDENTIFIER) enumWord(token);
        if (forPending_ != 0 && forPending_ != UINT_MAX && token != "{") {
            frames_.back().forLocals += forPending_; // a body without braces: seen until its `;`
            forPending_ = 0;
        }
        if (cls == asTC_KEYWORD && !functions_.empty() && isOneOf(token, {"return", "break", "continue", "for", "while", "do"})) {
            // The library finds each of these jumps' labels by reading the function's
            // code from the jump to its end (and back, for a loop's).
            const std::uint64_t weight = isOneOf(token, {"for", "while", "do"}) ? LOOP_JUMPS : 1;
            functions_.back().jumps += weight;
            functions_.back().jumpsAt += weight * tally_.tokens;
        }
        if (cls == asTC_KEYWORD && token == "for") forPending_ = UINT_MAX;
        if (token == "function") lambdaPending_ = true; // a word of its own only before a lambda
        if (cls == asTC_KEYWORD && token == "switch") switchPending_ = true;
        if (caseFrame_ != SIZE_MAX) caseWord(cls, token);
        if (cls == asTC_KEYWORD && (token == "case" || token == "default") && frames_.back().switchBody) {
            // The switch's start jumps to each case: the library reads the code between.
            Frame& body = frames_.back();
            tally_.jumpCost = saturatingAdd(tally_.jumpCost, tally_.tokens - body.switchAt);
            if (tally_.jumpCost > MAX_JUMP_COST) exceed(Excess::jumps);
            if (token == "case") {
                caseFrame_ = frames_.size() - 1;
                caseWords_ = 0;
                caseNegative_ = false;
                caseKnown_ = false;
            }
        }

        if (token == "{") {
            open(kindOfBrace());
        } else if (token == "(" || token == "[") {
            Frame& top = frames_.back();
            if (top.afterOperand && (token == "[" || previous_ == ")" || previous_ == "]")) ++top.chain;
            else if (!top.afterOperand) top.chain = 0;
            if (top.chain > MAX_CHAIN) exceed(Excess::chain);
            const bool parameters = token == "(" && top.declaresFunctions() && previousClass_ == asTC_IDENTIFIER && !top.assigned;
            if (parameters) top.declared = previous_;
            // Each call builds the callee's default arguments; those within a default
            // argument are counted in what it builds.
            if (token == "(" && !parameters && defaultFrame_ == SIZE_MAX)
                if (const std::string_view callee = calleeName(); !callee.empty()) ++tally_.calls[std::string(callee)];
            const bool forHeader = token == "(" && forPending_ == UINT_MAX;
            forPending_ = 0;
            open(Kind::paren);
            frames_.back().forHeader = forHeader;
            if (parameters) {
                parameterWords_.clear();
                parameterHandle_ = false;
                frames_.back().parameters = true;
                frames_.back().declared = previous_;
                // Every overload is kept, so that a call is followed to the one it selects.
                std::vector<Defaults>& declared = tally_.defaults[{frames_.back().scope, previous_}];
                // An accessor makes a property whose value has the type it returns.
                if (previous_.size() > 4 && previous_.compare(0, 4, "get_") == 0) hidesType(previous_.substr(4));
                declared.emplace_back();
                signature_ = &declared.back();
                signature_->row = row_;
                signature_->section = section_;
                parameterType_.clear();
                parameterSeen_ = false;
            }
        } else if (token == "}" || token == ")" || token == "]") {
            close(token);
        } else if (token == ";") {
            if (!functions_.empty() && !frames_.back().forHeader) {
                functions_.back().visible -= std::min(functions_.back().visible, frames_.back().forLocals);
                frames_.back().forLocals = 0;
            }
            frames_[frames_.back().statementAt].statementTokens = 0;
            frames_.back().declaring = false;
            if (frames_.back().declaresFunctions()) {
                // A function without a body (an import, an interface's method) is
                // declared and looked up like one with a body; a funcdef is a type.
                Frame& top = frames_.back();
                if (!top.declared.empty() && !typeStatement_) countFunction(top.scope, top.declared);
                if (importStatement_ && ++tally_.imports > MAX_IMPORTS) exceed(Excess::imports);
                top.declared.clear();
                top.assigned = false;
            }
            typeStatement_ = false;
            importStatement_ = false;
            mixinPending_ = false;
            pending_ = Pending::none;
            resetChain();
        } else if (token == "," && frames_.back().parameters) {
            finishParameter(false);
            parameterWords_.clear();
            parameterHandle_ = false;
            if (defaultFrame_ == frames_.size() - 1) defaultFrame_ = SIZE_MAX; // the next parameter
            resetChain();
        } else if (token == "=" && frames_.back().parameters && defaultFrame_ == SIZE_MAX &&
                   !frames_.back().declared.empty() && signature_) {
            defaultFrame_ = frames_.size() - 1;
            finishParameter(true);
            defaults_ = signature_;
            calls_.clear();
            if (defaults_->parameters.size() == defaults_->required + 1) defaults_->row = row_; // its first
            // Its value is converted to the parameter's type: by a conversion
            // method of the value, or by a constructor of the type. A handle is
            // never constructed: `Node(Node@ parent = null)` calls no `Node`.
            for (const char* op : {"opConv", "opImplConv", "opCast", "opImplCast"}) reachAny(op);
            if (!parameterHandle_)
                for (std::string& word : parameterWords_) reachAny(std::move(word));
            parameterWords_.clear();
            parameterHandle_ = false;
            reachForm_ = Reach::Form::function;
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

    // A token of the expression being read in the innermost bracket: its operators
    // are applied in order of precedence, each counted when one of its operands is
    // the result of operators or a call and the other a value read in place.
    void expressionWord(asETokenClass cls, std::string_view token) {
        Frame& frame = frames_.back();
        if (const unsigned precedence = binaryPrecedence(token); precedence && frame.operand != Operand::none) {
            applyOperators(frame, precedence);
            frame.operators[frame.waiting++] = static_cast<std::uint8_t>(precedence);
            frame.operand = Operand::none;
        } else if (isOneOf(token, {";", ",", "{", "}", ")", "]", "?", ":"}) || isAssignment(token)) {
            applyOperators(frame, 0);
            // A bracketed expression is what it holds: `(a)` is read in place too.
            if (token == ")" && frames_.size() > 1 && frames_[frames_.size() - 2].operand == Operand::bracketed)
                frames_[frames_.size() - 2].operand = frame.operand == Operand::read ? Operand::read : Operand::result;
            frame.waiting = 0;
            frame.operand = Operand::none;
            frame.readOperations = 0;
        } else if (token == "(") {
            frame.operand = frame.operand == Operand::none ? Operand::bracketed : Operand::result; // or a call's
        } else if (token == "[") {
            frame.operand = frame.operand == Operand::none ? Operand::result : Operand::read; // an element
        } else if (cls == asTC_IDENTIFIER || token == "this") {
            frame.operand = Operand::read; // a variable, or a member (after `.`)
        } else if (cls == asTC_VALUE || isOneOf(token, {"true", "false", "null"})) {
            frame.operand = Operand::value;
        }
    }

    // Applies the operators waiting in `frame` that bind at least as tightly as one
    // of `precedence`. A chain of `**`, which groups from the right, is taken from
    // the left: it holds as many operators on a result and a value read.
    void applyOperators(Frame& frame, unsigned precedence) {
        frame.operands[frame.waiting] = frame.operand == Operand::none ? Operand::value : frame.operand;
        while (frame.waiting > 0 && frame.operators[frame.waiting - 1] >= precedence) {
            --frame.waiting;
            const Operand left = frame.operands[frame.waiting], right = frame.operands[frame.waiting + 1];
            if (((left == Operand::result && right == Operand::read) || (left == Operand::read && right == Operand::result)) &&
                ++frame.readOperations > FREE_READ_OPERATIONS) {
                tally_.readCost += readOperationsCost(frame.readOperations) - readOperationsCost(frame.readOperations - 1);
                if (tally_.readCost > MAX_READ_OPERATIONS_COST) exceed(Excess::readOperations);
            }
            frame.operands[frame.waiting] = Operand::result;
        }
        frame.operand = frame.operands[frame.waiting];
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
            pendingKeyword_.assign(token);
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
            pendingName_.assign(token);
        } else if (inBases_ && cls == asTC_IDENTIFIER) {
            base_.assign(token.data(), std::min<std::size_t>(token.size(), 256)); // `ns::B` is B
        } else if (inBases_ && token == ",") {
            takeBase();
        }
    }

    // An enum's value, where it is declared; any other name may refer to one: the
    // library looks each reference up among the values one by one.
    void enumWord(std::string_view token) {
        if (frames_.back().enumBody && (previous_ == "{" || previous_ == ",")) {
            ++tally_.enumValues;
            tally_.enumNames.emplace(token);
            hidesType(token);
            startInitialiser(tally_.enumValueList, token, {});
        } else {
            const auto used = tally_.used.find(token);
            if (used != tally_.used.end()) ++used->second;
            else tally_.used.emplace(std::string(token), 1);
        }
    }

    // A global variable or an enum value declared here (`next` is the token after
    // a variable's name): what its initialiser, if it has one, holds and uses is
    // read until its `,` or `;`.
    void startInitialiser(std::vector<Initialised>& list, std::string_view name, std::string_view next) {
        list.push_back({nameOf(name), row_, section_, 0, {}});
        initialisedList_ = &list;
        initialised_ = isOneOf(next, {";", ","}) ? SIZE_MAX : list.size() - 1;
        initialiserFrame_ = frames_.size() - 1;
        initialising_ = next == "=";
    }

    unsigned nameOf(std::string_view name) {
        const auto [known, added] = tally_.names.try_emplace(std::string(name), static_cast<unsigned>(tally_.names.size()));
        return known->second;
    }

    void initialiserWord(asETokenClass cls, std::string_view token) {
        const bool own = frames_.size() - 1 == initialiserFrame_;
        if (own && isOneOf(token, {";", ",", "}"})) {
            initialised_ = SIZE_MAX;
        } else if (own && token == "=" && !initialising_) {
            initialising_ = true;
        } else if (initialising_) {
            Initialised& value = (*initialisedList_)[initialised_];
            ++value.tokens;
            if (cls == asTC_IDENTIFIER && previous_ != ".") value.uses.push_back(nameOf(token));
        }
    }

    void takeBase() {
        if (!base_.empty()) bases_.push_back(std::move(base_));
        base_.clear();
    }

    void countType() {
        if (++tally_.classes > MAX_CLASSES) exceed(Excess::classes);
    }

    void countFunction(unsigned scope, const std::string& name) {
        if (++tally_.functions > MAX_FUNCTIONS) exceed(Excess::functions);
        unsigned& count = tally_.overloads[{scope, name}];
        if (++count > MAX_OVERLOADS) exceed(Excess::overloads, name);
    }

    // A token of a default argument: the library builds it again at every call of
    // the function, and the default arguments of what it calls with it.
    // Besides the calls it names, a default argument may reach functions the
    // compiler calls for it unseen: an index calls `opIndex` (or its accessors), an
    // operator its overloads, a member a property's accessors, and its value may be
    // converted to the parameter's type; each is taken as called, whatever the
    // value's type.
    void defaultWord(asETokenClass cls, std::string_view token) {
        callArgumentWord(cls, token);
        if (previousClass_ == asTC_IDENTIFIER && token != "(" && token != "::") {
            // A name not called may be a virtual property.
            reachAny("get_" + previous_);
            reachAny("set_" + previous_);
        }
        // What a called name stands on: `via::name(`, `via.name(`, or nothing.
        if (token == "::" || token == ".") {
            reachForm_ = token == "::" ? Reach::Form::qualified : Reach::Form::member;
            reachVia_.clear();
            if (previousClass_ == asTC_IDENTIFIER && previous_ != "this") reachVia_ = previous_;
        } else if (cls == asTC_IDENTIFIER && previous_ != "::" && previous_ != ".") {
            reachForm_ = Reach::Form::function;
            reachVia_.clear();
        }
        if (defaultFrame_ == frames_.size() - 1 && (token == "," || token == ")")) return; // its end
        ++defaults_->tokens;
        if (token == "(") {
            if (previousClass_ == asTC_IDENTIFIER) {
                const bool host = reachForm_ == Reach::Form::function && registered_.count(previous_);
                defaults_->reaches.push_back({host ? Reach::Form::any : reachForm_, previous_, reachVia_, false, {}});
                calls_.push_back({frames_.size(), defaults_->reaches.size() - 1, 0, {}, false}); // the bracket it opens
            } else if (previous_ == ")" || previous_ == "]") {
                defaults_->reaches.push_back({Reach::Form::value, "opCall", {}, false, {}});
            }
        } else if (token == "[" && frames_.back().afterOperand) {
            for (const char* op : {"opIndex", "get_opIndex", "set_opIndex"}) reachAny(op);
        }
        for (const char* op : operatorMethods(token)) reachAny(op);
    }

    // A name that may stand for a value of another type than the variables of
    // that name are declared with (an enum value, a property's accessor): the
    // type of no variable of the name is taken as its.
    void hidesType(std::string_view name) { tally_.variables[std::string(name)].insert("auto"); }

    void reachAny(std::string name) { defaults_->reaches.push_back({Reach::Form::any, std::move(name), {}, false, {}}); }

    // A token directly within the brackets of a call in a default argument: its
    // arguments are counted, and each one's type kept where a literal (signed or
    // not) or a lone variable shows it.
    void callArgumentWord(asETokenClass cls, std::string_view token) {
        while (!calls_.empty() && calls_.back().frame >= frames_.size()) calls_.pop_back(); // left unclosed
        if (calls_.empty() || calls_.back().frame != frames_.size() - 1) return;
        OpenCall& call = calls_.back();
        if (token == "," || token == ")") {
            Reach& reach = defaults_->reaches[call.reach];
            if (call.tokens > 0 || token == ",") reach.arguments.push_back(call.type == "+" ? std::string() : call.type);
            call.tokens = 0;
            call.type.clear();
            if (token == ")") {
                reach.counted = !call.named;
                calls_.pop_back();
            }
            return;
        }
        // A named argument (`f(b: 1)`) may leave parameters before it to their
        // default arguments: such a call is taken as giving none it may leave.
        // (a `:` after more than the name is a condition's, `c ? a : b`).
        if (token == ":" && call.tokens == 1 && previousClass_ == asTC_IDENTIFIER) call.named = true;
        if (++call.tokens == 1) call.type = token == "-" || token == "+" ? "+" : argumentType(cls, token);
        else if (call.tokens == 2 && call.type == "+" && cls == asTC_VALUE) call.type = argumentType(cls, token);
        else call.type.clear();
    }

    // The type a lone token gives an argument: a literal's, `=name` for a name (a
    // variable's type is looked up when the whole build was read), else none.
    static std::string argumentType(asETokenClass cls, std::string_view token) {
        if (token == "true" || token == "false") return "bool";
        if (cls == asTC_IDENTIFIER) return "=" + std::string(token);
        if (cls != asTC_VALUE || token.empty()) return {};
        if (token.front() == '"') return "string";
        if (!std::isdigit(static_cast<unsigned char>(token.front())) && token.front() != '.') return {}; // a character
        if (token.size() > 1 && token.front() == '0' && std::isalpha(static_cast<unsigned char>(token[1])))
            return {}; // `0x…`, `0b…`: the library's type for them depends on their value
        if (token.find_first_of(".eE") != std::string_view::npos)
            return token.back() == 'f' || token.back() == 'F' ? "float" : "double";
        // An integer is an int where it fits one.
        return token.size() < 10 || (token.size() == 10 && token <= "2147483647") ? "int" : std::string();
    }

    // A token of a parameter's declaration before its default argument: the
    // first type word names its type (the last, after `::`), `@` makes it a handle,
    // a template's arguments or `[]` make it one no literal matches.
    void parameterTypeWord(asETokenClass cls, std::string_view token) {
        if (token == "," || token == ")") return;
        parameterSeen_ = true;
        if (parameterType_ == "?") return;
        if ((cls == asTC_IDENTIFIER || isTypeWord(token) || token == "void") &&
            (parameterType_.empty() || previous_ == "::"))
            parameterType_.assign(token);
        else if (token == "@" && !parameterType_.empty())
            parameterType_ += '@';
        else if (token == "<" || token == "[")
            parameterType_ = "?";
    }

    // The parameter being declared ends, with or without a default argument.
    void finishParameter(bool withDefault) {
        if (!signature_ || !parameterSeen_) return; // `f()`
        parameterSeen_ = false;
        std::string type = std::move(parameterType_);
        parameterType_.clear();
        if (type == "void" && signature_->parameters.empty()) return; // `f(void)`
        if (type == "int32") type = "int";
        if (type == "uint32") type = "uint";
        signature_->parameters.push_back(std::move(type));
        signature_->tokensFrom.push_back(signature_->tokens);
        signature_->reachesFrom.push_back(signature_->reaches.size());
        if (!withDefault && signature_->required + 1 == signature_->parameters.size()) ++signature_->required;
    }

    // The methods an operator may call on a class's value.
    static std::vector<const char*> operatorMethods(std::string_view token) {
        static const std::map<std::string_view, std::vector<const char*>> methods{
            {"==", {"opEquals", "opCmp"}}, {"!=", {"opEquals", "opCmp"}}, {"<", {"opCmp"}}, {">", {"opCmp"}},
            {"<=", {"opCmp"}}, {">=", {"opCmp"}}, {"+", {"opAdd", "opAdd_r"}}, {"-", {"opSub", "opSub_r", "opNeg"}},
            {"*", {"opMul", "opMul_r"}}, {"/", {"opDiv", "opDiv_r"}}, {"%", {"opMod", "opMod_r"}},
            {"**", {"opPow", "opPow_r"}}, {"&", {"opAnd", "opAnd_r"}}, {"|", {"opOr", "opOr_r"}},
            {"^", {"opXor", "opXor_r"}}, {"<<", {"opShl", "opShl_r"}}, {">>", {"opShr", "opShr_r"}},
            {">>>", {"opUShr", "opUShr_r"}}, {"~", {"opCom"}}, {"++", {"opPreInc", "opPostInc"}},
            {"--", {"opPreDec", "opPostDec"}}, {"=", {"opAssign", "opHndlAssign"}}, {"+=", {"opAddAssign"}},
            {"-=", {"opSubAssign"}}, {"*=", {"opMulAssign"}}, {"/=", {"opDivAssign"}}, {"%=", {"opModAssign"}},
            {"**=", {"opPowAssign"}}, {"&=", {"opAndAssign"}}, {"|=", {"opOrAssign"}}, {"^=", {"opXorAssign"}},
            {"<<=", {"opShlAssign"}}, {">>=", {"opShrAssign"}}, {">>>=", {"opUShrAssign"}},
            {"!", {"opConv", "opImplConv"}}, {"&&", {"opConv", "opImplConv"}}, {"||", {"opConv", "opImplConv"}},
            {"?", {"opConv", "opImplConv"}}};
        const auto found = methods.find(token);
        return found != methods.end() ? found->second : std::vector<const char*>{};
    }

    // The function a `(` calls: the name before it, or the `opCall` of a value
    // (`a[0]()`, `f()()`; a name may be a value too, see DefaultArguments).
    std::string_view calleeName() const {
        if (previousClass_ == asTC_IDENTIFIER) return previous_;
        if (previous_ == ")" || previous_ == "]") return "opCall";
        return {};
    }

    // Whether the token ends a type, so that a name after it declares a variable
    // (`int x`, `Voice@ v`, `array<float> a`, `int[] b`).
    bool endsType(asETokenClass cls, std::string_view token) {
        if (token == "<" && previousClass_ == asTC_IDENTIFIER &&
            std::find(templates_.begin(), templates_.end(), previous_) != templates_.end()) {
            if (angle_++ == 0) {
                templateName_ = previous_;
                instances_.clear();
            }
            for (std::string& instance : instances_) instance += '<';
            instances_.push_back(previous_ + "<");
            return false;
        }
        if (angle_ > 0 && isOneOf(token, {">", ">>", ">>>"})) {
            for (std::size_t n = std::min<std::size_t>(angle_, token.size()); n-- > 0;) {
                for (std::string& instance : instances_) instance += '>';
                if (!instances_.empty()) {
                    typeText_ = std::move(instances_.back());
                    instances_.pop_back();
                    countTemplateType();
                }
            }
            angle_ -= std::min<unsigned>(angle_, static_cast<unsigned>(token.size()));
            if (angle_ == 0) typeName_ = templateName_;
            return angle_ == 0;
        }
        if (angle_ > 0) {
            if (cls == asTC_IDENTIFIER || isTypeWord(token) || isOneOf(token, {"::", "@", ",", "const", "[", "]"})) {
                for (std::string& instance : instances_) instance += token;
                return false;
            }
            angle_ = 0;
            instances_.clear();
        }
        if (cls == asTC_IDENTIFIER || (cls == asTC_KEYWORD && isTypeWord(token))) {
            typeName_.assign(token);
            if (previous_ == "::" && typeEnd_) typeText_.append("::").append(token);
            else typeText_.assign(token);
            return true;
        }
        if (token == "::") return typeEnd_;
        if (token == "@") {
            if (typeEnd_) typeText_ += '@';
            return typeEnd_;
        }
        if (token == "[") {
            arrayType_ = typeEnd_;
            return false;
        }
        if (token == "]" && arrayType_ && previous_ == "[") {
            // `T[]` is the template type array<T>.
            typeText_ += "[]";
            countTemplateType();
            return true;
        }
        return false;
    }

    void countTemplateType() {
        if (tally_.templateTypes.size() < MAX_TEMPLATE_TYPES) tally_.templateTypes.insert(typeText_);
        else if (!tally_.templateTypes.count(typeText_)) exceed(Excess::templateTypes);
    }

    // A name in a function: it declares a variable after a type, or after a `,` of
    // a statement that declared one; any name is looked up among the variables the
    // function sees at that point, one by one.
    void variableWord(std::string_view) {
        Function& function = functions_.back();
        Frame& top = frames_.back();
        const bool declares = previousClass_ != asTC_UNKNOWN && previous_ != "." &&
                              (typeEnd_ || (previous_ == "," && top.declaring));
        pendingLookup_ = true;
        pendingLookups_ = function.visible;
        pendingClass_ = function.type;
        if (!declares) return;
        top.declaring = true;
        ++function.visible;
        // Seen until the block or the body around it ends.
        for (std::size_t i = frames_.size(); i-- > function.frame;)
            if (frames_[i].kind == Kind::block || frames_[i].kind == Kind::function || frames_[i].forHeader) {
                ++frames_[i].locals;
                break;
            }
        if (++function.declared > MAX_LOCALS) exceed(Excess::locals);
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
            frame.enumBody = pendingKeyword_ == "enum";
            if (frame.enumBody) {
                enumValuesBefore_ = tally_.enumValues;
                enumRow_ = row_;
            }
            const auto [scope, added] = tally_.scopes.try_emplace({outer.scope, pendingName_},
                                                                  static_cast<unsigned>(tally_.scopes.size() + 1));
            frame.scope = scope->second;
            if (added) {
                // The library names a namespace by its whole path and keeps the
                // name apart for each: nested ones hold their depth times their text.
                if (tally_.scopeLengths.empty()) tally_.scopeLengths.push_back(0); // the global scope
                const std::uint64_t length = tally_.scopeLengths[outer.scope] + 2 + pendingName_.size();
                tally_.scopeLengths.push_back(length);
                tally_.scopeNames.push_back(pendingName_);
                if (pending_ == Pending::space) {
                    tally_.namespaceText = saturatingAdd(tally_.namespaceText, length);
                    if (tally_.namespaceText > MAX_NAMESPACE_TEXT) exceed(Excess::namespaces);
                }
            }
            // A namespace opened again is the one the library already holds.
            if (added || pendingKeyword_ != "namespace") countType();
            if (pending_ == Pending::type) {
                takeBase();
                Declared type;
                type.name = pendingName_;
                type.bases = std::move(bases_);
                type.row = row_;
                type.section = section_;
                type.mixin = mixinPending_;
                type.scope = frame.scope;
                frame.type = tally_.declared.size();
                frame.functionsBefore = tally_.functions;
                frame.tokensBefore = tally_.tokens;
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
                countFunction(outer.scope, outer.declared);
            else if (++tally_.functions > MAX_FUNCTIONS)
                exceed(Excess::functions);
            const bool lambdaFunction = lambdaPending_;
            lambdaPending_ = false;
            // A function (a lambda too) looks names up among its own variables.
            // A method's (or its accessor's) names are looked up among its class's
            // properties as well.
            std::size_t type = outer.type;
            if (outer.kind == Kind::property && frames_.size() >= 2) type = frames_[frames_.size() - 2].type;
            functions_.push_back(Function{frames_.size(), 0, 0, lambdaFunction ? SIZE_MAX : type});
        }
        if (kind == Kind::block) frame.locals = forPending_;
        forPending_ = 0;
        frame.switchBody = kind == Kind::block && switchPending_;
        if (frame.switchBody) {
            frame.switchRow = row_;
            frame.switchAt = tally_.tokens;
        }
        if (kind == Kind::block) switchPending_ = false;
        if (outer.declaresFunctions() && kind != Kind::paren) outer.declared.clear();
        frames_.push_back(std::move(frame));
    }

    void close(std::string_view token) {
        if (frames_.size() == 1) return;
        const Frame& closing = frames_.back();
        const Kind kind = closing.kind;
        if (defaultFrame_ == frames_.size() - 1) defaultFrame_ = SIZE_MAX;
        if (closing.parameters) {
            finishParameter(false);
            signature_ = nullptr;
        }
        if (closing.forHeader) {
            forPending_ = closing.locals; // seen by the loop's body
        } else if (!functions_.empty()) {
            Function& function = functions_.back();
            function.visible -= std::min(function.visible, closing.locals + closing.forLocals);
            if (function.frame == frames_.size() - 1) {
                const std::uint64_t cost = function.jumps * tally_.tokens - function.jumpsAt;
                tally_.jumpCost = saturatingAdd(tally_.jumpCost, cost);
                if (tally_.jumpCost > MAX_JUMP_COST) exceed(Excess::jumps);
                functions_.pop_back();
            }
        }
        if (closing.switchBody) weighSwitch(frames_.back());
        if (closing.enumBody && tally_.enumValues - enumValuesBefore_ >= tally_.largestEnum) {
            tally_.largestEnum = tally_.enumValues - enumValuesBefore_;
            tally_.largestEnumRow = enumRow_;
            tally_.largestEnumSection = section_;
        }
        if (const std::size_t type = closing.type; type != SIZE_MAX) {
            tally_.declared[type].functions = tally_.functions - closing.functionsBefore;
            tally_.declared[type].tokens = tally_.tokens - closing.tokensBefore;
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

    // A token of a case's value, up to its `:`: a number, with a sign or not, is
    // kept as the library keeps it (in 32 bits); anything else is compared alone.
    void caseWord(asETokenClass cls, std::string_view token) {
        if (token == ":" && caseFrame_ == frames_.size() - 1) {
            Frame& body = frames_[caseFrame_];
            if (caseKnown_)
                body.caseValues.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(
                    caseNegative_ ? 0 - caseValue_ : caseValue_)));
            else
                ++body.otherCases;
            caseFrame_ = SIZE_MAX;
            return;
        }
        ++caseWords_;
        if (caseWords_ == 1 && token == "-") {
            caseNegative_ = true;
            return;
        }
        caseKnown_ = caseWords_ == (caseNegative_ ? 2u : 1u) && cls == asTC_VALUE && integerValue(token, caseValue_);
    }

    // A switch's comparisons, as the library makes them, cubed.
    void weighSwitch(Frame& body) {
        std::vector<std::int64_t>& values = body.caseValues;
        std::sort(values.begin(), values.end());
        std::uint64_t jumps = 1 + body.otherCases; // the test for the largest value, and each value not known
        std::uint64_t holes = 0; // a table's entries for values between its cases
        for (std::size_t start = 0; start < values.size();) {
            std::size_t end = start + 1;
            while (end < values.size() && values[end] <= values[end - 1] + 5) ++end;
            jumps += end - start > 2 ? (end < values.size() ? 2 : 1) : end - start;
            const auto span = static_cast<std::uint64_t>(values[end - 1] - values[start]) + 1;
            if (end - start > 2 && span > end - start) holes += span - (end - start);
            start = end;
        }
        // Each hole jumps past the switch's cases, to its default or its end: the
        // library reads the code between.
        tally_.jumpCost = saturatingAdd(tally_.jumpCost, saturatingMul(holes, tally_.tokens - body.switchAt));
        if (tally_.jumpCost > MAX_JUMP_COST) exceed(Excess::jumps);
        tally_.switchCost = saturatingAdd(tally_.switchCost, saturatingMul(saturatingMul(jumps, jumps), jumps));
        if (tally_.switchCost > MAX_SWITCH_COST && result_.excess == Excess::none) {
            exceed(Excess::switches);
            result_.row = body.switchRow;
        }
        std::vector<std::int64_t>().swap(values);
    }

    enum class Pending { none, space, type };

    // A function body being read: its variables.
    struct Function {
        std::size_t frame = 0;  // its body's frame
        unsigned visible = 0;   // variables declared in the blocks still open
        unsigned declared = 0;  // variables declared in all its blocks
        std::size_t type = SIZE_MAX; // a method's class, in Tally::declared
        std::uint64_t jumps = 0;   // its returns, breaks, continues and loops
        std::uint64_t jumpsAt = 0; // where they stand, added up (in the tally's tokens)
    };

    const asIScriptEngine& engine_;
    Tally& tally_;
    const std::vector<std::string> templates_;
    Result result_;
    std::vector<Frame> frames_;
    std::vector<Function> functions_; // the function bodies open, a lambda's within its function's
    std::size_t defaultFrame_ = SIZE_MAX; // the parameters whose default argument is being read
    Defaults* defaults_ = nullptr;        // what is known of that function's default arguments
    Defaults* signature_ = nullptr;       // the function whose parameters are being read
    std::string parameterType_;           // the type of the parameter being read, as far as read
    bool parameterSeen_ = false;          // a token of that parameter was read
    struct OpenCall {
        std::size_t frame = 0; // the bracket of the call's arguments
        std::size_t reach = 0; // in defaults_->reaches
        unsigned tokens = 0;   // of the argument being read
        std::string type;      // what they show of its type so far (`+` after a sign)
        bool named = false;    // an argument is given by its parameter's name
    };
    std::vector<OpenCall> calls_; // the calls open in the default argument being read, innermost last
    std::vector<std::string> parameterWords_; // the names of the parameter being read, before its `=`
    bool parameterHandle_ = false;            // that parameter's type is a handle
    Reach::Form reachForm_ = Reach::Form::function; // how the name being read in a default argument is reached
    std::string reachVia_;                          // and what it stands on
    std::set<std::string, std::less<>> registered_; // the host's functions and types
    std::string pendingVariable_; // the last name declares a variable of a namespace or class, unless a `(` follows
    std::string variableType_;    // the type of the variables that statement declares
    std::string typeName_;        // the name of the last type read (a template's without its arguments)
    std::string templateName_;    // the template whose arguments are being read
    std::string typeText_;        // the last type read, as written (without spaces)
    std::vector<std::string> instances_; // the template types open within one another, as written so far
    std::vector<Initialised>* initialisedList_ = nullptr;
    std::size_t initialised_ = SIZE_MAX; // the global variable or enum value whose declaration is being read there
    std::size_t initialiserFrame_ = 0;   // the frame it is declared in
    bool initialising_ = false;          // its initialiser is being read
    bool pendingLookup_ = false;  // the last name is looked up unless a name follows
    unsigned pendingLookups_ = 0; // what it costs then
    std::size_t pendingClass_ = SIZE_MAX; // and the class whose properties it is looked up among
    std::size_t pendingProperty_ = SIZE_MAX; // the class the last name declares a property of, unless a `(` follows
    bool typeEnd_ = false;   // the last token ended a type
    bool arrayType_ = false; // the open `[` follows a type
    unsigned angle_ = 0;     // open `<` of a template type
    std::string previous_;
    asETokenClass previousClass_ = asTC_UNKNOWN;
    Pending pending_ = Pending::none;
    std::string pendingName_;
    std::string pendingKeyword_; // the word that announced it
    bool lambdaPending_ = false;
    unsigned enumValuesBefore_ = 0; // the tally's enum values when the enum being read opened
    unsigned enumRow_ = 0;
    unsigned forPending_ = 0; // UINT_MAX after `for`; then the variables its header declared, until its body opens
    bool switchPending_ = false; // the next block is a switch's body
    // The case whose value is being read: its switch's body, its tokens so far,
    // and its value when it is a number.
    std::size_t caseFrame_ = SIZE_MAX;
    unsigned caseWords_ = 0;
    bool caseNegative_ = false;
    bool caseKnown_ = false;
    std::uint64_t caseValue_ = 0;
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

// What each declared class or interface adds up to with those above it, found
// by their names: `Fold` makes a type's value from its own and its bases' (a
// name declared in several namespaces takes the most); a cycle, which the
// compiler refuses, ends the walk.
template <typename Fold>
class AboveEach {
public:
    AboveEach(const std::vector<Declared>& declared, Fold fold) : declared_(declared), fold_(fold) {
        for (std::size_t i = 0; i < declared.size(); ++i) byName_.emplace(declared[i].name, i);
    }

    std::uint64_t of(const Declared& type) {
        std::vector<std::uint64_t> bases;
        bases.reserve(type.bases.size());
        for (const std::string& base : type.bases) bases.push_back(ofName(base));
        return fold_(type, bases);
    }

private:
    std::uint64_t ofName(const std::string& name) {
        if (const auto known = value_.find(name); known != value_.end()) return known->second;
        value_[name] = 0; // while it is worked out
        std::uint64_t most = 0;
        const auto [first, last] = byName_.equal_range(name);
        for (auto it = first; it != last; ++it) most = std::max(most, of(declared_[it->second]));
        value_[name] = most;
        return most;
    }

    const std::vector<Declared>& declared_;
    Fold fold_;
    std::multimap<std::string, std::size_t> byName_;
    std::map<std::string, std::uint64_t> value_;
};

// How many classes and interfaces lie above each one.
std::uint64_t depth(const Declared&, const std::vector<std::uint64_t>& bases) {
    std::uint64_t deepest = 0;
    for (const std::uint64_t base : bases) deepest = std::max(deepest, 1 + base);
    return deepest;
}

// How many methods and properties each holds, those of the classes, interfaces
// and mixins above it included (counted again along every path, so never fewer
// than the library checks), and how many properties.
std::uint64_t membersHeld(const Declared& type, const std::vector<std::uint64_t>& bases) {
    std::uint64_t members = saturatingAdd(type.functions, type.properties);
    for (const std::uint64_t base : bases) members = saturatingAdd(members, base);
    return std::min<std::uint64_t>(members, UINT32_MAX);
}

std::uint64_t propertiesHeld(const Declared& type, const std::vector<std::uint64_t>& bases) {
    std::uint64_t properties = type.properties;
    for (const std::uint64_t base : bases) properties = saturatingAdd(properties, base);
    return std::min<std::uint64_t>(properties, UINT32_MAX);
}

// What a call of each function builds of default arguments: the tokens of those
// of the parameters it gives no argument for and, for every call within them,
// what that call builds in turn (two calls of one function twice: the compiler
// builds a default argument again at each call, so nested ones multiply). Each
// sum is kept once worked out, for a function and the first parameter left to
// its default, so the work stays linear however the calls fan out. A function
// whose default arguments reach themselves again (a call that gives all its
// arguments builds none), or whose chain of default arguments calling others goes
// deeper than MAX_DEFAULT_DEPTH along any path, is named; worked out without
// recursion, since a chain may be as long as the text.
// A name is followed to what the compiler may resolve it to (the scope, namespace
// or type it stands on, then among the overloads the one the arguments' count and
// shown types select); where that cannot be told from the text, to every function
// it may stand for: a call builds the costliest of them, and any of them that
// reaches the calling function again is refused, since the compiler would recurse
// without end if it chose it.
class DefaultArguments {
public:
    using Function = Defaults;

    explicit DefaultArguments(const Tally& tally) : tally_(tally) {
        for (const auto& entry : tally.defaults)
            for (const Function& function : entry.second) {
                byName_.emplace(entry.first.second, &function);
                byScope_.emplace(std::make_pair(tally.scopeNames.at(entry.first.first), entry.first.second), &function);
                keys_.emplace(&function, &entry.first);
            }
        for (const Declared& type : tally.declared) classes_.emplace(type.name, &type);
        for (const auto& [key, count] : tally.overloads) functions_.insert(key.second);
        scopeNames_.insert(tally.scopeNames.begin(), tally.scopeNames.end());
    }

    // The tokens a call of `name` (outside default arguments) builds: those of the
    // costliest function it may stand for, which is named; none past a refusal.
    std::uint64_t of(const std::string& name, const Function*& largest) {
        std::uint64_t most = 0;
        largest = nullptr;
        for (const Function* function : resolve({Reach::Form::function, name, {}, false, {}})) {
            const std::uint64_t built = of(*function);
            if (function->hasDefaults() && (!largest || built > most)) {
                largest = function;
                most = built;
            }
        }
        return most;
    }

    // The tokens a call of `start` that leaves all its default arguments builds.
    std::uint64_t of(const Function& start) {
        if (refused_ != Excess::none || !start.hasDefaults()) return 0;
        const Key first{&start, start.required};
        if (const auto known = built_.find(first); known != built_.end()) return known->second.tokens;
        struct Step {
            Key function;
            Calls calls;
            std::size_t call = 0, candidate = 0;             // the one to look at next
            std::uint64_t tokens = 0;
            std::uint64_t callMost = 0; // the costliest function of the call being looked at
            Built below;                // the deepest chain below it
        };
        std::vector<Step> path;
        std::set<Key> open;
        const auto enter = [&](const Key& function) {
            open.insert(function);
            const Function& f = *function.first;
            path.push_back({function, calls(function), 0, 0, f.tokens - f.tokensFrom[function.second], 0, {}});
        };
        // Folds what a call of `callee` builds into the function at `at` on the path.
        const auto take = [&](std::size_t at, const Key& callee, const Built& built) {
            Step& step = path[at];
            if (at + 1 + built.levels > MAX_DEFAULT_DEPTH) {
                // The function past the bound along that chain.
                Key past = callee;
                for (std::size_t level = at + 2; level <= MAX_DEFAULT_DEPTH; ++level) past = built_.at(past).deepest;
                refuse(Excess::defaultDepth, past.first);
                return;
            }
            step.callMost = std::max(step.callMost, built.tokens);
            if (built.levels > step.below.levels) step.below = {0, built.levels, callee};
            if (++step.candidate == step.calls[step.call].first->size()) {
                step.tokens = saturatingAdd(step.tokens, saturatingMul(step.calls[step.call].second, step.callMost));
                step.callMost = 0;
                step.candidate = 0;
                ++step.call;
            }
        };
        enter(first);
        while (!path.empty() && refused_ == Excess::none) {
            Step& step = path.back();
            if (step.call == step.calls.size()) {
                const Built built{step.tokens, step.below.levels + 1, step.below.deepest};
                const Key finished = step.function;
                built_[finished] = built;
                open.erase(finished);
                path.pop_back();
                if (!path.empty()) take(path.size() - 1, finished, built);
                continue;
            }
            const Key callee = (*step.calls[step.call].first)[step.candidate];
            if (const auto known = built_.find(callee); known != built_.end()) {
                take(path.size() - 1, callee, known->second);
            } else if (open.count(callee)) {
                refuse(Excess::defaultCycle, callee.first);
            } else if (path.size() >= MAX_DEFAULT_DEPTH) {
                refuse(Excess::defaultDepth, callee.first);
            } else {
                enter(callee);
            }
        }
        return refused_ == Excess::none ? built_.at(first).tokens : 0;
    }

    Excess refused() const { return refused_; }
    const std::string& named() const { return nameOf(at_); }
    const std::string& nameOf(const Function* function) const { return keys_.at(function)->second; }
    const Defaults& at() const { return *at_; }

private:
    // A function, and the first of its parameters a call leaves to its default.
    using Key = std::pair<const Function*, std::size_t>;

    struct Built {
        std::uint64_t tokens = 0;
        std::uint64_t levels = 0; // functions with default arguments along its deepest chain, itself included
        Key deepest{};            // the callee that chain goes on through
    };

    void refuse(Excess excess, const Function* at) {
        refused_ = excess;
        at_ = at;
    }

    // Each call the default arguments of a function's parameters from the given
    // one on make (each apart, as the compiler builds each), as the functions it
    // may stand for that it leaves default arguments to, with the first of those.
    // Calls that may stand for the same are looked at once, with their count, in
    // the order the text first makes them.
    using Calls = std::vector<std::pair<const std::vector<Key>*, std::uint64_t>>;
    Calls calls(const Key& function) {
        Calls out;
        std::map<const std::vector<Key>*, std::size_t> at;
        const std::vector<Reach>& reaches = function.first->reaches;
        for (std::size_t r = function.first->reachesFrom[function.second]; r < reaches.size(); ++r) {
            const std::vector<Key>& callees = calleesOf(reaches[r]);
            if (callees.empty()) continue;
            const auto [known, added] = at.try_emplace(&callees, out.size());
            if (added) out.emplace_back(&callees, 0);
            ++out[known->second].second;
        }
        return out;
    }

    // The functions a call may stand for that it leaves default arguments to, with
    // the first of those; worked out once for all calls the text shows alike (a
    // name may stand for thousands of functions, and be called as often).
    const std::vector<Key>& calleesOf(const Reach& reach) {
        std::string key{static_cast<char>(reach.form), reach.counted ? '1' : '0'};
        key += reach.name;
        key += '\0';
        // What it stands on counts only where it narrows what the name stands for
        // (`::name(` stands on the global scope, whose name is empty).
        if (reach.form == Reach::Form::qualified) key += scopeNames_.count(reach.via) ? "=" + reach.via : "?";
        if (reach.form == Reach::Form::member && !reach.via.empty()) {
            const auto types = tally_.variables.find(reach.via);
            if (types != tally_.variables.end() && !types->second.count("auto")) key += "=" + reach.via;
        }
        if (reach.counted)
            for (const std::string& argument : reach.arguments) {
                key += '\0';
                key += argumentType(argument);
            }
        const auto [known, added] = callees_.try_emplace(std::move(key));
        if (!added) return known->second;
        std::vector<Key>& callees = known->second;
        std::set<Key> seen;
        for (const Function* f : select(reach, resolve(reach))) {
            // A call the text shows gives its arguments; one the compiler makes
            // unseen is taken as giving none it may leave.
            const std::size_t given = reach.counted ? std::max<std::size_t>(reach.arguments.size(), f->required) : f->required;
            if (given < f->parameters.size() && seen.emplace(f, given).second) callees.emplace_back(f, given);
        }
        return callees;
    }

    // Of the functions a call's name may stand for, those its arguments fit: as
    // many as their parameters take, less those with default arguments; of these,
    // where all lie in one scope, the one whose parameters are the arguments'
    // types exactly where the text shows every argument's type (the compiler
    // prefers it to any conversion).
    std::vector<const Function*> select(const Reach& reach, std::vector<const Function*> found) const {
        if (!reach.counted) return found;
        const std::size_t count = reach.arguments.size();
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&](const Function* f) { return f->parameters.size() < count || f->required > count; }),
                    found.end());
        if (found.size() < 2) return found;
        // The compiler looks among the functions of the first scope that has the
        // name, which the text does not show where several have it.
        for (const Function* f : found)
            if (scopeOf(f) != scopeOf(found.front())) return found;
        std::vector<std::string> types;
        for (const std::string& argument : reach.arguments) {
            types.push_back(argumentType(argument));
            if (types.back().empty()) return found;
        }
        std::vector<const Function*> exact;
        for (const Function* f : found)
            if (std::equal(types.begin(), types.end(), f->parameters.begin())) exact.push_back(f);
        return exact.size() == 1 ? exact : found;
    }

    // An argument's type: a literal's, or the one type a variable of that name is
    // declared with.
    std::string argumentType(const std::string& argument) const {
        if (argument.empty() || argument.front() != '=') return argument;
        const auto types = tally_.variables.find(std::string_view(argument).substr(1));
        if (types == tally_.variables.end() || types->second.size() != 1 || types->second.count("auto")) return {};
        return *types->second.begin();
    }

    std::vector<const Function*> resolve(const Reach& reach) const {
        std::vector<const Function*> out;
        const auto named = [&](const std::string& name) {
            const auto [first, last] = byName_.equal_range(name);
            for (auto it = first; it != last; ++it) out.push_back(it->second);
        };
        switch (reach.form) {
        case Reach::Form::any:
            named(reach.name);
            break;
        case Reach::Form::function:
            // A function's name, a type's (its constructors), or a value's (its opCall).
            named(reach.name);
            if (!functions_.count(reach.name) && !classes_.count(reach.name)) opCalls(reach.name, out);
            break;
        case Reach::Form::qualified: {
            // The functions of the name in a scope named `via`, or constructors.
            for (const std::string* scope : {&reach.via, &reach.name}) {
                if (scope == &reach.name && reach.name == reach.via) break;
                const auto [first, last] = byScope_.equal_range(std::make_pair(*scope, reach.name));
                for (auto it = first; it != last; ++it) out.push_back(it->second);
            }
            if (!functions_.count(reach.name) && tally_.variables.count(reach.name)) opCalls(reach.name, out);
            break;
        }
        case Reach::Form::member: {
            const auto types = tally_.variables.find(reach.via);
            if (reach.via.empty() || types == tally_.variables.end() || types->second.count("auto")) {
                named(reach.name);
                break;
            }
            for (const std::string& type : types->second) methods(type, reach.name, out);
            // A property whose value is called.
            if (tally_.variables.count(reach.name)) opCalls(reach.name, out);
            break;
        }
        case Reach::Form::value:
            named("opCall");
            break;
        }
        return out;
    }

    unsigned scopeOf(const Function* function) const { return keys_.at(function)->first; }

    // The `opCall`s of the values a name holds: of every value where its type is
    // not known.
    void opCalls(const std::string& name, std::vector<const Function*>& out) const {
        const auto types = tally_.variables.find(name);
        if (types == tally_.variables.end() || types->second.count("auto")) {
            const auto [first, last] = byName_.equal_range("opCall");
            for (auto it = first; it != last; ++it) out.push_back(it->second);
            return;
        }
        for (const std::string& type : types->second) methods(type, "opCall", out);
    }

    // The methods `name` of the classes and interfaces called `type` and those
    // above them (their bases and mixins); none for the host's types.
    void methods(const std::string& type, const std::string& name, std::vector<const Function*>& out) const {
        std::set<const Declared*> seen;
        std::vector<const std::string*> todo{&type};
        while (!todo.empty()) {
            const std::string& next = *todo.back();
            todo.pop_back();
            const auto [first, last] = classes_.equal_range(next);
            for (auto it = first; it != last; ++it) {
                if (!seen.insert(it->second).second) continue;
                if (const auto found = tally_.defaults.find(std::make_pair(it->second->scope, name));
                    found != tally_.defaults.end())
                    for (const Function& function : found->second) out.push_back(&function);
                for (const std::string& base : it->second->bases) todo.push_back(&base);
            }
        }
    }

    const Tally& tally_;
    std::multimap<std::string, const Function*, std::less<>> byName_;
    std::multimap<std::pair<std::string, std::string>, const Function*> byScope_; // by their scope's own name and theirs
    std::set<std::string, std::less<>> scopeNames_;
    std::map<std::string, std::vector<Key>> callees_; // by what a call shows (calleesOf)
    std::map<const Function*, const std::pair<unsigned, std::string>*> keys_; // each function's scope and name
    std::multimap<std::string, const Declared*, std::less<>> classes_;
    std::set<std::string, std::less<>> functions_; // the names of the script's functions
    std::map<Key, Built> built_;
    Excess refused_ = Excess::none;
    const Function* at_ = nullptr;
};

// The library compiles enum values, then global variables, in passes over all of
// them: an initialiser whose names were not all compiled before it fails and is
// compiled again in the next pass. So each waits one pass for every link of the
// longest chain of names it uses that are declared after their users. Returns the
// one that waits longest when the attempts together cost more than their bound.
const Initialised* initialiserRetries(const Tally& tally) {
    std::vector<const Initialised*> order;
    order.reserve(tally.enumValueList.size() + tally.globals.size());
    for (const Initialised& value : tally.enumValueList) order.push_back(&value);
    for (const Initialised& value : tally.globals) order.push_back(&value);
    std::vector<std::vector<std::size_t>> declared(tally.names.size());
    for (std::size_t i = 0; i < order.size(); ++i) declared[order[i]->name].push_back(i);
    std::vector<std::vector<unsigned>> uses(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        uses[i] = order[i]->uses;
        std::sort(uses[i].begin(), uses[i].end());
        uses[i].erase(std::unique(uses[i].begin(), uses[i].end()), uses[i].end());
    }
    // The passes each waits for, worked out without recursion (a chain may be as
    // long as the text); a cycle, which the library refuses, ends the walk.
    enum State : unsigned char { unseen, open, done };
    std::vector<State> state(order.size(), unseen);
    std::vector<std::uint64_t> waits(order.size(), 0);
    struct Step {
        std::size_t at;
        std::size_t use = 0, candidate = 0;
        std::uint64_t most = 0;
    };
    std::vector<Step> path;
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (state[start] != unseen) continue;
        state[start] = open;
        path.push_back({start});
        while (!path.empty()) {
            Step& step = path.back();
            if (step.use == uses[step.at].size()) {
                waits[step.at] = step.most;
                state[step.at] = done;
                const std::size_t finished = step.at;
                path.pop_back();
                if (!path.empty())
                    path.back().most = std::max(path.back().most, waits[finished] + (finished > path.back().at));
                continue;
            }
            const std::vector<std::size_t>& candidates = declared[uses[step.at][step.use]];
            if (step.candidate == candidates.size()) {
                ++step.use;
                step.candidate = 0;
                continue;
            }
            const std::size_t used = candidates[step.candidate++];
            if (used == step.at) continue;
            if (state[used] == unseen) {
                state[used] = open;
                path.push_back({used});
            } else {
                step.most = std::max(step.most, (state[used] == done ? waits[used] : 0) + (used > step.at));
            }
        }
    }
    std::uint64_t cost = 0;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // An attempt compiles the initialiser and looks each name up among the
        // enum values.
        const std::uint64_t attempt =
            RETRY_TOKENS + order[i]->tokens + saturatingMul(uses[i].size(), tally.enumValues) / ENUM_VALUES_PER_TOKEN;
        cost = saturatingAdd(cost, saturatingMul(waits[i], attempt));
        if (waits[i] > waits[longest]) longest = i;
    }
    // The line names the head of the longest chain.
    return cost > MAX_INITIALISER_RETRIES ? order[longest] : nullptr;
}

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
    AboveEach depths(tally.declared, depth);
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
    // Each method and property is checked against all those its class holds, and
    // each name in a method is looked up among its class's properties (and those
    // of the mixins it names, whose methods it gets).
    AboveEach members(tally.declared, membersHeld);
    AboveEach properties(tally.declared, propertiesHeld);
    std::uint64_t membersCost = 0;
    for (const Declared& type : tally.declared) {
        if (type.mixin) continue;
        const std::uint64_t held = members.of(type);
        membersCost = saturatingAdd(membersCost, saturatingMul(held, held));
        if (membersCost > MAX_METHODS_COST) return exceed(Excess::methods, type);
        std::uint64_t names = type.names;
        for (const std::string& base : type.bases)
            if (const auto mixin = mixins.find(base); mixin != mixins.end()) names = saturatingAdd(names, mixin->second->names);
        tally.lookups = saturatingAdd(tally.lookups, saturatingMul(names, properties.of(type)));
        if (tally.lookups > MAX_LOOKUPS) return exceed(Excess::lookups, type);
    }
    // Each reference to an enum value is looked up among the values.
    std::uint64_t references = 0;
    for (const std::string& name : tally.enumNames)
        if (const auto used = tally.used.find(name); used != tally.used.end()) references += used->second;
    if (saturatingMul(references, tally.enumValues) > MAX_ENUM_COST) {
        result.excess = Excess::enums;
        result.row = tally.largestEnumRow;
        result.section = tally.largestEnumSection;
        return result;
    }
    if (const Initialised* at = initialiserRetries(tally)) {
        result.excess = Excess::initialisers;
        result.row = at->row;
        result.section = at->section;
        return result;
    }
    // Every call builds its function's default arguments again.
    DefaultArguments defaults(tally);
    std::uint64_t built = 0;
    const DefaultArguments::Function* most = nullptr;
    std::uint64_t mostBuilt = 0;
    const auto refused = [&] {
        if (defaults.refused() == Excess::none) return false;
        result.excess = defaults.refused();
        result.name = defaults.named();
        result.row = defaults.at().row;
        result.section = defaults.at().section;
        return true;
    };
    // A function may be called unseen (a constructor by a declaration, an
    // operator method by its operator): every one with default arguments is
    // walked, so that none that reaches itself again is built.
    for (const auto& entry : tally.defaults)
        for (const Defaults& function : entry.second) {
            defaults.of(function);
            if (refused()) return result;
        }
    for (const auto& [name, calls] : tally.calls) {
        const DefaultArguments::Function* largest = nullptr;
        const std::uint64_t tokens = saturatingMul(calls, defaults.of(name, largest));
        if (refused()) return result;
        built = saturatingAdd(built, tokens);
        if (largest && tokens > mostBuilt) {
            mostBuilt = tokens;
            most = largest;
        }
    }
    if (built > MAX_DEFAULT_TOKENS && most) {
        result.excess = Excess::defaultTokens;
        result.name = defaults.nameOf(most);
        result.row = most->row;
        result.section = most->section;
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
    case Excess::readOperations:
        return "The script's expressions adding up (or otherwise chaining operators on) more than " +
               std::to_string(FREE_READ_OPERATIONS) +
               " variables, elements or members cost more together here than 32 sums of 256 variables (such an "
               "expression's cost grows with the cube of their count); it was not built.";
    case Excess::namespaces:
        return "The script's namespaces, each named with those around it, hold more than " +
               std::to_string(MAX_NAMESPACE_TEXT >> 20) + " MB of names together here; it was not built.";
    case Excess::locals:
        return "The script's function declares more than " + std::to_string(MAX_LOCALS) +
               " variables here; it was not built.";
    case Excess::lookups:
        return "The script's functions look names up among more variables and class properties than the compiler "
               "can build in time here (each name counts once for each variable it can see, all functions together: "
               "about 5,800 variables in one block reach it); it was not built.";
    case Excess::enums:
        return "The script's references to enum values, each counted once for every value of its enums, are more "
               "than the compiler can build in time here (8,192 references to an enum of 4,096 values reach it); "
               "it was not built.";
    case Excess::jumps:
        return "The script's returns, breaks, continues and loops lie further from their functions' ends, and its "
               "cases from their switches' starts, together than the compiler can build in time here (about 5,400 "
               "returns in one function, or a switch of 4,700 cases that each return, reach it); it was not built.";
    case Excess::methods:
        return "The script's class or interface '" + shortName(result.name) +
               "' and those before it hold more methods and properties, inherited ones included, than the compiler "
               "can build in time here (about 5,800 in one class reach it); it was not built.";
    case Excess::defaultCycle:
        return "The default argument of '" + shortName(result.name) +
               "' here calls that function again, itself or through others' default arguments; it was not built.";
    case Excess::defaultDepth:
        return "The default arguments here call functions whose default arguments call others, more than " +
               std::to_string(MAX_DEFAULT_DEPTH) + " deep; it was not built.";
    case Excess::defaultTokens:
        return "The script's calls build more than " + std::to_string(MAX_DEFAULT_TOKENS) +
               " tokens of default arguments together, most of them those of '" + shortName(result.name) +
               "' here; it was not built.";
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
    case Excess::switches:
        return "The script's switches compare their values with more cases one by one than the compiler can build "
               "in time here (a switch of about 800 values more than 5 apart reaches it; runs of values closer "
               "together cost little); it was not built.";
    case Excess::initialisers:
        return "The script's global variables and enum values are initialised from ones declared after them, in "
               "chains longer than the compiler can build in time here (the library compiles them again for each "
               "link); it was not built.";
    case Excess::templateTypes:
        return "The script names more than " + std::to_string(MAX_TEMPLATE_TYPES) +
               " distinct template types (such as array<T> and T[] of different element types) here; it was not built.";
    case Excess::none:
        break;
    }
    return {};
}

} // namespace scriptcost
