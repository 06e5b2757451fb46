/*
 * Writes one parameter as address, identifier and value, and reads those keys back in any order,
 * ignoring any others.
 */
#include "audiounit/PresetParam.h"

#include "audiounit/PresetGroup.h"
#include "audiounit/PresetValues.h"

using foundation::PropertyList;
using foundation::PropertyListDictionary;

PropertyListDictionary PresetParam::toDictionary() const {
    PropertyListDictionary dict;
    dict.set("address", PropertyList(static_cast<std::int64_t>(address)));
    dict.set("identifier", PropertyList(identifier));
    dict.set("value", PropertyList(static_cast<double>(value)));
    return dict;
}

bool PresetParam::fromDictionary(const PropertyListDictionary& dict, const std::string& key,
                                 const PresetParameterFound& found) {
    // A parameter whose address or value is unusable is dropped whole: applying its
    // value at some other address would change the wrong parameter.
    for (const auto& [k, v] : dict) {
        if (k == "identifier") {
            if (const auto* s = v.string())
                identifier = *s;
            else
                presetvalues::skipPresetEntry(key + "/identifier", "not a text");
        } else if (k == "address") {
            auto a = presetvalues::toUInt64(v);
            if (!a) {
                presetvalues::skipPresetEntry(key, "the address is not a number in range");
                return false;
            }
            // A missing address or value key is no error: the field keeps its current value, 0 for
            // a new parameter.
            address = *a;
        } else if (k == "value") {
            auto f = presetvalues::toFloat(v);
            if (!f) {
                presetvalues::skipPresetEntry(key, "the value is not a finite number");
                // Returning here, before the callback, means a half-read entry is never reported.
                return false;
            }
            value = *f;
        }
    }
    auto g = group.lock();
    // Reporting waits until every key is read, so identifier and value are complete whatever the
    // key order; an expired or unset group reports 0.
    if (found) found(g ? g->id : 0, identifier, address, value);
    return true;
}
