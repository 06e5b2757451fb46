/*
 * Finds the default script to compile: the factory copy under Documents first, then the bundle's
 * own resource. fromDocuments falls back to fromResources. fromResources hands on its path even
 * when the file is absent, so only an unknown resource folder yields no path.
 */
#include "audiounit/DefaultScriptLocator.h"

#include "support/Extensions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"

#include <filesystem>

namespace {
// An error from the query, such as a denied permission, counts as not existing instead of
// throwing.
bool existsAt(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}
const char* const kResourcesNotFound =
    "MOQ_Ornitone_Extension_AudioUnit::loadDefaultScriptFromResources() : ERROR: Resources not found.";
} // namespace

std::optional<std::string> DefaultScriptLocator::fromDocuments() {
    if (auto documents = foundation::documentsDirectory()) {
        std::string path = documents->appendingPathComponent("MOQ Ornitone/Factory Scripts/default.as").path();
        if (existsAt(path)) return path;
    }
    safeprint("MOQ_Ornitone_Extension_AudioUnit::loadDefaultScriptFromResources() : ERROR: Default script not found.");
    return fromResources();
}

std::optional<std::string> DefaultScriptLocator::fromResources() {
    auto resources = foundation::ownBundle().resourceURL();
    if (!resources) {
        safeprint(kResourcesNotFound);
        return std::nullopt;
    }
    std::string path = resources->appendingPathComponent("default.as").path();
    if (!existsAt(path)) safeprint(kResourcesNotFound);
    return path;
}
