/*
 * Tests the syntax-colouring rules of the script lexer and the plain-text lexer, and the colours
 * of the default theme. winningKinds tokenizes a text with a lexer's rules and records, for each
 * UTF-16 unit, the type of the last token that covers it, so a later token overrides an earlier
 * one on the same unit. Each colouring case then probes single offsets for the expected kind, with
 * kNone where no token lands. The rule list is built on the first getTokenRules call and the same
 * list is returned afterwards, whatever text is passed.
 */
#include "ui/editor/AngelScriptLexer.h"
#include "ui/editor/DefaultSourceCodeTheme.h"
#include "ui/editor/TextLexer.h"

#include <gtest/gtest.h>

namespace {
// Marks a unit that no token covers.
constexpr int kNone = -1;

// The kind each UTF-16 unit ends up coloured with: tokens painted in order, the later winning.
std::vector<int> winningKinds(Lexer& lexer, const QString& text) {
    // One slot per QString unit, because token ranges count UTF-16 units.
    std::vector<int> kinds(size_t(text.size()), kNone);
    for (const Token& t : SyntaxTextView::tokenize(lexer.getTokenRules(text), text))
        for (std::int64_t i = t.range.location; i < t.range.location + t.range.length; ++i) kinds[size_t(i)] = int(t.type);
    return kinds;
}

// Kinds are kept as ints so that they can share one vector with kNone.
int kindOf(TokenType t) { return int(t); }

// Adds up the word-list sizes of every rule of one type; a rule that matches by expression adds
// nothing, because its list is empty.
size_t wordCount(const std::vector<TokenRule>& rules, TokenType type) {
    size_t n = 0;
    for (const auto& r : rules)
        if (r.type == type) n += r.keywords.size();
    return n;
}
} // namespace

TEST(TokenRules, ListsAreBuiltOnceWithElevenAndThreeRules) {
    AngelScriptLexer script;
    TextLexer text;
    // tokenRules() only reads the stored list, so it is empty until getTokenRules has run once.
    EXPECT_TRUE(script.tokenRules().empty()); // nothing built before the first request
    const auto& rules = script.getTokenRules("anything");
    // The same address for a different text shows that the list is built once and then reused.
    EXPECT_EQ(&script.getTokenRules("other"), &rules);
    ASSERT_EQ(rules.size(), 11u);
    EXPECT_EQ(text.getTokenRules("").size(), 3u);
    // The order below has a single keyword rule, at index 4, so that rule alone holds all 71
    // words.
    EXPECT_EQ(wordCount(rules, TokenType::keyword), 71u);
    ASSERT_EQ(rules[5].keywords.size(), 17u);
    EXPECT_EQ(rules[5].type, TokenType::identifier);
    EXPECT_EQ(rules[5].keywords.front(), "onCreate");
    EXPECT_EQ(rules[4].keywords.back(), "this");
    // Comments follow keywords and strings follow comments, so a keyword inside a block comment is
    // painted as comment and a quoted string inside a line comment is painted as string.
    const std::vector<TokenType> order{TokenType::identifier, TokenType::identifier, TokenType::number,
                                       TokenType::identifier, TokenType::keyword,    TokenType::identifier,
                                       TokenType::comment,    TokenType::comment,    TokenType::string,
                                       TokenType::string,     TokenType::editorPlaceholder};
    // The message numbers rules from 1.
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(rules[i].type, order[i]) << "rule " << i + 1;
    // A rule has either a word list or, when the list is empty, a valid expression.
    for (const auto& r : rules) EXPECT_TRUE(r.keywords.empty() ? r.expression.isValid() : true);
}

