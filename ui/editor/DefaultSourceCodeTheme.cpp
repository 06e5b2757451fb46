/*
 * Sets up the editor's fixed fonts and dark colours, maps each token kind to a colour, and
 * compares two themes field by field.
 */
#include "ui/editor/DefaultSourceCodeTheme.h"

namespace {
constexpr CGFloat kFontSize = 11;

// "Menlo" is in the platform's font table; the system font only stands in should
// the table ever lose it, so the editor still opens.
UIFont menlo() {
    if (auto font = UIFont::fontWithName("Menlo", kFontSize)) return *font;
    return UIFont::systemFontOfSize(kFontSize);
}
} // namespace

// The gutter is a shade darker than the editor background (21, 22, 31 against 31, 32, 41, out of
// 255) and at least 32 wide.
DefaultSourceCodeTheme::DefaultSourceCodeTheme()
    : lineNumbersStyle_(LineNumbersStyle{menlo(), UIColor::gray()}),
      gutterStyle_{UIColor(21 / 255.0, 22 / 255.0, 31 / 255.0, 1.0), 32},
      font_(menlo()),
      backgroundColor_(31 / 255.0, 32 / 255.0, 41 / 255.0, 1.0) {}

UIColor DefaultSourceCodeTheme::colorFor(TokenType type) const {
    switch (type) {
    case TokenType::plain: return UIColor::lightGray();
    case TokenType::number: return UIColor::systemYellow();
    case TokenType::string: return UIColor::systemTeal();
    case TokenType::identifier: return UIColor::systemOrange();
    case TokenType::keyword: return UIColor::systemPink();
    case TokenType::comment: return UIColor::gray();
    case TokenType::editorPlaceholder: return backgroundColor_;
    }
    // Reached only when `type` holds a value outside the listed enumerators; it falls back to the
    // plain-text colour.
    return UIColor::lightGray();
}

// Text that no rule colours is drawn in the theme font, in white.
TextAttributes DefaultSourceCodeTheme::globalAttributes() const { return {font_, UIColor::white()}; }

TextAttributes DefaultSourceCodeTheme::attributesFor(const Token& token) const {
    // No font is given, so a token keeps the global font and changes only its colour.
    return {std::nullopt, colorFor(token.type)};
}

// Line-number styles match when both are absent or both are present with the same font and colour.
// The has_value comparison comes first, so b's style is read only when a's is present.
bool operator==(const DefaultSourceCodeTheme& a, const DefaultSourceCodeTheme& b) {
    const bool sameNumbers = a.lineNumbersStyle_.has_value() == b.lineNumbersStyle_.has_value() &&
                             (!a.lineNumbersStyle_ || (a.lineNumbersStyle_->font == b.lineNumbersStyle_->font &&
                                                       a.lineNumbersStyle_->textColor == b.lineNumbersStyle_->textColor));
    return sameNumbers && a.gutterStyle_.backgroundColor == b.gutterStyle_.backgroundColor &&
           a.gutterStyle_.minimumWidth == b.gutterStyle_.minimumWidth && a.font_ == b.font_ &&
           a.backgroundColor_ == b.backgroundColor_;
}
