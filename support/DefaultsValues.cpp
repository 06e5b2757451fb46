/*
 * Reads a PropertyList the way the user-defaults stores present it. number() yields a double for
 * integers, reals and booleans and nullopt otherwise. description() switches on kind() and
 * recurses through arrays and dictionaries, joining their items with ", ".
 */
#include "support/DefaultsValues.h"

#include "support/FileTexts.h"

#include "platform/foundation/CLocale.h"

namespace defaultsvalues {

using foundation::PropertyList;

std::optional<double> number(const PropertyList& value) {
    if (auto i = value.integer()) return static_cast<double>(*i);
    if (auto d = value.real()) return *d;
    if (auto b = value.boolean()) return *b ? 1.0 : 0.0;
    return std::nullopt;
}

namespace {
// The shortest text that reads back as the same number.
std::string realText(double d) {
    // Tries 6 through 16 significant digits in turn: 0.5 stops at the first try, and a value that
    // needs 17 digits falls through to the last line.
    for (int digits = 6; digits < 17; ++digits) {
        std::string text = foundation::formatC("%.*g", digits, d);
        if (foundation::parseDoubleC(text.c_str()) == d) return text;
    }
    return foundation::formatC("%.17g", d);
}
} // namespace

std::string description(const PropertyList& value) {
    switch (value.kind()) {
    // Each case dereferences only the accessor that matches kind().
    case PropertyList::Kind::String: return *value.string();
    case PropertyList::Kind::Integer: return filetexts::decimal(*value.integer());
    case PropertyList::Kind::Real: return realText(*value.real());
    case PropertyList::Kind::Boolean: return *value.boolean() ? "1" : "0";
    case PropertyList::Kind::Date: return filetexts::dateDescription(value.date()->timePoint());
    case PropertyList::Kind::Data:
        return "{length = " + filetexts::decimal(static_cast<std::int64_t>(value.data()->size())) + "}";
    case PropertyList::Kind::Array: {
        std::string text = "[";
        // The separator goes before every item but the first, since the text is still just "[" at
        // that point.
        for (const auto& item : *value.array()) text += (text.size() > 1 ? ", " : "") + description(item);
        return text + "]";
    }
    case PropertyList::Kind::Dictionary: {
        // In key order, as the stores list their own values.
        const Dictionary sorted(value.dictionary()->begin(), value.dictionary()->end());
        std::string text = "[";
        for (const auto& [key, item] : sorted) text += (text.size() > 1 ? ", " : "") + key + ": " + description(item);
        return text + "]";
    }
    }
    // Gives empty text for a kind that the switch does not list.
    return {};
}

} // namespace defaultsvalues
