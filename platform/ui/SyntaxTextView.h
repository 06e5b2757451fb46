#pragma once
// The syntax-highlighting text view: a plain-text editor with a line-number gutter
// that colours its text by ordered token rules and a theme. GUI thread only.
//
// The whole text is tokenised once per change (rules spanning lines need the whole
// text), asking the delegate for the lexer each time. Colouring gives every
// character the theme's base attributes, then each token's colour in token order,
// so where tokens overlap the later rule wins. Ranges count UTF-16 units.

#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"

#include <QRegularExpression>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPlainTextEdit;

enum class TokenType { plain = 0, number, string, identifier, keyword, comment, editorPlaceholder };

struct NSRange {
    std::int64_t location = 0, length = 0; // UTF-16 units, as QString counts
    friend bool operator==(const NSRange&, const NSRange&) = default;
};

// A pattern rule, or a keyword rule when `keywords` is not empty.
struct TokenRule {
    TokenType type = TokenType::plain;
    QRegularExpression expression;
    std::vector<QString> keywords;
};

struct Token {
    TokenType type = TokenType::plain;
    NSRange range;
    friend bool operator==(const Token&, const Token&) = default;
};

class Lexer {
public:
    virtual ~Lexer() = default;
    virtual const std::vector<TokenRule>& getTokenRules(const QString& source) = 0;
};

struct TextAttributes {
    std::optional<UIFont> font;
    std::optional<UIColor> foregroundColor;
};

struct LineNumbersStyle {
    UIFont font;
    UIColor textColor;
};

struct GutterStyle {
    UIColor backgroundColor;
    CGFloat minimumWidth = 0;
};

class SyntaxTextViewTheme {
public:
    virtual ~SyntaxTextViewTheme() = default;
    virtual UIFont font() const = 0;
    virtual UIColor backgroundColor() const = 0;
    virtual std::optional<LineNumbersStyle> lineNumbersStyle() const = 0;
    virtual GutterStyle gutterStyle() const = 0;
    virtual UIColor colorFor(TokenType type) const = 0;
    // The attributes of the whole text before any token is coloured.
    virtual TextAttributes globalAttributes() const = 0;
    virtual TextAttributes attributesFor(const Token& token) const = 0;
};

class SyntaxTextView;

class SyntaxTextViewDelegate {
public:
    virtual ~SyntaxTextViewDelegate() = default;
    virtual void didChangeText(SyntaxTextView& view) { (void)view; }
    virtual void didChangeSelectedRange(SyntaxTextView& view, NSRange range) { (void)view, (void)range; }
    virtual void textViewDidBeginEditing(SyntaxTextView& view) { (void)view; }
    virtual Lexer& lexerForSource(const QString& source) = 0;
};

class SyntaxTextView : public UIView {
    Q_OBJECT
public:
    explicit SyntaxTextView(QWidget* parent = nullptr);
    ~SyntaxTextView() override;

    // The tokens of `rules` over `source`, in rule order (then in match order).
    static std::vector<Token> tokenize(const std::vector<TokenRule>& rules, const QString& source);

    // The text as given: line breaks come back as "\n", or as "\r\n" when the text
    // last set used "\r\n" for every break (the document keeps paragraphs only).
    QString text() const;
    // Replaces the text without telling the delegate (as a program's change).
    void setText(const QString& text);
    // Applies font and colours and colours the whole text anew; null clears colouring.
    void setTheme(std::shared_ptr<const SyntaxTextViewTheme> theme);
    std::shared_ptr<const SyntaxTextViewTheme> theme() const { return theme_; }
    void setNeedsLayout();

    SyntaxTextViewDelegate* delegate = nullptr;

    // The editing widget inside, for typing and selecting in tests and benchmarks.
    QPlainTextEdit* textView() const;
    // The gutter's width in pixels.
    int gutterWidth() const;
    // The numbers the gutter shows for the lines in view, top to bottom, with their tops.
    struct GutterLabel {
        QString text;
        int top = 0;
    };
    std::vector<GutterLabel> visibleLineNumbers() const;

    class Editor;
    class Highlighter;
    class Gutter;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTheme();
    void ensureTokens();
    void recolourChangedBlocks();
    void updateGutter();
    friend class Highlighter;
    friend class Gutter;
    friend class Editor;

    Editor* editor_ = nullptr;
    Gutter* gutter_ = nullptr;
    std::unique_ptr<Highlighter> highlighter_;
    std::shared_ptr<const SyntaxTextViewTheme> theme_;
    // One entry per UTF-16 unit of the document: the winning token type, -1 for none.
    std::vector<std::int8_t> kinds_;
    bool dirty_ = true;
    bool crlf_ = false;
    bool programmatic_ = false;
    NSRange lastSelection_;
};
