#pragma once
// The token rules of scripts and script modules: the language's keywords, the names
// of the host interface scripts use most, numbers, members, comments, strings and
// editor placeholders. GUI thread only; the rules are built at the first request.

#include "platform/ui/SyntaxTextView.h"

class AngelScriptLexer : public Lexer {
public:
    AngelScriptLexer() = default;
    // The rules in colouring order; the source is not looked at.
    const std::vector<TokenRule>& getTokenRules(const QString& source) override;
    std::vector<TokenRule>& tokenRules() { return rules_; }

private:
    std::vector<TokenRule> rules_;
};
