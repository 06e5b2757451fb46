#pragma once
// Paragraph numbers drawn at the left of a laid-out text, one at the first line of
// each paragraph, right-aligned in a number column. A paragraph's number is found
// from the last one found, forwards or backwards, instead of counting from the
// start of the text; an edit before that point resets the cache. GUI thread only.

#include "platform/ui/CGGeometry.h"
#include "platform/ui/SyntaxTextView.h"

#include <QMetaObject>
#include <QPointer>
#include <QTextDocument>
#include <cstdint>

class LineNumberLayoutManager {
public:
    LineNumberLayoutManager() = default;
    // Lays out `document` and follows its edits.
    explicit LineNumberLayoutManager(QTextDocument* document);
    ~LineNumberLayoutManager();
    LineNumberLayoutManager(const LineNumberLayoutManager&) = delete;
    LineNumberLayoutManager& operator=(const LineNumberLayoutManager&) = delete;

    void setDocument(QTextDocument* document);
    QTextDocument* document() const { return document_; }

    // Where the last number was found (UTF-16 units) and its 0-based paragraph index.
    std::int64_t lastParaLocation = 0;
    std::int64_t lastParaNumber = 0;
    // Width of the number column; nothing sets it but a user of the class.
    CGFloat gutterWidth = 0;

    // The 0-based index of the paragraph starting at `range.location`; moves the cache there.
    virtual std::int64_t _paraNumber(NSRange range);
    // After every edit of the text: an edit before the cached place resets the cache.
    virtual void processEditing(NSRange editedRange, std::int64_t changeInLength, NSRange invalidatedRange);
    // Draws the numbers of the paragraphs whose first line lies in `glyphRange` into
    // the current graphics context, the text's origin at `origin`.
    virtual void drawBackground(NSRange glyphRange, CGPoint origin);

private:
    QPointer<QTextDocument> document_;
    QMetaObject::Connection edits_;
};
