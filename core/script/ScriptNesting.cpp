#include "core/script/ScriptNesting.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace AngelScript;

namespace scriptnesting {
namespace {

bool isOneOf(std::string_view token, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), token) != words.end();
}

bool isAssignment(std::string_view t) {
    return isOneOf(t, {"=", "+=", "-=", "*=", "/=", "%=", "**=", "&=", "|=", "^=", "<<=", ">>=", ">>>="});
}

// Statements whose body is a statement of its own.
bool opensStatement(std::string_view t) { return isOneOf(t, {"if", "for", "while", "do", "switch"}); }

// Words that may stand inside a template type's angle brackets.
bool isTypeWord(std::string_view t) {
    return isOneOf(t, {"const", "void", "bool", "int", "int8", "int16", "int32", "int64", "uint", "uint8", "uint16",
                       "uint32", "uint64", "float", "double", "auto"});
}

// Tokens that leave an open template type open.
bool keepsTemplateOpen(asETokenClass cls, std::string_view t) {
    return cls == asTC_IDENTIFIER || isTypeWord(t) || isOneOf(t, {"::", "@", ",", "[", "]", "&"});
}

// One bracket level: what it opened with, and the nesting its own statements and
// expressions add.
struct Frame {
    char open = 0;          // 0 for the text's top level
    unsigned statements = 0; // statement keywords whose statement has not ended
    unsigned chain = 0;      // `?` and assignments of the expression that has not ended
    unsigned elseIfs = 0;    // arms of the `else if` chain that has not ended
};

} // namespace

std::vector<std::string> templateNames(const asIScriptEngine& engine) {
    std::vector<std::string> names;
    for (asUINT i = 0; i < engine.GetObjectTypeCount(); ++i) {
        const asITypeInfo* type = engine.GetObjectTypeByIndex(i);
        if (type && (type->GetFlags() & asOBJ_TEMPLATE) && type->GetName()) names.emplace_back(type->GetName());
    }
    return names;
}

Result measure(const asIScriptEngine& engine, std::string_view text, unsigned bound, unsigned templateBound,
               unsigned elseIfBound) {
    Result result;
    const std::vector<std::string> templates = templateNames(engine);
    std::vector<Frame> frames(1);
    unsigned depth = 0;     // brackets + every frame's statements and chain + angle
    unsigned angle = 0;     // open `<` of the template type being read
    unsigned row = 1;
    bool lastWasTemplate = false; // the previous token names a template type
    // A statement ended at this frame: its statement keywords end with it, unless
    // the next token is `else` (the `if` chain goes on).
    std::size_t statementEnded = SIZE_MAX;
    std::string_view last;
    // Arms of the `else if` chains open at this point, one within another's arm too:
    // the library descends once for each.
    unsigned arms = 0;

    const auto setAngle = [&](unsigned value) {
        depth = depth - angle + value;
        angle = value;
    };

    std::size_t pos = 0;
    while (pos < text.size()) {
        asUINT length = 0;
        const asETokenClass cls = engine.ParseToken(text.data() + pos, text.size() - pos, &length);
        if (length == 0) length = 1;
        length = static_cast<asUINT>(std::min<std::size_t>(length, text.size() - pos));
        const std::string_view token = text.substr(pos, length);
        const unsigned tokenRow = row;
        row += static_cast<unsigned>(std::count(token.begin(), token.end(), '\n'));
        pos += length;
        if (cls == asTC_WHITESPACE || cls == asTC_COMMENT) continue;
        const std::string_view previous = last;
        last = token;

        if (statementEnded != SIZE_MAX) {
            if (token != "else" && statementEnded < frames.size()) {
                depth -= frames[statementEnded].statements;
                frames[statementEnded].statements = 0;
                arms -= frames[statementEnded].elseIfs;
                frames[statementEnded].elseIfs = 0;
            }
            statementEnded = SIZE_MAX;
        }

        // Template types: a `<` after a name opens one, `>` closes.
        if (token == "<" && lastWasTemplate) {
            setAngle(angle + 1);
        } else if (token == ">" || token == ">>" || token == ">>>") {
            setAngle(angle - std::min<unsigned>(angle, static_cast<unsigned>(token.size())));
        } else if (angle > 0 && !keepsTemplateOpen(cls, token)) {
            setAngle(0);
        }
        lastWasTemplate = cls == asTC_IDENTIFIER && std::find(templates.begin(), templates.end(), token) != templates.end();

        Frame& top = frames.back();
        if (token == "(" || token == "[" || token == "{") {
            frames.push_back(Frame{token[0]});
            ++depth;
        } else if (token == ")" || token == "]" || token == "}") {
            if (frames.size() > 1) {
                depth -= 1 + top.statements + top.chain;
                arms -= top.elseIfs;
                frames.pop_back();
                if (token == "}") statementEnded = frames.size() - 1;
            }
        } else if (token == ";") {
            depth -= top.chain;
            top.chain = 0;
            if (top.open == 0 || top.open == '{') statementEnded = frames.size() - 1;
        } else if (token == ",") {
            depth -= top.chain;
            top.chain = 0;
        } else if (token == "?" || isAssignment(token)) {
            ++top.chain;
            ++depth;
        } else if (cls == asTC_KEYWORD && token == "if" && previous == "else") {
            // An arm of an open chain: the library recurses once for it, but in a
            // frame far smaller than a level of nesting.
            ++top.elseIfs;
            ++arms;
        } else if (cls == asTC_KEYWORD && opensStatement(token)) {
            ++top.statements;
            ++depth;
        }

        result.templateDepth = std::max(result.templateDepth, angle);
        result.depth = std::max(result.depth, depth);
        result.elseIfs = std::max(result.elseIfs, arms);
        if (depth > bound || angle > templateBound || arms > elseIfBound) {
            result.tooDeep = depth > bound;
            result.templateTooDeep = angle > templateBound;
            result.elseIfTooLong = arms > elseIfBound;
            result.row = tokenRow;
            return result;
        }
    }
    return result;
}

} // namespace scriptnesting
