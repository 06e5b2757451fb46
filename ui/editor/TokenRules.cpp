/*
 * Helpers that append token rules to a lexer's list. A pattern rule keeps its compiled expression;
 * a keyword rule keeps an empty expression and a word list.
 */
#include "ui/editor/TokenRules.h"

namespace editor {

void addPatternRule(std::vector<TokenRule>& rules, TokenType type, const QString& pattern,
                    QRegularExpression::PatternOptions options) {
    QRegularExpression expression(pattern, options);
    if (!expression.isValid()) return;
    expression.optimize(); // compiled now, not at the first colouring
    rules.push_back(TokenRule{type, std::move(expression), {}});
}

void addKeywordRule(std::vector<TokenRule>& rules, TokenType type, const QString& words) {
    TokenRule rule{type, QRegularExpression(), {}};
    // The split keeps empty parts, so two blanks in a row add an empty keyword.
    for (const QString& word : words.split(QChar(' '))) rule.keywords.push_back(word);
    rules.push_back(std::move(rule));
}

} // namespace editor