TEST(TokenRules, ScriptAndTextColouringCases) {
    const int id = kindOf(TokenType::identifier), kw = kindOf(TokenType::keyword), num = kindOf(TokenType::number),
              str = kindOf(TokenType::string), com = kindOf(TokenType::comment),
              ph = kindOf(TokenType::editorPlaceholder);
    struct Probe {
        int at, kind;
    };
    struct Case {
        const char* name;
        bool script;
        QString text;
        std::vector<Probe> probes;
    };
    // Offsets count UTF-16 units. In "kMax fGain kmax Kmax kM fx" the probes at 0, 3, 5 and 9 fall
    // in kMax and fGain, while 11, 16, 21 and 24 are the starts of kmax, Kmax, kM and fx. In "a 1
    // [2,3:4 =5 (6" the digits at 2, 5, 7 and 9 follow a blank, '[', ',' and ':', while 12 and 15
    // follow '=' and '('.
    const std::vector<Case> cases{
        {"print( ends up a keyword", true, "print(x)", {{0, kw}, {4, kw}, {5, kNone}}},
        {"k and f names", true, "kMax fGain kmax Kmax kM fx",
         {{0, id}, {3, id}, {5, id}, {9, id}, {11, kNone}, {16, kNone}, {21, kNone}, {24, kNone}}},
        {"numbers after blank [ , : only", true, "a 1 [2,3:4 =5 (6",
         {{2, num}, {5, num}, {7, num}, {9, num}, {12, kNone}, {15, kNone}}},
        {"members and host names", true, "x.getSampleRate getTempo .getTempo",
         {{1, id}, {2, id}, {14, id}, {0, kNone}, {16, id}, {25, id}, {26, id}}},
        {"keywords whole and case-sensitive", true, "Int Print int8 int", {{0, kNone}, {4, kNone}, {10, kw}, {15, kw}}},
        {"single-asterisk block is no comment", true, "/* c */", {{3, kNone}}},
        {"double-asterisk block across lines", true, "/** a\nint b\n**/ c", {{0, com}, {6, com}, {14, com}, {16, kNone}}},
        {"string inside a line comment", true, "// say \"hi\" now", {{0, com}, {8, str}, {11, com}}},
        {"slashes inside a string", true, "\"a//b\" x", {{0, str}, {3, str}, {5, str}, {7, com}}},
        {"unclosed quote starts no string", true, "\"abc\nx", {{0, kNone}, {2, kNone}}},
        {"a string may open with an at sign right before the quote", true, "@\"abc\" y", {{0, str}, {3, str}, {5, str}, {7, kNone}}},
        {"an at sign away from the quote opens nothing", true, "@abc\" y", {{0, kNone}, {2, kNone}}},
        {"placeholder in a script", true, "<#name#>", {{0, ph}, {7, ph}}},
        {"plain text colours strings and placeholders only", false, "int x // \"s\" <#p#> /** c **/",
         {{0, kNone}, {6, kNone}, {9, str}, {13, ph}, {23, kNone}}},
        {"carriage return inside a placeholder only in plain text", false, "<#a\rb#>", {{0, ph}, {6, ph}}},
        {"carriage return ends a script placeholder", true, "<#a\rb#>", {{0, kNone}}},
    };
    // Each case gets fresh lexers, so no built list carries over from one case to the next.
    for (const Case& c : cases) {
        AngelScriptLexer script;
        TextLexer text;
        // The text lexer colours only strings and placeholders, so the same input can give
        // different kinds depending on this choice.
        const std::vector<int> kinds = winningKinds(c.script ? static_cast<Lexer&>(script) : text, c.text);
        for (const Probe& p : c.probes) EXPECT_EQ(kinds.at(size_t(p.at)), p.kind) << c.name << " at " << p.at;
    }
    AngelScriptLexer script;
    // Empty text gives no tokens at all, not even a zero-length one.
    EXPECT_TRUE(SyntaxTextView::tokenize(script.getTokenRules(""), "").empty());
}

TEST(DefaultSourceCodeThemeTest, ValuesAndEquality) {
    // Two default-built themes must compare equal, so equality is by value.
    const DefaultSourceCodeTheme a, b;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.font().fontName(), "Menlo");
    EXPECT_EQ(a.font().pointSize(), 11);
    EXPECT_EQ(a.backgroundColor(), UIColor(31 / 255.0, 32 / 255.0, 41 / 255.0, 1));
    CGFloat r, g, bl, al;
    a.gutterStyle().backgroundColor.getRed(&r, &g, &bl, &al);
    EXPECT_DOUBLE_EQ(r, 0.08235294117647059);
    EXPECT_DOUBLE_EQ(g, 0.08627450980392157);
    EXPECT_DOUBLE_EQ(bl, 0.12156862745098039);
    EXPECT_DOUBLE_EQ(al, 1);
    EXPECT_EQ(a.gutterStyle().minimumWidth, 32);
    ASSERT_TRUE(a.lineNumbersStyle());
    EXPECT_EQ(a.lineNumbersStyle()->font.fontName(), "Menlo");
    EXPECT_EQ(a.lineNumbersStyle()->textColor, UIColor(0.5, 1));
    // Plain text and comments use grey values given as a single white level with an alpha.
    EXPECT_EQ(a.colorFor(TokenType::plain), UIColor(2.0 / 3.0, 1));
    EXPECT_EQ(a.colorFor(TokenType::number), UIColor::systemYellow());
    EXPECT_EQ(a.colorFor(TokenType::string), UIColor::systemTeal());
    EXPECT_EQ(a.colorFor(TokenType::identifier), UIColor::systemOrange());
    EXPECT_EQ(a.colorFor(TokenType::keyword), UIColor::systemPink());
    EXPECT_EQ(a.colorFor(TokenType::comment), UIColor(0.5, 1));
    // Placeholders take the background colour.
    EXPECT_EQ(a.colorFor(TokenType::editorPlaceholder), a.backgroundColor());
    EXPECT_EQ(a.globalAttributes().foregroundColor, UIColor::white());
    EXPECT_EQ(a.globalAttributes().font, a.font());
    // Attributes follow the token's type, here keyword pink.
    EXPECT_EQ(a.attributesFor(Token{TokenType::keyword, {0, 3}}).foregroundColor, UIColor::systemPink());
}
