#pragma once
// What the plug-in's window asks of its audio unit. The window lives in a library
// of its own, loaded only when a host asks for the view, and links none of the
// unit's code: it reaches the unit through these virtual calls, which run the
// unit's code in the plug-in library that made it. Any thread that may call the
// unit's own operations.

#include "platform/audio/AUAudioUnit.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <optional>
#include <string>

class ViewedAudioUnit : public AUAudioUnit {
public:
    // Sets the tree's parameter when the value differs, then hands the value to the kernel.
    virtual void setParameter(std::int32_t address, AUValue value) = 0;
    // Writes the present state as a user preset named `filename`.
    virtual void savePresetFile(const std::string& filename) = 0;
    // Loads a preset file; false when it could not be read.
    virtual bool loadPresetFile(const foundation::URL& url) = 0;
    // Hands the path to the kernel, which builds it at its next render segment.
    virtual void compileScript(const std::string& path) = 0;
    // The script the unit runs, if any.
    virtual std::optional<std::string> getScript() = 0;
    // The next line the script printed, if any.
    virtual std::optional<std::string> popPrintedString() = 0;
};
