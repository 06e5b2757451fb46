/*
 * Wraps a QPlainTextEdit with a painted line-number gutter and a QSyntaxHighlighter that colours
 * text from a per-unit array of token kinds. Any document change sets dirty_, and the next
 * colouring or text change re-tokenises the whole text with the delegate's lexer into kinds_. Each
 * block stores a fingerprint of its slice of kinds_ as its state, so recolourChangedBlocks
 * rehighlights only blocks whose slice differs. The gutter is a child of the editor placed in the
 * viewport's left margin, and its width follows the line count and the theme. text and setText
 * convert between the document's paragraph breaks and the caller's line feeds or CRLF.
 */
#include "platform/ui/SyntaxTextView.h"

#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

namespace {
// The number of TokenType values; formats holds one more slot, for the base format.
constexpr int kKinds = 7;
constexpr CGFloat kDefaultGutterWidth = 32;
constexpr int kGutterPadding = 4;

// toRawText separates paragraphs with U+2029, one unit per break, so swapping in '\n' keeps every
// offset equal to the document's block positions.
QString withLineFeeds(QString text) {
    text.replace(QChar::ParagraphSeparator, QChar('\n'));
    return text;
}

// True when `text` breaks lines, and only with "\r\n".
bool usesCrLfOnly(const QString& text) {
    // For example, "a\r\nb" gives 1 pair, 1 '\n' and 1 '\r', so it is true; "a\r\nb\n" has 2 '\n'
    // and is false, and so is a text with no breaks.
    const qsizetype pairs = text.count(QStringLiteral("\r\n"));
    return pairs > 0 && text.count(QChar('\n')) == pairs && text.count(QChar('\r')) == pairs;
}

// Only the attributes that are set override `format`, so a token format built on the base keeps
// the base's font or colour wherever the token leaves one unset.
QTextCharFormat formatFrom(const TextAttributes& attributes, QTextCharFormat format = {}) {
    if (attributes.font) format.setFont(attributes.font->qFont(), QTextCharFormat::FontPropertiesAll);
    if (attributes.foregroundColor) format.setForeground(attributes.foregroundColor->qColor());
    return format;
}
} // namespace

// The editing widget; its viewport leaves room at the left for the gutter.
class SyntaxTextView::Editor : public QPlainTextEdit {
public:
    Editor(SyntaxTextView& owner, QWidget* parent) : QPlainTextEdit(parent), owner_(owner) {}

    using QPlainTextEdit::blockBoundingGeometry;
    using QPlainTextEdit::contentOffset;
    using QPlainTextEdit::firstVisibleBlock;
    using QPlainTextEdit::setViewportMargins;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Qt handles the focus first, then the delegate hears that editing began.
    void focusInEvent(QFocusEvent* event) override {
        QPlainTextEdit::focusInEvent(event);
        if (owner_.delegate) owner_.delegate->textViewDidBeginEditing(owner_);
    }
    // Paste, primary-selection paste and drop all come here. Qt 6.4 reads the first
    // format of what it is given without looking whether there is one, so data that
    // names no format (an empty clipboard, on X11 one nobody owns) pastes nothing.
    // On X11 the clipboard's data is asked of its owner at every look, and an owner
    // may give it up between two looks: the text is read once, and Qt is given a
    // copy of it, which cannot change. A plain-text editor inserts text alone.
    bool canInsertFromMimeData(const QMimeData* source) const override {
        return readable(source) && QPlainTextEdit::canInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData* source) override {
        if (!source) return;
        QMimeData copy;
        copy.setText(source->text());
        if (!copy.text().isEmpty()) QPlainTextEdit::insertFromMimeData(&copy);
    }

private:
    // Data that lists no formats counts as not insertable, so Qt never reads its first format.
    static bool readable(const QMimeData* source) { return source && !source->formats().isEmpty(); }

    SyntaxTextView& owner_;
};

