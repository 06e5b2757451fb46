/*
 * Converts one preset group to and from a property-list dictionary: parameters are written as
 * "param 0", "param 1" and so on in address order, and reading rebuilds them from every key
 * containing "param", each pointing back to this group so the group number reaches the callback.
 */
#include "audiounit/PresetGroup.h"

#include "audiounit/PresetValues.h"

#include <algorithm>
#include <charconv>

using foundation::PropertyList;
using foundation::PropertyListDictionary;

// stable_sort keeps parameters with equal addresses in their previous order.
void PresetGroup::sortParams() {
    std::stable_sort(params.begin(), params.end(),
                     [](const auto& a, const auto& b) { return a->address < b->address; });
}

PropertyListDictionary PresetGroup::toDictionary() {
    sortParams();
    PropertyListDictionary dict;
    dict.set("identifier", PropertyList(identifier));
    // fromDictionary never reads count; it takes every key containing "param".
    dict.set("count", PropertyList(static_cast<std::int64_t>(params.size())));
    for (std::size_t i = 0; i < params.size(); ++i)
        dict.set("param " + std::to_string(i), PropertyList(params[i]->toDictionary()));
    return dict;
}

void PresetGroup::fromDictionary(const PropertyListDictionary& dict, const std::string& key,
                                 const PresetParameterFound& found) {
    params.clear();
    // The identifier is taken first, so every parameter reports its group's number
    // whatever the order of the keys.
    if (const PropertyList* ident = dict.find("identifier")) {
        if (const auto* s = ident->string()) {
            identifier = *s;
            findGroupNumber();
        } else {
            presetvalues::skipPresetEntry(key + "/identifier", "not a text");
        }
    }
    for (const auto& [k, v] : dict) {
        if (k == "identifier" || k.find("param") == std::string::npos) continue;
        const std::string path = key + "/" + k;
        const auto* sub = v.dictionary();
        if (!sub) {
            presetvalues::skipPresetEntry(path, "not a dictionary");
            continue;
        }
        auto param = std::make_shared<PresetParam>();
        // Without shared ownership of this group the weak pointer is empty and the parameter
        // reports group 0.
        param->group = weak_from_this();
        if (param->fromDictionary(*sub, path, found)) params.push_back(std::move(param));
    }
    // Keys arrive in the dictionary's order, where "param 10" may come before "param 2"; sorting
    // restores address order.
    sortParams();
}

void PresetGroup::findGroupNumber() {
    std::string piece = identifier;
    // "MOQ Ornitone Global 3" gives 3, "group +7" gives 7, "group -2" gives -2;
    // "kGlobalParameters", a trailing blank or a value beyond int64 gives 0.
    if (auto blank = identifier.rfind(' '); blank != std::string::npos) piece = identifier.substr(blank + 1);
    const char* first = piece.data();
    const char* last = first + piece.size();
    if (first != last && *first == '+') ++first;
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(first, last, n);
    // "+-5" is no number; from_chars would take the "-5" after the plus.
    bool valid = ec == std::errc() && end == last && first != last &&
                 !(first != piece.data() && *first == '-');
    id = valid ? n : 0;
}
