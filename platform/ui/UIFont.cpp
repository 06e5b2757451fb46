#include "platform/ui/UIFont.h"

#include <array>
#include <cmath>

namespace {
struct FontMapping {
    const char* name;
    const char* family;
    bool bold;
};
constexpr std::array<FontMapping, 3> kFonts{{
    {"HelveticaNeue", "Nimbus Sans", false},
    {"HelveticaNeue-CondensedBold", "Nimbus Sans Narrow", true},
    {"Menlo", "DejaVu Sans Mono", false},
}};
} // namespace

UIFont::UIFont(std::string name, std::string family, bool bold, CGFloat size)
    : name_(std::move(name)), family_(std::move(family)), bold_(bold), size_(size) {}

std::optional<UIFont> UIFont::fontWithName(const std::string& name, CGFloat size) {
    for (const auto& f : kFonts)
        if (name == f.name) return UIFont(name, f.family, f.bold, size);
    return std::nullopt;
}

UIFont UIFont::systemFontOfSize(CGFloat size) { return UIFont("system", "DejaVu Sans", false, size); }

QFont UIFont::qFont() const {
    QFont font(QString::fromStdString(family_));
    font.setStyleHint(family_ == "DejaVu Sans Mono" ? QFont::Monospace : QFont::SansSerif);
    // Qt takes whole pixel sizes; the drawing code uses whole sizes.
    const double px = std::isfinite(size_) ? std::round(size_) : 12.0;
    font.setPixelSize(px < 1 ? 1 : int(px));
    font.setBold(bold_);
    // Unhinted outlines keep text the same width at every scale of the drawing.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
