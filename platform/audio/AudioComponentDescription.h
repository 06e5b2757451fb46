#pragma once
// Identity of an audio component (type, subtype, manufacturer: four-character
// codes, first character in the most significant byte) and the options a host
// gives when it instantiates one.

#include <cstdint>
#include <string>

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

// The four characters of a code ("aufx"); a byte outside printable ASCII shows as '?'.
inline std::string fourCharCodeText(OSType code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(code >> (24 - 8 * i));
        text[static_cast<std::size_t>(i)] = (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return text;
}
