#pragma once
// The token rules of every file that is not a script: strings and editor
// placeholders only. GUI thread only; the rules are built at the first request.

#include "platform/ui/SyntaxTextView.h"

class TextLexer : public Lexer {
public:
    TextLexer() = default;
    // The rules in colouring order; the source is not looked at.
    const std::vector<TokenRule>& getTokenRules(const QString& source) override;
    std::vector<TokenRule>& tokenRules() { return rules_; }

private:
    std::vector<TokenRule> rules_;
};
