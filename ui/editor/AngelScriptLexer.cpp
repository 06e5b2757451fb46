/*
 * Builds the script token rules on the first call and keeps them in rules_, so every later call
 * returns the same list without rebuilding it. The order in which rules are added here is the
 * order the text view receives them.
 */
#include "ui/editor/AngelScriptLexer.h"

#include "ui/editor/TokenRules.h"

const std::vector<TokenRule>& AngelScriptLexer::getTokenRules(const QString&) {
    // A non-empty rules_ means the rules are built already; the build always adds rules, so it
    // runs only once unless the list is emptied through tokenRules().
    if (!rules_.empty()) return rules_;
    using editor::addKeywordRule;
    using editor::addPatternRule;
    // With this option `.` also matches line breaks, so the block comment and triple-quoted string
    // rules can span several lines.
    const auto dotAll = QRegularExpression::DotMatchesEverythingOption;
    std::vector<TokenRule> rules;
    // Names made of a lower-case k or f, then an upper-case letter, then more letters;
    // "kMaxVoices" matches as k, M and "axVoices".
    addPatternRule(rules, TokenType::identifier, QStringLiteral(R"(\b(k|f)[A-Z][a-zA-Z]+\b)"));
    addPatternRule(rules, TokenType::identifier, QStringLiteral(R"(\b(print)(?=\())"));
    // Runs of digits, dots and underscores count as numbers only right after whitespace, "[", ","
    // or ":". The digits in "x2" stay uncoloured because "x" comes before them.
    addPatternRule(rules, TokenType::number, QStringLiteral(R"((?<=(\s|\[|,|:))(\d|\.|_)+)"));
    // A dot followed by a name, dot included, as in ".length" of "a.length".
    addPatternRule(rules, TokenType::identifier, QStringLiteral(R"(\.[A-Za-z_]+\w*)"));
    addKeywordRule(rules, TokenType::keyword,
                   QStringLiteral("pragma RETURNTYPE print and break case cast catch class continue do else for from "
                                  "if import in interface is namespace not or return switch try while xor array auto "
                                  "bool dictionary double enum false float funcdef int int16 int32 int64 int8 null ref "
                                  "string true typedef uint uint16 uint32 uint64 uint8 void abstract const default "
                                  "explicit external final get inout mixin out override private property protected "
                                  "public set shared super this"));
    addKeywordRule(rules, TokenType::identifier,
                   QStringLiteral("onCreate onProcess onParameterEvents onMIDIEvents Parameter getParameters "
                                  "MIDIMessage getMIDIMessages sendMIDIMessages ParameterEvent getParameterEvents "
                                  "getParameter getAudioInput getAudioOutput getSampleTime getTempo writeSamples"));
    addPatternRule(rules, TokenType::comment, QStringLiteral(R"(//(.*))"));
    addPatternRule(rules, TokenType::comment, QStringLiteral(R"((/\*\*)(.*?)(\*\*/))"), dotAll);
    addPatternRule(rules, TokenType::string, QStringLiteral(R"(("|@")[^"\n]*(@"|"))"));
    addPatternRule(rules, TokenType::string, QStringLiteral(R"((""")(.*?)("""))"), dotAll);
    // A placeholder opens with "<#" and ends at a "#>" on the same line, with no quote between
    // them.
    addPatternRule(rules, TokenType::editorPlaceholder, QStringLiteral(R"((<#)[^"\n\r]*)") + QStringLiteral("(#>)"));
    rules_ = std::move(rules);
    return rules_;
}
