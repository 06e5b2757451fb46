#include "ui/editor/TextLexer.h"

#include "ui/editor/TokenRules.h"

const std::vector<TokenRule>& TextLexer::getTokenRules(const QString&) {
    if (!rules_.empty()) return rules_;
    using editor::addPatternRule;
    std::vector<TokenRule> rules;
    addPatternRule(rules, TokenType::string, QStringLiteral(R"(("|@")[^"\n]*(@"|"))"));
    addPatternRule(rules, TokenType::string, QStringLiteral(R"((""")(.*?)("""))"),
                   QRegularExpression::DotMatchesEverythingOption);
    // A carriage return may stand inside a placeholder here, unlike in a script.
    addPatternRule(rules, TokenType::editorPlaceholder, QStringLiteral(R"((<#)[^"\n]*)") + QStringLiteral("(#>)"));
    rules_ = std::move(rules);
    return rules_;
}
