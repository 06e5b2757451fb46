#pragma once
// A read-only scrolling text view for running logs: the text in UTF-8 at the
// boundary, lengths and ranges in UTF-16 units as the view counts them. GUI thread.

#include "platform/ui/SyntaxTextView.h"

#include <QPlainTextEdit>
#include <string>

class UITextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit UITextView(QWidget* parent = nullptr);

    std::string text() const { return toPlainText().toStdString(); }
    void setText(const std::string& text) { setPlainText(QString::fromStdString(text)); }
    // The text's length in UTF-16 units.
    std::int64_t length() const;
    // Appends at the end, no line break added.
    void append(const QString& text);
    // Removes the first `count` UTF-16 units.
    void removeFirst(std::int64_t count);
    // Scrolls until the range's start is on screen.
    void scrollRangeToVisible(const NSRange& range);
    // Scrolls so that the line holding `position` (UTF-16 units) is the top line shown,
    // or as near the top as the text's end allows.
    void scrollPositionToTop(std::int64_t position);
};
