#pragma once
// A component manifest: the property list ("Info.plist") in a component folder
// that names a plug-in library, its entry and the component it provides.
// Manifests come from outside the program, so every field is checked before a
// library is ever opened: codes of four printable characters, numbers within
// 32 bits, a library path that stays inside its component folder, an entry that
// is a plain C name.
// Thread contract: pure functions, any thread.

#include "platform/audio/AudioComponentDescription.h"

#include <cstdint>
#include <optional>
#include <string>

struct ComponentManifest {
    AudioComponentDescription description; // the flags as given, the mask 0
    std::string name;                      // "Manufacturer: Name"
    std::uint32_t version = 0;
    std::string library;                   // relative to the component folder
    std::string entry;                     // the library's exported entry
};

// The file in a component folder that holds its manifest.
inline constexpr const char* COMPONENT_MANIFEST_FILE = "Info.plist";
// Manifests are small; a larger file is refused unread.
constexpr std::size_t COMPONENT_MANIFEST_MAX_BYTES = 64 * 1024;

// The manifest in `bytes` (XML or binary property list), or none with the
// reason in `why`.
std::optional<ComponentManifest> readComponentManifest(const std::string& bytes, std::string* why = nullptr);

// The name split the way component listings show it: "QLMR: MOQ Ornitone
// Extension" gives "QLMR" and "MOQ Ornitone Extension"; a name without ": "
// takes the manufacturer code as its manufacturer.
void splitComponentName(const ComponentManifest& manifest, std::string& manufacturer, std::string& name);
