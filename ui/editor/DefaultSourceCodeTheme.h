#pragma once
// The editor's colour theme: a dark background, a monospaced font and one system
// colour per token kind. A value type; fixed when made. Fonts and colours are
// handed to Qt on the GUI thread.

#include "platform/ui/SyntaxTextView.h"

class DefaultSourceCodeTheme : public SyntaxTextViewTheme {
public:
    DefaultSourceCodeTheme();

    UIFont font() const override { return font_; }
    UIColor backgroundColor() const override { return backgroundColor_; }
    std::optional<LineNumbersStyle> lineNumbersStyle() const override { return lineNumbersStyle_; }
    GutterStyle gutterStyle() const override { return gutterStyle_; }
    // A placeholder takes the background's colour, so only its frame of text shows.
    UIColor colorFor(TokenType type) const override;
    TextAttributes globalAttributes() const override;
    TextAttributes attributesFor(const Token& token) const override;

    friend bool operator==(const DefaultSourceCodeTheme& a, const DefaultSourceCodeTheme& b);

private:
    std::optional<LineNumbersStyle> lineNumbersStyle_;
    GutterStyle gutterStyle_;
    UIFont font_;
    UIColor backgroundColor_;
};
