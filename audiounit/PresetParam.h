#pragma once
// One saved parameter of a preset document.

#include "platform/audio/RenderTypes.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class PresetGroup;

// Receives each parameter a preset document reads: group number, identifier,
// address, value. The document that reads hands it down.
using PresetParameterFound = std::function<void(std::int64_t, const std::string&, AUParameterAddress, AUValue)>;

class PresetParam {
public:
    std::weak_ptr<PresetGroup> group; // set only while a dictionary is read
    AUParameterAddress address = 0;
    std::string identifier = "parameter";
    AUValue value = 0.0f;

    foundation::PropertyListDictionary toDictionary() const;
    // Reads one parameter entry and reports it to `found`.
    // Returns false, reporting nothing, when the entry's address or value cannot
    // be used (the entry is then skipped with a line); `key` names it in that line.
    bool fromDictionary(const foundation::PropertyListDictionary& dict, const std::string& key = "param",
                        const PresetParameterFound& found = {});
};
