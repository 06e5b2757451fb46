#pragma once
// Identity of an audio component (type, subtype, manufacturer: four-character
// codes, first character in the most significant byte) and the options a host
// gives when it instantiates one.

#include <cstdint>

using OSType = std::uint32_t;

struct AudioComponentDescription {
    OSType componentType = 0;
    OSType componentSubType = 0;
    OSType componentManufacturer = 0;
    std::uint32_t componentFlags = 0;
    std::uint32_t componentFlagsMask = 0;

    bool operator==(const AudioComponentDescription&) const = default;
};

using AudioComponentInstantiationOptions = std::uint32_t;
enum : AudioComponentInstantiationOptions {
    kAudioComponentInstantiation_LoadOutOfProcess = 1u,
    kAudioComponentInstantiation_LoadInProcess = 2u,
    kAudioComponentInstantiation_LoadedRemotely = 1u << 31,
};

// A four-character code from its text, e.g. fourCharCode("aumf").
constexpr OSType fourCharCode(const char (&text)[5]) {
    return (static_cast<OSType>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<OSType>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<OSType>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<OSType>(static_cast<unsigned char>(text[3]));
}
