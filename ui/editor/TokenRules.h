#pragma once
// Building blocks of the lexers' rule lists. GUI thread only.

#include "platform/ui/SyntaxTextView.h"

namespace editor {
// Appends a pattern rule when the pattern compiles; a broken pattern adds nothing.
void addPatternRule(std::vector<TokenRule>& rules, TokenType type, const QString& pattern,
                    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption);
// Appends a keyword rule whose words are `words` split at every single blank.
void addKeywordRule(std::vector<TokenRule>& rules, TokenType type, const QString& words);
} // namespace editor
