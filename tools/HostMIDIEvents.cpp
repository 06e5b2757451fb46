#include "tools/HostMIDIEvents.h"

#include "tools/HostOptions.h"
#include "tools/OptionChecks.h"

#include "platform/foundation/BoundedFile.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <sstream>

namespace {

std::optional<std::uint8_t> parseHexByte(const std::string& token) {
    if (token.empty() || token.size() > 2) return std::nullopt;
    unsigned value = 0;
    for (char c : token) {
        value <<= 4;
        if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

// The length a message with this status byte has; 0 for SysEx (closed by F7).
std::size_t messageLength(std::uint8_t status) {
    if (status < 0xF0) {
        const std::uint8_t kind = status & 0xF0;
        return (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    }
    switch (status) {
    case 0xF0: return 0;
    case 0xF1: case 0xF3: return 2;
    case 0xF2: return 3;
    default: return 1; // F6 and the real-time messages; F4, F5, F7 are refused before
    }
}

// Empty when the message is sound, else what is wrong with it.
std::string checkMessage(const std::vector<std::uint8_t>& bytes) {
    const std::uint8_t status = bytes.front();
    if (status < 0x80) return "the first byte must be a status byte (80 to FF)";
    if (status == 0xF4 || status == 0xF5 || status == 0xF7) return "undefined or stray status byte " + hexBytes(&status, 1);
    if (status == 0xF0) {
        if (bytes.size() < 2 || bytes.back() != 0xF7) return "a system-exclusive message must end with F7";
        for (std::size_t i = 1; i + 1 < bytes.size(); ++i)
            if (bytes[i] >= 0x80) return "data bytes must lie below 80";
        if (bytes.size() > std::numeric_limits<std::uint16_t>::max()) return "system-exclusive message too long";
        return {};
    }
    for (std::size_t i = 1; i < bytes.size(); ++i)
        if (bytes[i] >= 0x80) return "data bytes must lie below 80";
    const std::size_t expected = messageLength(status);
    if (bytes.size() != expected)
        return "status " + hexBytes(&status, 1) + " needs " + std::to_string(expected) + " byte(s), not " +
               std::to_string(bytes.size());
    return {};
}

} // namespace

std::string hexBytes(const std::uint8_t* bytes, std::size_t length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        if (i) text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

std::vector<HostMIDIEvent> parseHostMIDIEvents(const std::string& text, const std::string& sourceName) {
    std::vector<HostMIDIEvent> events;
    std::istringstream lines(text);
    std::string line;
    for (std::size_t lineNumber = 1; std::getline(lines, line); ++lineNumber) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream tokens(line);
        std::string offsetText;
        if (!(tokens >> offsetText)) continue; // blank line
        const auto fail = [&](const std::string& why) {
            throw HostUsageError(sourceName + ", line " + std::to_string(lineNumber) + ": " + why);
        };
        bool digitsOnly = offsetText.size() <= 18;
        for (char c : offsetText) digitsOnly = digitsOnly && c >= '0' && c <= '9';
        if (!digitsOnly) fail("the sample offset must be a whole number of 0 or more, not '" + offsetText + "'");
        HostMIDIEvent event;
        event.sampleOffset = std::stoll(offsetText);
        for (std::string token; tokens >> token;) {
            const auto byte = parseHexByte(token);
            if (!byte) fail("'" + token + "' is not a hex byte");
            event.bytes.push_back(*byte);
        }
        if (event.bytes.empty()) fail("no MIDI bytes after the sample offset");
        if (const std::string problem = checkMessage(event.bytes); !problem.empty()) fail(problem);
        events.push_back(std::move(event));
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const HostMIDIEvent& a, const HostMIDIEvent& b) { return a.sampleOffset < b.sampleOffset; });
    return events;
}

std::vector<HostMIDIEvent> readHostMIDIEventFile(const std::string& path) {
    return parseHostMIDIEvents(readInputFile("--midi", path, foundation::readlimit::MIDI_FILE), path);
}
