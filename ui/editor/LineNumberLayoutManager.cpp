#include "ui/editor/LineNumberLayoutManager.h"

#include "platform/ui/NSStringDrawing.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <string>
#include <vector>

namespace {
constexpr CGFloat kRightMargin = 4;

// A line separator typed or pasted stays within its paragraph, shown as a break:
// it counts, as the compiler counts it, so the numbers after it are the compiler's rows.
bool isParagraphBreak(QChar c) {
    return c == QChar('\n') || c == QChar('\r') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator ||
           c == QChar(0x0085);
}

// The paragraphs of text[from, to), each with its separator ("\r\n" counts as one),
// clipped to the range: their start positions, in order.
std::vector<std::int64_t> paragraphStarts(const QString& text, std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> starts;
    std::int64_t i = from;
    while (i < to) {
        starts.push_back(i);
        while (i < to && !isParagraphBreak(text[qsizetype(i)])) ++i;
        if (i < to) {
            const bool crlf = text[qsizetype(i)] == QChar('\r') && i + 1 < to && text[qsizetype(i + 1)] == QChar('\n');
            i += crlf ? 2 : 1;
        }
    }
    return starts;
}
} // namespace

LineNumberLayoutManager::LineNumberLayoutManager(QTextDocument* document) { setDocument(document); }

LineNumberLayoutManager::~LineNumberLayoutManager() { QObject::disconnect(edits_); }

void LineNumberLayoutManager::setDocument(QTextDocument* document) {
    QObject::disconnect(edits_);
    document_ = document;
    if (!document) return;
    // The document reports edits only once it has a layout.
    document->documentLayout();
    edits_ = QObject::connect(document, &QTextDocument::contentsChange, [this](int from, int removed, int added) {
        processEditing(NSRange{from, added}, std::int64_t(added) - removed, NSRange{from, added});
    });
}

std::int64_t LineNumberLayoutManager::_paraNumber(NSRange range) {
    const std::int64_t location = range.location;
    if (location == lastParaLocation) return lastParaNumber;
    std::int64_t n = lastParaNumber;
    if (document_) {
        const QString text = document_->toRawText();
        const std::int64_t size = text.size();
        if (location < lastParaLocation) {
            const auto starts = paragraphStarts(text, std::max<std::int64_t>(0, location), std::min(lastParaLocation, size));
            for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
                --n;
                if (*it <= location) break;
            }
        } else {
            const auto starts = paragraphStarts(text, std::max<std::int64_t>(0, lastParaLocation), std::min(location, size));
            for (const std::int64_t start : starts) {
                ++n;
                if (start >= location) break;
            }
        }
    }
    lastParaLocation = location;
    lastParaNumber = n;
    return n;
}

void LineNumberLayoutManager::processEditing(NSRange, std::int64_t, NSRange invalidatedRange) {
    if (invalidatedRange.location < lastParaLocation) {
        lastParaLocation = 0;
        lastParaNumber = 0;
    }
}

void LineNumberLayoutManager::drawBackground(NSRange glyphRange, CGPoint origin) {
    if (!document_) return;
    const NSStringAttributes attributes; // the platform's default font and colour
    QAbstractTextDocumentLayout* layout = document_->documentLayout();
    const std::int64_t from = glyphRange.location, to = glyphRange.location + glyphRange.length;
    const QTextBlock last = document_->lastBlock();
    for (QTextBlock block = document_->findBlock(int(std::max<std::int64_t>(0, from))); block.isValid();
         block = block.next()) {
        const std::int64_t position = block.position();
        if (position >= to && !(block == last && position == to)) break;
        const QRectF blockRect = layout->blockBoundingRect(block);
        QTextLayout* lines = block.layout();
        if (!lines || lines->lineCount() == 0) continue;
        // Only a paragraph's first line gets a number; the line after a final line
        // feed is numbered when the range reaches the end of the text.
        const QTextLine first = lines->lineAt(0);
        const std::int64_t lineEnd = position + std::max(1, first.textLength());
        const bool inRange = block.length() <= 1 ? (position >= from && position <= to) : (lineEnd > from && position < to);
        if (!inRange) continue;
        const QRectF line = first.rect().translated(blockRect.topLeft());
        const CGRect numberRect{origin.x, line.top() + origin.y, gutterWidth, line.height()};
        const std::int64_t index = _paraNumber(NSRange{position, block.length() - 1});
        const std::string label = std::to_string(index + 1);
        const CGRect size = NSStringBoundingRect(label, CGSize{1e6, 1e6}, attributes);
        const CGRect box{numberRect.origin.x + numberRect.size.width - kRightMargin - size.size.width,
                         numberRect.origin.y, size.size.width, numberRect.size.height};
        NSStringDrawInRect(label, box, attributes);
    }
}
