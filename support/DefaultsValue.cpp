/*
 * Turns a DefaultsValue into a number or into its default text. number() writes integers, reals
 * and booleans into the caller's scratch and returns a pointer to it, so the result is valid only
 * while that scratch lives. description() visits the stored variant and recurses through arrays
 * and dictionaries; dictionary items come out in the map's key order.
 */
#include "DefaultsValue.h"

#include "foundation/CLocale.h"

// Text, date, data, array and dictionary values give null and leave scratch untouched; true gives
// 1.0.
const double* DefaultsValue::number(double& scratch) const {
    if (auto i = get<std::int64_t>()) scratch = static_cast<double>(*i);
    else if (auto d = get<double>()) scratch = *d;
    else if (auto b = get<bool>()) scratch = *b ? 1.0 : 0.0;
    else return nullptr;
    return &scratch;
}

std::string DefaultsValue::description() const {
    struct Describe {
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(std::int64_t i) const { return filetexts::decimal(i); }
        std::string operator()(double d) const {
            // The shortest text that reads back as the same number.
            for (int digits = 6; digits < 17; ++digits) {
                std::string text = foundation::formatC("%.*g", digits, d);
                if (foundation::parseDoubleC(text.c_str()) == d) return text;
            }
            return foundation::formatC("%.17g", d);
        }
        std::string operator()(bool b) const { return b ? "1" : "0"; }
        std::string operator()(Date d) const { return filetexts::dateDescription(d); }
        std::string operator()(const Data& data) const {
            return "{length = " + filetexts::decimal(static_cast<std::int64_t>(data.size())) + "}";
        }
        std::string operator()(const Array& array) const {
            std::string text = "[";
            for (const auto& item : array) text += (text.size() > 1 ? ", " : "") + item.description();
            return text + "]";
        }
        std::string operator()(const Dictionary& dict) const {
            std::string text = "[";
            for (const auto& [key, item] : dict) text += (text.size() > 1 ? ", " : "") + key + ": " + item.description();
            return text + "]";
        }
    };
    return std::visit(Describe{}, value_);
}
