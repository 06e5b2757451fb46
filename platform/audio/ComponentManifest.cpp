/*
 * Reads and checks a component manifest from raw bytes. The steps are a size cap, a property-list
 * parse, a top-level dictionary check, and then the fields in a fixed order. Each helper returns
 * false or null and records a reason through fail, and the `||` chain stops at the first failure,
 * so the caller sees only that reason. After all fields are read, the library path and the entry
 * name are checked. A null why drops every reason, but the result is the same. splitComponentName
 * separately divides an already checked name.
 */
#include "platform/audio/ComponentManifest.h"

#include "platform/foundation/PropertyList.h"

#include <limits>

namespace {

using foundation::PropertyList;
using foundation::PropertyListDictionary;

// Returning false lets each check fail and leave in one statement.
bool fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

// The key's value, or null with the reason.
const PropertyList* required(const PropertyListDictionary& dict, const char* key, std::string* why) {
    const PropertyList* value = dict.find(key);
    // The reason is recorded here, and the null result tells the caller to stop.
    if (!value) fail(why, std::string("the key \"") + key + "\" is missing");
    return value;
}

// The key's text, or null with the reason.
const std::string* requiredText(const PropertyListDictionary& dict, const char* key, std::string* why) {
    const PropertyList* value = required(dict, key, why);
    if (!value) return nullptr;
    const std::string* text = value->string();
    if (!text) fail(why, std::string("\"") + key + "\" is not a text");
    return text;
}

bool readCode(const PropertyListDictionary& dict, const char* key, OSType& code, std::string* why) {
    const std::string* text = requiredText(dict, key, why);
    if (!text) return false;
    // The size is counted in bytes, so a multibyte UTF-8 character counts as several bytes and
    // then fails the printable test below, because its bytes are 0x80 or higher.
    if (text->size() != 4) return fail(why, std::string("\"") + key + "\" must have four characters");
    code = 0;
    for (char c : *text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) return fail(why, std::string("\"") + key + "\" holds a character that is not printable");
        // Each byte shifts the earlier ones up, so the first character ends in the most
        // significant byte: "abcd" gives 0x61626364, the same layout as fourCharCode.
        code = (code << 8) | byte;
    }
    return true;
}

bool readNumber(const PropertyListDictionary& dict, const char* key, std::uint32_t& number, std::string* why) {
    const PropertyList* value = required(dict, key, why);
    if (!value) return false;
    const std::int64_t* integer = value->integer();
    if (!integer) return fail(why, std::string("\"") + key + "\" is not a whole number");
    // Both ends are checked on the 64-bit value before narrowing: -1 and 4294967296 are refused,
    // and 4294967295 is accepted.
    if (*integer < 0 || *integer > std::numeric_limits<std::uint32_t>::max())
        return fail(why, std::string("\"") + key + "\" lies outside 0 to 4294967295");
    number = static_cast<std::uint32_t>(*integer);
    return true;
}

bool readText(const PropertyListDictionary& dict, const char* key, std::string& text, std::string* why) {
    const std::string* found = requiredText(dict, key, why);
    if (!found) return false;
    if (found->empty()) return fail(why, std::string("\"") + key + "\" is empty");
    // The library path and the entry later go to the loader as C strings, where an embedded NUL
    // would cut them short.
    if (found->find('\0') != std::string::npos) return fail(why, std::string("\"") + key + "\" holds a NUL character");
    text = *found;
    return true;
}

// The library is opened by the path the manifest gives, so the path must not
// leave the component folder nor let the loader search for it.
bool checkLibraryPath(const std::string& path, std::string* why) {
    // front() is always valid here because readText has already refused an empty path.
    if (path.front() == '/') return fail(why, "the library path \"" + path + "\" is absolute");
    std::size_t start = 0;
    // The path is split on '/', and `<=` also visits a final empty segment. Only a segment that is
    // exactly ".." is refused, so "a/../b" fails and "a/..b" passes. Empty segments, as in "a//b",
    // pass.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return fail(why, "the library path \"" + path + "\" leaves the component folder");
        start = end + 1;
    }
    return true;
}

bool checkEntryName(const std::string& name, std::string* why) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // The underscore counts as a letter, and digits are allowed only after the first
        // character: "_init2" passes, while "2init" and "my-entry" fail.
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) return fail(why, "the entry \"" + name + "\" is not a C name");
    }
    return true;
}

} // namespace

std::optional<ComponentManifest> readComponentManifest(const std::string& bytes, std::string* why) {
    // The size is checked first, so an oversized file never reaches the parser.
    if (bytes.size() > COMPONENT_MANIFEST_MAX_BYTES) {
        fail(why, "the manifest is larger than " + std::to_string(COMPONENT_MANIFEST_MAX_BYTES) + " bytes");
        return std::nullopt;
    }
    std::string parseError;
    const auto list = foundation::propertyListFromData(bytes, nullptr, &parseError);
    if (!list) {
        fail(why, "not a property list (" + parseError + ")");
        return std::nullopt;
    }
    const PropertyListDictionary* dict = list->dictionary();
    if (!dict) {
        fail(why, "the manifest is not a dictionary");
        return std::nullopt;
    }
    ComponentManifest manifest;
    // The order of this chain decides which reason is reported when several fields are bad. The
    // flags mask is not read and stays 0.
    if (!readCode(*dict, "type", manifest.description.componentType, why) ||
        !readCode(*dict, "subtype", manifest.description.componentSubType, why) ||
        !readCode(*dict, "manufacturer", manifest.description.componentManufacturer, why) ||
        !readNumber(*dict, "flags", manifest.description.componentFlags, why) ||
        !readText(*dict, "name", manifest.name, why) || !readNumber(*dict, "version", manifest.version, why) ||
        !readText(*dict, "library", manifest.library, why) || !readText(*dict, "entry", manifest.entry, why) ||
        !checkLibraryPath(manifest.library, why) || !checkEntryName(manifest.entry, why))
        return std::nullopt;
    return manifest;
}

void splitComponentName(const ComponentManifest& manifest, std::string& manufacturer, std::string& name) {
    // The name is split at the first ": ", so "A: B: C" gives the manufacturer "A" and the name
    // "B: C".
    const auto colon = manifest.name.find(": ");
    if (colon == std::string::npos) {
        manufacturer = fourCharCodeText(manifest.description.componentManufacturer);
        name = manifest.name;
        return;
    }
    manufacturer = manifest.name.substr(0, colon);
    name = manifest.name.substr(colon + 2);
}
