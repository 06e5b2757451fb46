#pragma once
// Listener for the parameters a preset document reads: it hears of each one as it
// is read, before the document is complete.

#include "platform/audio/RenderTypes.h"

#include <cstdint>
#include <string>

class MOQPresetDelegate {
public:
    virtual ~MOQPresetDelegate() = default;
    virtual void onFoundParameter(std::int64_t group, const std::string& identifier, AUParameterAddress address,
                                  AUValue value) = 0;
};
