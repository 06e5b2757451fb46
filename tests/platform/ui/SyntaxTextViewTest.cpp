/*
 * Tests SyntaxTextView in several areas: the static tokenizer over lexer rules, the colouring of
 * document blocks as edits change tokens, the line-number gutter, delegate callbacks, line-ending
 * round trips, and pastes or drops of odd clipboard data. Recorder is the view's delegate and
 * hands the view its FixedLexer, whose rules each test sets and whose calls it counts. PlainTheme
 * gives every token kind a distinct colour, so colourAt can tell which rule coloured a position.
 * ViewFixture sets the delegate before each test, and the colouring tests set a theme after the
 * text.
 */
#include "tests/common/qt/UiTestSupport.h"
#include "platform/ui/SyntaxTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {
// A regex rule with an empty keyword list.
TokenRule pattern(TokenType type, const QString& expression,
                  QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption) {
    return TokenRule{type, QRegularExpression(expression, options), {}};
}
// A keyword rule with a default, empty regex; only the word list matters.
TokenRule keywords(TokenType type, std::vector<QString> words) { return TokenRule{type, {}, std::move(words)}; }

class FixedLexer : public Lexer {
public:
    std::vector<TokenRule> rules;
    // Counts calls, so a test can check how often the view tokenises the text.
    int requests = 0;
    const std::vector<TokenRule>& getTokenRules(const QString&) override {
        ++requests;
        return rules;
    }
};

// Each kind a colour of its own, so a format tells which rule won.
class PlainTheme : public SyntaxTextViewTheme {
public:
    UIFont font() const override { return *UIFont::fontWithName("Menlo", 11); }
    UIColor backgroundColor() const override { return UIColor(0.1, 0.1, 0.1, 1); }
    std::optional<LineNumbersStyle> lineNumbersStyle() const override { return LineNumbersStyle{font(), UIColor::gray()}; }
    GutterStyle gutterStyle() const override { return {UIColor(0.05, 0.05, 0.05, 1), 32}; }
    // The red channel is the kind's numeric value divided by 10, so a value of 3 gives 0.3 red.
    UIColor colorFor(TokenType type) const override { return UIColor(int(type) / 10.0, 0.5, 0.25, 1); }
    TextAttributes globalAttributes() const override { return {font(), UIColor::white()}; }
    // The font is nullopt, so a token keeps the global font and only its colour changes.
    TextAttributes attributesFor(const Token& token) const override { return {std::nullopt, colorFor(token.type)}; }
};

class Recorder : public SyntaxTextViewDelegate {
public:
    FixedLexer lexer;
    int changes = 0, began = 0;
    std::vector<NSRange> selections;
    void didChangeText(SyntaxTextView&) override { ++changes; }
    void didChangeSelectedRange(SyntaxTextView&, NSRange range) override { selections.push_back(range); }
    void textViewDidBeginEditing(SyntaxTextView&) override { ++began; }
    // Every source gets the same lexer, so a test only needs to set recorder.lexer.rules.
    Lexer& lexerForSource(const QString&) override { return lexer; }
};

// The colour the layout gives position `at` of `block`; white is the base colour.
QColor colourAt(const QTextBlock& block, int at) {
    // An invalid, default QColor is returned when no format range covers `at`.
    QColor colour;
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (at >= r.start && at < r.start + r.length) colour = r.format.foreground().color();
    return colour;
}

struct ViewFixture : ::testing::Test {
    Recorder recorder;
    SyntaxTextView view;
    PlainTheme theme;
    void SetUp() override {
        view.delegate = &recorder;
        view.resize(400, 300);
    }
    QTextBlock block(int n) const { return view.textView()->document()->findBlockByNumber(n); }
    // This is the colour the theme gives the kind, as a QColor so it compares directly with the
    // layout's format colours.
    QColor kindColour(TokenType type) const { return theme.colorFor(type).qColor(); }
};
} // namespace