// Paints the line numbers; as a child of the editor it sits in the frame beside the viewport, in
// the margin that updateGutter reserves.
class SyntaxTextView::Gutter : public QWidget {
public:
    Gutter(SyntaxTextView& owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

protected:
    // With no theme only the palette's window colour is drawn; with a theme but no line-number
    // style only the gutter background. Each label is right-aligned in a box one font line tall,
    // ending kGutterPadding short of the right edge.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto& theme = owner_.theme_;
        painter.fillRect(rect(), theme ? theme->gutterStyle().backgroundColor.qColor() : palette().window().color());
        if (!theme) return;
        const auto style = theme->lineNumbersStyle();
        if (!style) return;
        painter.setFont(style->font.qFont());
        painter.setPen(style->textColor.qColor());
        const int lineHeight = QFontMetrics(style->font.qFont()).height();
        for (const auto& label : owner_.visibleLineNumbers())
            painter.drawText(QRect(0, label.top, width() - kGutterPadding, lineHeight), Qt::AlignRight | Qt::AlignTop,
                             label.text);
    }

private:
    SyntaxTextView& owner_;
};

// Applies, per block, the part of the whole-text colouring that falls into it.
class SyntaxTextView::Highlighter : public QSyntaxHighlighter {
public:
    Highlighter(SyntaxTextView& owner, QTextDocument* document) : QSyntaxHighlighter(document), owner_(owner) {}

    // kinds_ uses -1 for uncoloured, so index kind + 1 maps -1 to the base format; applyTheme
    // fills the array.
    std::array<QTextCharFormat, kKinds + 1> formats; // [0] base, [1 + type] tokens

    // A fingerprint of a block's colouring (separator included, so an empty line
    // inside a comment differs from one outside); never -1, Qt's "no state".
    static int fingerprint(const std::vector<std::int8_t>& kinds, qsizetype from, qsizetype length) {
        // 32-bit FNV-1a. Each kind is shifted by one so -1 hashes as 0, and the mask keeps 30
        // bits, so the result is never negative and never -1. The end is clamped because the last
        // block's length counts a separator that kinds_ does not hold: a block at 10 of length 5
        // over 14 entries hashes entries 10 to 13.
        std::uint32_t h = 2166136261u;
        const qsizetype end = std::min<qsizetype>(from + length, qsizetype(kinds.size()));
        for (qsizetype i = from; i < end; ++i) h = (h ^ std::uint8_t(kinds[size_t(i)] + 1)) * 16777619u;
        return int(h & 0x3fffffffu);
    }

protected:
    void highlightBlock(const QString& text) override {
        // This brings kinds_ up to date with the current document, because the contentsChange slot
        // set dirty_ before the highlighter's own slot ran.
        owner_.ensureTokens();
        const QTextBlock block = currentBlock();
        const qsizetype from = block.position();
        const auto& kinds = owner_.kinds_;
        // The state is set even without a theme, so recolourChangedBlocks can still tell which
        // blocks changed.
        setCurrentBlockState(fingerprint(kinds, from, block.length()));
        if (!owner_.theme_) return;
        qsizetype i = 0;
        const qsizetype n = text.size();
        // Runs of equal kind become one setFormat call: kinds -1, -1, 4, 4, 4 give the base format
        // over 0..2 and format[5] over 2..5. Positions past kinds_ count as -1.
        while (i < n) {
            const std::int8_t kind = size_t(from + i) < kinds.size() ? kinds[size_t(from + i)] : -1;
            qsizetype j = i + 1;
            while (j < n && (size_t(from + j) < kinds.size() ? kinds[size_t(from + j)] : -1) == kind) ++j;
            setFormat(int(i), int(j - i), formats[size_t(kind + 1)]);
            i = j;
        }
    }

private:
    SyntaxTextView& owner_;
};

// After Qt resizes the viewport, the gutter is set to the contents rect's height and the current
// gutter width.
void SyntaxTextView::Editor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect r = contentsRect();
    owner_.gutter_->setGeometry(r.left(), r.top(), owner_.gutterWidth(), r.height());
}

