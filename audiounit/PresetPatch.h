#pragma once
// The body of a preset document: component identity, version, number, name, the
// opaque data field, the parameter groups and the script link.

#include "platform/audio/AudioComponentDescription.h"
#include "audiounit/PresetGroup.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <memory>
#include <vector>

class MOQPreset;

class PresetPatch {
public:
    // `parent` is not owned; the document that makes the patch outlives it.
    explicit PresetPatch(MOQPreset* parent) : parent(parent) {}

    MOQPreset* parent;
    std::int64_t version = 1;
    OSType type = 0;
    OSType manufacturer = fourCharCode("QLMR");
    OSType subtype = 0;
    std::int64_t number = 0;
    std::string name = "Preset";
    foundation::PropertyListData data;
    std::vector<std::shared_ptr<PresetGroup>> groups;
    std::string link;

    foundation::PropertyListDictionary toDictionary();
    void fromDictionary(const foundation::PropertyListDictionary& dict);
    void saveToFile(const foundation::URL& url);
    void loadFromFile(const foundation::URL& url);
};