TEST(SyntaxTextViewTokenize, RulesInOrderMatchesAndWordsInUtf16Units) {
    struct Case {
        const char* name;
        std::vector<TokenRule> rules;
        QString source;
        std::vector<Token> expected;
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB9"); // two UTF-16 units
    // Tokens come out rule by rule, so "a1 22" gives the number tokens "1" at 1 and "22" at 3
    // before the identifier "a1" at 0. The pattern x* also matches empty strings at 0 and 1, which
    // are dropped, leaving "xx" at 2. For the emoji case, the emoji takes units 0 and 1 and the
    // space takes 2, so the quote starts at 3. For keywords, "print" after the dot is at 7,
    // "Print" differs in case, "int8" is at 19, and "int" and "printer" are not listed words.
    const std::vector<Case> cases{
        {"rule order kept, overlaps kept",
         {pattern(TokenType::number, "\\d+"), pattern(TokenType::identifier, "[a-z]\\d")},
         "a1 22",
         {{TokenType::number, {1, 1}}, {TokenType::number, {3, 2}}, {TokenType::identifier, {0, 2}}}},
        {"empty matches give nothing", {pattern(TokenType::comment, "x*")}, "abxxc", {{TokenType::comment, {2, 2}}}},
        {"a broken pattern gives nothing", {pattern(TokenType::string, "(unclosed")}, "(unclosed", {}},
        {"offsets after an emoji count UTF-16 units",
         {pattern(TokenType::string, "\"[^\"]*\"")},
         emoji + " \"x\"",
         {{TokenType::string, {3, 3}}}},
        {"keywords are whole words, case-sensitive; a dot splits words",
         {keywords(TokenType::keyword, {"print", "int8"})},
         "engine.print Print int8 int printer",
         {{TokenType::keyword, {7, 5}}, {TokenType::keyword, {19, 4}}}},
        {"an empty text has no tokens", {pattern(TokenType::number, "\\d"), keywords(TokenType::keyword, {"a"})}, "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SyntaxTextView::tokenize(c.rules, c.source), c.expected) << c.name;
    }
}

TEST_F(ViewFixture, OpeningABlockCommentRecoloursTheLinesBelowAndLaterRulesWin) {
    recorder.lexer.rules = {pattern(TokenType::keyword, "\\bint\\b"),
                            pattern(TokenType::comment, "(/\\*\\*)(.*?)(\\*\\*/)", QRegularExpression::DotMatchesEverythingOption)};
    view.setText("int a;\nint b;\n\nint c; **/\nint d;");
    view.setTheme(std::make_shared<PlainTheme>());
    view.show();
    const QColor keyword = kindColour(TokenType::keyword), comment = kindColour(TokenType::comment);
    EXPECT_EQ(colourAt(block(1), 0), keyword);
    EXPECT_EQ(colourAt(block(1), 4), QColor(Qt::white));

    QTextCursor cursor(view.textView()->document());
    cursor.insertText("/**"); // the comment now runs over four lines
    // Block 2 is the empty line and has no position 4, so it is not checked.
    for (int b : {0, 1, 3}) EXPECT_EQ(colourAt(block(b), 4), comment) << "block " << b;
    EXPECT_EQ(colourAt(block(1), 0), comment);   // the later rule covers the keyword
    EXPECT_EQ(colourAt(block(4), 0), keyword);   // after the close
    // The count is taken after the insert, so the check below counts only the deletion's requests.
    const int requests = recorder.lexer.requests;

    cursor.setPosition(0);
    cursor.deleteChar(); // "**" alone opens nothing
    EXPECT_EQ(colourAt(block(1), 0), keyword);
    EXPECT_EQ(colourAt(block(3), 0), keyword);
    EXPECT_EQ(recorder.lexer.requests, requests + 1); // one tokenisation per change
}

TEST_F(ViewFixture, AnEditRecoloursEarlierBlocksWhoseTokensItChanged) {
    // The first line's token depends on text far below it.
    recorder.lexer.rules = {pattern(TokenType::keyword, "^a(?=[\\s\\S]*Z)")};
    view.setText("a\nb\nc\n");
    view.setTheme(std::make_shared<PlainTheme>());
    EXPECT_EQ(colourAt(block(0), 0), QColor(Qt::white));
    QTextCursor cursor(view.textView()->document());
    cursor.movePosition(QTextCursor::End);
    // The Z goes into the last block, yet it changes the token in block 0, so the view must
    // recolour block 0 as well as the edited block.
    cursor.insertText("Z");
    EXPECT_EQ(colourAt(block(0), 0), kindColour(TokenType::keyword));
}

TEST_F(ViewFixture, GutterIsAtLeastTheMinimumWidthAndNumbersEveryParagraph) {
    // The trailing line feed leaves an empty fourth block, which is why four numbers are expected
    // below.
    view.setText("a\nb\nc\n");
    view.setTheme(std::make_shared<PlainTheme>());
    view.show();
    ASSERT_TRUE(moqtest::processEventsUntil([&] { return view.isVisible(); }));
    // The minimum width of 32 comes from PlainTheme::gutterStyle.
    EXPECT_GE(view.gutterWidth(), 32);
    std::vector<QString> numbers;
    int lastTop = -1;
    for (const auto& label : view.visibleLineNumbers()) {
        numbers.push_back(label.text);
        // Labels come out top to bottom, each strictly lower than the one before.
        EXPECT_GT(label.top, lastTop);
        lastTop = label.top;
    }
    EXPECT_EQ(numbers, (std::vector<QString>{"1", "2", "3", "4"}));

    QString many;
    // 12000 lines plus the empty block after the last line feed gives 12001 paragraphs.
    for (int i = 0; i < 12000; ++i) many += "x\n";
    view.setText(many); // five digits need more than the minimum
    EXPECT_GT(view.gutterWidth(), 32);
}

TEST_F(ViewFixture, TypingAndSelectingReachTheDelegateButSettingTheTextDoesNot) {
    view.setText("abc");
    view.show();
    // Setting the text produced no change callback.
    EXPECT_EQ(recorder.changes, 0);
    view.textView()->setFocus();
    QTest::keyClicks(view.textView(), "xy");
    // Each typed character counts as one change.
    EXPECT_EQ(recorder.changes, 2);
    EXPECT_EQ(view.text(), "xyabc");
    ASSERT_FALSE(recorder.selections.empty());
    // After "xy" is typed at the start, the caret sits at location 2 with an empty selection;
    // Shift+Right then extends the length to 1.
    EXPECT_EQ(recorder.selections.back(), (NSRange{2, 0}));
    QTest::keyClick(view.textView(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(recorder.selections.back(), (NSRange{2, 1}));
}

TEST_F(ViewFixture, LineBreaksAndNoBreakSpacesComeBackAsGiven) {
    const QString nbsp(QChar(0x00A0));
    struct Case {
        QString given, back;
    };
    // Text that uses only CRLF or only LF keeps its endings, while lone CRs and mixed endings are
    // turned into LFs.
    const std::vector<Case> cases{
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\nb\n", "a\nb\n"},
        {"a\rb\r", "a\nb\n"},            // carriage returns alone become line feeds
        {"a\r\nb\nc\rd", "a\nb\nc\nd"},  // mixed endings come back as line feeds
        {"a" + nbsp + "b\t c", "a" + nbsp + "b\t c"},
        {"", ""},
    };
    for (const Case& c : cases) {
        view.setText(c.given);
        EXPECT_EQ(view.text(), c.back) << c.given.toStdString();
    }
}

// A clipboard that names no format (on X11, one nobody owns) used to end the
// program inside Qt's paste; every paste path now leaves the text as it was.
TEST_F(ViewFixture, PastingOrDroppingDataWithoutFormatsLeavesTheTextAndOtherPastesStay) {
    struct Paste {
        const char* how;
        std::function<void(QPlainTextEdit&)> act;
    };
    // The drop copies every format of the current clipboard data into a local QMimeData.
    const auto drop = [](QPlainTextEdit& edit) {
        QMimeData data; // what the drag carries is what the clipboard holds
        if (const QMimeData* held = QGuiApplication::clipboard()->mimeData())
            for (const QString& format : held->formats()) data.setData(format, held->data(format));
        // A drag-enter is sent first, as a real drag would deliver it, before the drop at the same
        // point.
        QDragEnterEvent enter(QPoint(1, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit.viewport(), &enter);
        QDropEvent drop(QPointF(1, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit.viewport(), &drop);
    };
    const std::vector<Paste> pastes{
        {"Ctrl+V", [](QPlainTextEdit& edit) { QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [](QPlainTextEdit& edit) { QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"the editor's paste()", [](QPlainTextEdit& edit) { edit.paste(); }},
        {"a drop", drop},
    };
    struct Held {
        const char* what;
        std::function<QMimeData*()> make;
        QString after;
    };
    // Data whose owner gives it up after the first look: formats and text are gone.
    struct VanishingData : QMimeData {
        mutable bool looked = false;
        QStringList formats() const override {
            // After the first call, formats is always empty.
            if (looked) return {};
            looked = true;
            return {"text/plain"};
        }
        // hasFormat goes through formats(), so a first hasFormat call uses up the one look.
        bool hasFormat(const QString& format) const override { return formats().contains(format); }

    protected:
        QVariant retrieveData(const QString& format, QMetaType type) const override {
            // After the look, even text/plain yields an empty QVariant.
            return looked ? QVariant() : QMimeData::retrieveData(format, type);
        }
    };
    const std::vector<Held> helds{
        {"no formats", [] { return new QMimeData; }, "abc"},
        // Read once before it vanished, the text is pasted whole; read after, nothing is.
        {"data that vanishes after one look", [] {
             auto* data = new VanishingData;
             data->setText("xy");
             return data;
         }, "abc|xyabc"},
        {"text", [] {
             auto* data = new QMimeData;
             data->setText("xy");
             return data;
         }, "xyabc"},
    };
    view.show();
    for (const Held& held : helds)
        for (const Paste& paste : pastes) {
            view.setText("abc");
            view.textView()->setFocus();
            // The cursor is moved to the start, so pasted text goes before "abc" and gives
            // "xyabc".
            view.textView()->moveCursor(QTextCursor::Start);
            QGuiApplication::clipboard()->setMimeData(held.make()); // the clipboard takes it
            paste.act(*view.textView());
            // The view passes when its text is any one of the accepted results.
            EXPECT_TRUE(QString(held.after).split('|').contains(view.text()))
                << paste.how << " with " << held.what << ": " << view.text().toStdString();
        }
    // The clipboard is cleared so that no later test sees the last data set here.
    QGuiApplication::clipboard()->clear();
}