SyntaxTextView::SyntaxTextView(QWidget* parent) : UIView(parent) {
    editor_ = new Editor(*this, this); // Qt owns both through their parents
    gutter_ = new Gutter(*this, editor_);
    // Wrapped lines stay in one block, so the gutter labels only a block's first visual line.
    editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QTextDocument* document = editor_->document();
    // Connected before the highlighter connects its own slot, so a change marks the
    // tokens stale before any block of it is coloured.
    connect(document, &QTextDocument::contentsChange, this, [this](int, int, int) { dirty_ = true; });
    highlighter_ = std::make_unique<Highlighter>(*this, document);
    // Recolours every block whose slice of kinds_ changed, including blocks the edit did not
    // touch, such as lines below a newly opened comment. The delegate hears only of changes made
    // outside setText.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        recolourChangedBlocks();
        if (!programmatic_ && delegate) delegate->didChangeText(*this);
    });
    // Both signals can fire for one move; comparing with lastSelection_ reports each range once.
    // The range runs from start to end, so the direction of the selection is dropped.
    auto selection = [this] {
        const QTextCursor c = editor_->textCursor();
        const NSRange range{c.selectionStart(), c.selectionEnd() - c.selectionStart()};
        if (range == lastSelection_) return;
        lastSelection_ = range;
        if (!programmatic_ && delegate) delegate->didChangeSelectedRange(*this, range);
    };
    connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, selection);
    connect(editor_, &QPlainTextEdit::selectionChanged, this, selection);
    // The number of digits can grow, for example from 99 to 100 lines, and that widens the gutter.
    connect(editor_, &QPlainTextEdit::blockCountChanged, this, [this](int) { updateGutter(); });
    // A scroll moves the gutter by the same number of pixels; any other update repaints the
    // matching horizontal strip of the gutter.
    connect(editor_, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy) gutter_->scroll(0, dy);
        else gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    });
    updateGutter();
}

SyntaxTextView::~SyntaxTextView() {
    // Tearing the editor down emits its signals; nobody is told any more.
    delegate = nullptr;
    disconnect(editor_, nullptr, this, nullptr);
    // The highlighter goes first, while the document it watches still exists.
    highlighter_.reset();
}

QPlainTextEdit* SyntaxTextView::textView() const { return editor_; }

// Pattern rules skip an invalid or empty pattern and drop zero-length matches. Keyword rules test
// each span between consecutive word boundaries against the set, so "iffy" is one span and does
// not match "if"; spans of spaces or punctuation match only a keyword equal to them.
std::vector<Token> SyntaxTextView::tokenize(const std::vector<TokenRule>& rules, const QString& source) {
    std::vector<Token> tokens;
    for (const TokenRule& rule : rules) {
        if (rule.keywords.empty()) {
            if (!rule.expression.isValid() || rule.expression.pattern().isEmpty()) continue;
            auto it = rule.expression.globalMatch(source);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                if (m.capturedLength() > 0) tokens.push_back({rule.type, {m.capturedStart(), m.capturedLength()}});
            }
            continue;
        }
        const std::unordered_set<QString> words(rule.keywords.begin(), rule.keywords.end());
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, source);
        qsizetype start = 0;
        for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
            if (end > start && words.count(source.mid(start, end - start)))
                tokens.push_back({rule.type, {start, end - start}});
            start = end;
        }
    }
    return tokens;
}

// For example, a document "a", U+2029, "b" reads "a\nb", and "a\r\nb" when crlf_ is set.
QString SyntaxTextView::text() const {
    QString text = withLineFeeds(editor_->document()->toRawText());
    if (crlf_) text.replace(QChar('\n'), QStringLiteral("\r\n"));
    return text;
}

void SyntaxTextView::setText(const QString& text) {
    // The line-break style is fixed from the given text before the document drops it.
    crlf_ = usesCrLfOnly(text);
    // setPlainText emits its signals synchronously, so the flag holds for all of them and the
    // delegate is not told.
    programmatic_ = true;
    editor_->setPlainText(text);
    // Reset after the replace, so the next selection is compared with an empty range at 0.
    lastSelection_ = NSRange{};
    programmatic_ = false;
}

void SyntaxTextView::setTheme(std::shared_ptr<const SyntaxTextViewTheme> theme) {
    theme_ = std::move(theme);
    applyTheme();
    // Tokens are marked stale because ensureTokens yields none without a theme, so a first theme
    // needs a fresh tokenising before rehighlight colours every block.
    dirty_ = true;
    highlighter_->rehighlight();
    updateGutter();
}

void SyntaxTextView::applyTheme() {
    // A null theme leaves the palette, font and formats as they were; highlightBlock then sets no
    // formats.
    if (!theme_) return;
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Base, theme_->backgroundColor().qColor());
    const TextAttributes global = theme_->globalAttributes();
    if (global.foregroundColor) palette.setColor(QPalette::Text, global.foregroundColor->qColor());
    editor_->setPalette(palette);
    editor_->setFont(theme_->font().qFont());
    highlighter_->formats[0] = formatFrom(global);
    // Each kind's attributes are asked with an empty-range token, so here they can depend only on
    // the type.
    for (int kind = 0; kind < kKinds; ++kind)
        highlighter_->formats[size_t(kind + 1)] =
            formatFrom(theme_->attributesFor(Token{TokenType(kind), {}}), highlighter_->formats[0]);
}

