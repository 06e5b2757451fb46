/*
 * Reads and writes a whole preset document: the header fields (version, component codes, number,
 * name, data, link) and its groups as "group 0", "group 1" and so on. Reading clears the groups,
 * takes keys in any order, copies each valid component code into the parent preset's component
 * description when a parent is set, and hands every group parameter to MOQPreset::foundParameter.
 * saveToFile serialises to XML and writes atomically; loadFromFile checks the path, reads with a
 * size limit, parses, requires a dictionary at the root and then reads it.
 */
#include "audiounit/PresetPatch.h"

#include "support/Extensions.h"
#include "audiounit/MOQPreset.h"
#include "audiounit/PresetValues.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BoundedFile.h"

#include <filesystem>
#include <optional>

using foundation::PropertyList;
using foundation::PropertyListDictionary;

PropertyListDictionary PresetPatch::toDictionary() {
    PropertyListDictionary dict;
    dict.set("version", PropertyList(version));
    dict.set("type", PropertyList(type));
    dict.set("manufacturer", PropertyList(manufacturer));
    dict.set("subtype", PropertyList(subtype));
    dict.set("number", PropertyList(number));
    dict.set("name", PropertyList(name));
    dict.set("data", PropertyList(data));
    // count is never read back; fromDictionary takes every key containing "group".
    dict.set("count", PropertyList(static_cast<std::int64_t>(groups.size())));
    for (std::size_t i = 0; i < groups.size(); ++i)
        dict.set("group " + std::to_string(i), PropertyList(groups[i]->toDictionary()));
    dict.set("link", PropertyList(link));
    return dict;
}

void PresetPatch::fromDictionary(const PropertyListDictionary& dict) {
    using namespace presetvalues;
    groups.clear();
    // A value that is not a valid code is logged and leaves both the field and the parent's
    // description unchanged.
    auto readCode = [&](const std::string& key, const PropertyList& v, OSType& field, OSType AudioComponentDescription::*member) {
        auto code = toUInt32(v);
        if (!code) return skipPresetEntry(key, "not a four-character code");
        field = *code;
        if (parent) parent->componentDescription.*member = *code;
    };
    for (const auto& [key, v] : dict) {
        if (key == "version") {
            if (auto n = toInt64(v)) version = *n;
            else skipPresetEntry(key, "not a number in range");
        } else if (key == "type") {
            readCode(key, v, type, &AudioComponentDescription::componentType);
        } else if (key == "manufacturer") {
            readCode(key, v, manufacturer, &AudioComponentDescription::componentManufacturer);
        } else if (key == "subtype") {
            readCode(key, v, subtype, &AudioComponentDescription::componentSubType);
        } else if (key == "number") {
            if (auto n = toInt64(v)) number = *n;
            else skipPresetEntry(key, "not a number in range");
        } else if (key == "name") {
            if (const auto* s = v.string()) name = *s;
            else skipPresetEntry(key, "not a text");
        } else if (key == "data") {
            if (const auto* d = v.data()) data = *d;
            else skipPresetEntry(key, "not a byte string");
        } else if (key.find("group") != std::string::npos) {
            const auto* sub = v.dictionary();
            if (!sub) {
                skipPresetEntry(key, "not a dictionary");
                continue;
            }
            // make_shared gives the group the shared ownership its fromDictionary needs for the
            // parameters' back pointers; the group is kept even when none of its parameters
            // survive.
            auto group = std::make_shared<PresetGroup>();
            groups.push_back(group);
            group->fromDictionary(*sub, key, &MOQPreset::foundParameter);
        } else if (key == "link") {
            if (const auto* s = v.string()) link = *s;
            else skipPresetEntry(key, "not a text");
        }
    }
}

void PresetPatch::saveToFile(const foundation::URL& url) {
    std::string reason;
    auto xml = foundation::propertyListXMLData(PropertyList(toDictionary()), &reason);
    if (!xml) {
        safeprint("MOQPreset::loadFromFile() : ERROR: Could not serialize.");
        return;
    }
    if (!foundation::writeFileAtomically(url, *xml, &reason))
        safeprint("MOQPreset::loadFromFile() : ERROR: Could not save the file '" + url.path() + "'. (" + reason + ")");
}

void PresetPatch::loadFromFile(const foundation::URL& url) {
    const std::string& path = url.path();
    std::error_code ec;
    // The error_code overload does not throw; a failed check counts as a missing path.
    if (!std::filesystem::exists(path, ec)) {
        safeprint("MOQPreset::loadFromFile() : ERROR: The path " + path + " does not exist.");
        return;
    }
    std::string bytes;
    const auto read = foundation::readBoundedFile(path, foundation::readlimit::PROPERTY_LIST, bytes);
    // tooLarge passes on so it is reported below in the same form as a parse failure.
    if (read != foundation::FileReadStatus::ok && read != foundation::FileReadStatus::tooLarge) {
        safeprint("MOQPreset::loadFromFile() : ERROR: The file is not readable.");
        return;
    }
    // Stays XML when parsing never runs; the parser may replace it with the format it found.
    auto format = foundation::PropertyListFormat::XML;
    std::string reason;
    // A file too large to be a preset is refused unread, in the words the parser uses for one.
    std::optional<PropertyList> plist;
    if (read == foundation::FileReadStatus::tooLarge)
        reason = "the property list is larger than " + foundation::byteCountText(foundation::readlimit::PROPERTY_LIST);
    else
        plist = foundation::propertyListFromData(bytes, &format, &reason);
    const PropertyListDictionary* dict = plist ? plist->dictionary() : nullptr;
    if (plist && !dict) reason = "The property list is not a dictionary.";
    if (!dict) {
        safeprint("MOQPreset::loadFromFile() : ERROR: Could not read the file '" + path + "': " + reason +
                  ", Format: " + foundation::propertyListFormatName(format));
        return;
    }
    // Only groups are cleared; header fields absent from the file keep their earlier values.
    fromDictionary(*dict);
}
