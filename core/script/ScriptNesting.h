#pragma once
// How deep a script's text nests, measured before the text reaches the engine
// library: the library's parser and compiler descend recursively, one or more
// frames per level, so text nested deep enough ends the process on any stack.
// The measure follows the library's tokens (strings, comments and heredocs are
// one token each) and counts, at every point of the text:
//   - each open bracket: ( [ {
//   - each statement keyword whose statement has not ended yet: if, for, while,
//     do, switch (an unbraced body nests; an `else if` chain stays open until its
//     last `else`, but its arms count apart, see below)
//   - each `?` and each assignment operator of the expression that has not ended
//     yet (`a = b = c`, `a ? b : c ? d : e` recurse in the parser)
//   - each `<` of a template type that is still open (`array<array<int>>`)
// Every construct the library recurses on is one of these; the measure is an
// upper bound of the library's recursion, never below it.
//
// The library parses and compiles each arm of an `else if` chain one level
// deeper than the one before, but in frames of about 750 bytes (a level of the
// measure takes up to 5 KB), so the arms of chains, counted through chains
// within arms, have a bound of their own.
//
// Template types have a bound of their own: the parser reads each level of a
// template type twice (once as a possible scope), so its time doubles with every
// level (24 levels take half a minute).

#include <angelscript.h>

#include <cstddef>
#include <string>
#include <vector>
#include <string_view>

namespace scriptnesting {

// The deepest a script may nest (see the README). The library's deepest
// recursion per level (a call's parentheses inside an expression) takes under
// 5 KB of stack; a build runs on a stack of its own (ScriptEngine::BUILD_STACK_BYTES),
// of which a script at this bound needs under a fifth.
inline constexpr unsigned MAX_DEPTH = 256;
// The deepest a template type may nest (`array<array<int>>` is 2).
inline constexpr unsigned MAX_TEMPLATE_DEPTH = 8;
// The most arms of `else if` chains open at one point. The stack would hold ten
// thousand, but the compiler's time per arm grows with the chain, and past about
// 400 arms it doubles.
inline constexpr unsigned MAX_ELSE_IF_ARMS = 384;

struct Result {
    unsigned depth = 0;         // the deepest point of the text, or the first past a bound
    unsigned templateDepth = 0; // the deepest template type, or the first past its bound
    unsigned row = 0;           // the row of the first point past a bound, from 1
    bool tooDeep = false;       // past the nesting bound
    bool templateTooDeep = false; // past the template bound
    unsigned elseIfs = 0;       // the most arms of `else if` chains open at once, or the first past their bound
    bool elseIfTooLong = false; // past the bound of arms
};

// The names of the engine's template types (`array`): only after one of them does
// `<` open a template type in the parser; elsewhere it compares.
std::vector<std::string> templateNames(const AngelScript::asIScriptEngine& engine);

// Measures `text` with the engine's own tokenizer (its registered template types
// are the ones counted); stops at the first point past a bound.
Result measure(const AngelScript::asIScriptEngine& engine, std::string_view text, unsigned bound = MAX_DEPTH,
               unsigned templateBound = MAX_TEMPLATE_DEPTH, unsigned elseIfBound = MAX_ELSE_IF_ARMS);

} // namespace scriptnesting