void SyntaxTextView::ensureTokens() {
    if (!dirty_) return;
    // kinds_ gets one entry per document unit, separators included, all -1; without a theme or a
    // delegate it stays so, and every block takes the base format.
    dirty_ = false;
    const QString source = withLineFeeds(editor_->document()->toRawText());
    kinds_.assign(size_t(source.size()), -1);
    if (!theme_ || !delegate) return;
    const std::vector<Token> tokens = tokenize(delegate->lexerForSource(source).getTokenRules(source), source);
    // Tokens are written in order, so a later token overwrites an earlier one where they overlap.
    // Ranges are clamped: a token at 8 of length 10 in a 12-unit text fills 8 to 12, and a
    // negative location starts at 0.
    for (const Token& t : tokens) {
        const auto from = size_t(std::clamp<std::int64_t>(t.range.location, 0, source.size()));
        const auto to = size_t(std::clamp<std::int64_t>(t.range.location + t.range.length, 0, source.size()));
        std::fill(kinds_.begin() + std::ptrdiff_t(from), kinds_.begin() + std::ptrdiff_t(to), std::int8_t(t.type));
    }
}

// A block that was never highlighted has state -1, which no fingerprint equals, so it is always
// coloured here.
void SyntaxTextView::recolourChangedBlocks() {
    ensureTokens();
    for (QTextBlock b = editor_->document()->begin(); b.isValid(); b = b.next())
        if (b.userState() != Highlighter::fingerprint(kinds_, b.position(), b.length())) highlighter_->rehighlightBlock(b);
}

// For example, 1234 lines with an 8-pixel '9' give 8 × 4 + 8 = 40, which beats a minimum of 32.
// Without a theme the width is 32, and an empty document still counts one digit.
int SyntaxTextView::gutterWidth() const {
    CGFloat minimum = kDefaultGutterWidth;
    int digitsWidth = 0;
    if (theme_) {
        minimum = theme_->gutterStyle().minimumWidth;
        if (const auto style = theme_->lineNumbersStyle()) {
            const int digits = int(QString::number(std::max(1, editor_->blockCount())).size());
            digitsWidth = QFontMetrics(style->font.qFont()).horizontalAdvance(QChar('9')) * digits + 2 * kGutterPadding;
        }
    }
    return std::max(int(std::ceil(minimum)), digitsWidth);
}

// Walks from the first visible block and stops at the first block whose top is below the viewport.
// Hidden blocks and blocks wholly above the viewport get no label; tops are shifted from viewport
// to gutter coordinates.
std::vector<SyntaxTextView::GutterLabel> SyntaxTextView::visibleLineNumbers() const {
    std::vector<GutterLabel> labels;
    const int bottom = editor_->viewport()->height();
    QTextBlock block = editor_->firstVisibleBlock();
    const QPointF offset = editor_->contentOffset();
    // The gutter starts at the editor's frame; the viewport below it.
    const int shift = editor_->viewport()->y() - gutter_->y();
    while (block.isValid()) {
        const QRectF r = editor_->blockBoundingGeometry(block).translated(offset);
        if (r.top() > bottom) break;
        if (block.isVisible() && r.bottom() >= 0)
            labels.push_back({QString::number(block.blockNumber() + 1), int(std::lround(r.top())) + shift});
        block = block.next();
    }
    return labels;
}

void SyntaxTextView::updateGutter() {
    // The margin reserves the gutter's width at the left of the viewport, and the gutter is laid
    // over that margin.
    editor_->setViewportMargins(gutterWidth(), 0, 0, 0);
    const QRect r = editor_->contentsRect();
    gutter_->setGeometry(r.left(), r.top(), gutterWidth(), r.height());
    gutter_->update();
}

void SyntaxTextView::setNeedsLayout() {
    updateGutter();
    editor_->viewport()->update();
}

void SyntaxTextView::resizeEvent(QResizeEvent* event) {
    UIView::resizeEvent(event);
    // The editor fills this view; its own resizeEvent then places the gutter.
    editor_->setGeometry(rect());
}
