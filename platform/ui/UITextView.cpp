#include "platform/ui/UITextView.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

UITextView::UITextView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setUndoRedoEnabled(false); // a log is never undone; the undo stack would only grow
}

std::int64_t UITextView::length() const {
    // The document counts a paragraph separator per block after the first, as the
    // plain text counts its line feeds.
    return std::int64_t(document()->characterCount()) - 1;
}

void UITextView::append(const QString& text) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

void UITextView::removeFirst(std::int64_t count) {
    if (count <= 0) return;
    QTextCursor cursor(document());
    cursor.setPosition(0);
    cursor.setPosition(int(std::min<std::int64_t>(count, length())), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void UITextView::scrollRangeToVisible(const NSRange& range) {
    QTextCursor cursor(document());
    cursor.setPosition(int(std::clamp<std::int64_t>(range.location, 0, length())));
    setTextCursor(cursor);
    ensureCursorVisible();
}

void UITextView::scrollPositionToTop(std::int64_t position) {
    const int at = int(std::clamp<std::int64_t>(position, 0, length()));
    const QTextBlock block = document()->findBlock(at);
    if (!block.isValid()) return;
    // The vertical scroll bar counts lines, wrapped ones included.
    int line = block.firstLineNumber();
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0)
        line += std::max(0, layout->lineForTextPosition(at - block.position()).lineNumber());
    verticalScrollBar()->setValue(line);
}
