#pragma once
// The host's MIDI input: a text file with one event a line,
// "<sample offset from start> <hex bytes>", e.g. "0 90 3C 64". Blank lines are
// skipped. Each message is checked (status byte first, data bytes below 0x80,
// the length its status needs, SysEx closed by F7) so the unit never sees a
// malformed one.

#include "platform/audio/RenderTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct HostMIDIEvent {
    AUEventSampleTime sampleOffset = 0;
    std::vector<std::uint8_t> bytes;

    bool operator==(const HostMIDIEvent&) const = default;
};

// Parses the text; events come back ordered by offset (equal offsets keep file
// order). Throws HostUsageError naming `sourceName` and the line on a bad line.
std::vector<HostMIDIEvent> parseHostMIDIEvents(const std::string& text, const std::string& sourceName);

// Reads and parses a file (HostUsageError when it cannot be read).
std::vector<HostMIDIEvent> readHostMIDIEventFile(const std::string& path);

// "90 3C 64": upper-case hex, one space between bytes.
std::string hexBytes(const std::uint8_t* bytes, std::size_t length);
