#pragma once
// One parameter group of a preset document; its parameters are kept in
// ascending address order after every write and every read.

#include "audiounit/PresetParam.h"

#include <cstdint>
#include <memory>
#include <vector>

class PresetGroup : public std::enable_shared_from_this<PresetGroup> {
public:
    std::int64_t id = 0;
    std::string identifier = "group";
    std::vector<std::shared_ptr<PresetParam>> params;

    // Sorts `params` by address (the order stays in the document), then writes.
    foundation::PropertyListDictionary toDictionary();
    // Must be called on a group held by a shared_ptr (parameters point back to it).
    void fromDictionary(const foundation::PropertyListDictionary& dict, const std::string& key = "group",
                        const PresetParameterFound& found = {});
    // The group number: the identifier's last blank-separated piece as a signed
    // decimal, 0 when that piece is not such a number.
    void findGroupNumber();

private:
    void sortParams();
};
