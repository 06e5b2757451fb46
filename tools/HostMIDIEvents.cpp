#include "tools/HostMIDIEvents.h"

#include "tools/HostOptions.h"
#include "tools/OptionChecks.h"

#include "platform/audio/MIDIMessageLength.h"
#include "platform/foundation/BoundedFile.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <cstring>
#include <string_view>

namespace {

std::optional<std::uint8_t> parseHexByte(std::string_view token) {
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

// What the former stream reading took for a gap between tokens.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Records an event of `length` bytes takes: its own and those its bytes run on into.
std::size_t recordsFor(std::size_t length) {
    const std::size_t bytes = offsetof(AUMIDIEvent, data) + length;
    return (bytes + sizeof(AUMIDIEvent) - 1) / sizeof(AUMIDIEvent);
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
    const std::size_t expected = midiMessageLength(status);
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

const std::uint8_t* HostMIDIEventList::bytes(std::size_t i) const {
    // A long message continues past the record's three-byte array, in the records after it.
    return reinterpret_cast<const std::uint8_t*>(&record(i)) + offsetof(AUMIDIEvent, data);
}

HostMIDIEvent HostMIDIEventList::operator[](std::size_t i) const {
    return {sampleOffset(i), std::vector<std::uint8_t>(bytes(i), bytes(i) + length(i))};
}

void HostMIDIEventList::append(AUEventSampleTime sampleOffset, const std::uint8_t* bytes, std::size_t length) {
    order_.push_back(static_cast<std::uint32_t>(slots_.size()));
    const std::size_t records = recordsFor(length);
    slots_.resize(slots_.size() + records, AUMIDIEvent{});
    AUMIDIEvent& midi = slots_[order_.back()];
    midi.eventSampleTime = sampleOffset;
    midi.eventType = bytes[0] == 0xF0 ? AURenderEventMIDISysEx : AURenderEventMIDI;
    midi.length = static_cast<std::uint16_t>(length);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&midi) + offsetof(AUMIDIEvent, data), bytes, length);
}

void HostMIDIEventList::sortByTime() {
    const auto earlier = [this](std::uint32_t a, std::uint32_t b) {
        // Records lie in file order: the record index keeps equal offsets in it, with no buffer.
        const auto ta = slots_[a].eventSampleTime, tb = slots_[b].eventSampleTime;
        return ta < tb || (ta == tb && a < b);
    };
    if (!std::is_sorted(order_.begin(), order_.end(), earlier)) std::sort(order_.begin(), order_.end(), earlier);
}

namespace {
// The file's own text in an error line: printable ASCII as it is, any other byte
// (a NUL, a control character, a byte of another encoding) as \xHH, and no more
// than a few dozen characters, so the error stays one readable line.
std::string quotedFromFile(std::string_view text) {
    constexpr std::size_t SHOWN = 32;
    std::string quoted = "'";
    for (const char c : text.substr(0, SHOWN)) {
        const auto byte = static_cast<std::uint8_t>(c);
        quoted += byte >= 0x20 && byte < 0x7F ? std::string(1, c) : "\\x" + hexBytes(&byte, 1);
    }
    if (text.size() > SHOWN) quoted += "…";
    return quoted + "'";
}

// Calls take(offset, bytes, length) for each event line in file order. Throws
// HostUsageError naming `sourceName` and the line on a bad line.
template <typename Take>
void forEachEventLine(const std::string& text, const std::string& sourceName, Take&& take) {
    std::vector<std::uint8_t> bytes;
    std::size_t lineNumber = 0;
    for (std::size_t at = 0; at < text.size();) {
        ++lineNumber;
        std::size_t lineEnd = text.find('\n', at);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        const std::string_view line(text.data() + at, lineEnd - at);
        at = lineEnd + 1;
        const auto fail = [&](const std::string& why) {
            throw HostUsageError(sourceName + ", line " + std::to_string(lineNumber) + ": " + why);
        };
        std::size_t pos = 0;
        const auto nextToken = [&]() -> std::string_view {
            while (pos < line.size() && isBlank(line[pos])) ++pos;
            const std::size_t from = pos;
            while (pos < line.size() && !isBlank(line[pos])) ++pos;
            return line.substr(from, pos - from);
        };
        const std::string_view offsetText = nextToken();
        if (offsetText.empty()) continue; // blank line
        // At most 18 digits after leading zeros: the largest such offset fits the event's time.
        constexpr std::size_t mostDigits = 18;
        bool digitsOnly = true;
        std::size_t significant = 0;
        AUEventSampleTime offset = 0;
        for (char c : offsetText) {
            digitsOnly = digitsOnly && c >= '0' && c <= '9';
            if (!digitsOnly) break;
            if (significant > 0 || c != '0') ++significant;
            if (significant <= mostDigits) offset = offset * 10 + (c - '0');
        }
        if (!digitsOnly) fail("the sample offset must be a whole number of 0 or more, not " + quotedFromFile(offsetText));
        if (significant > mostDigits)
            fail("the sample offset " + quotedFromFile(offsetText) + " is too large: the largest accepted is " +
                 std::string(mostDigits, '9'));
        bytes.clear();
        for (std::string_view token = nextToken(); !token.empty(); token = nextToken()) {
            const auto byte = parseHexByte(token);
            if (!byte) fail(quotedFromFile(token) + " is not a hex byte");
            bytes.push_back(*byte);
        }
        if (bytes.empty()) fail("no MIDI bytes after the sample offset");
        if (const std::string problem = checkMessage(bytes); !problem.empty()) fail(problem);
        take(offset, bytes.data(), bytes.size());
    }
}
} // namespace

HostMIDIEventList parseHostMIDIEvents(const std::string& text, const std::string& sourceName) {
    // The lines are read twice: once to count what the events need, once to keep
    // them, so the lists hold that and no more (blank lines take nothing) and never
    // grow by copying while they fill.
    std::size_t eventCount = 0, recordCount = 0;
    forEachEventLine(text, sourceName, [&](AUEventSampleTime, const std::uint8_t*, std::size_t length) {
        ++eventCount;
        recordCount += recordsFor(length);
    });
    HostMIDIEventList events;
    // A reader may take the last record for a whole render event, which is larger.
    const std::size_t trailing = recordsFor(sizeof(AURenderEvent));
    events.order_.reserve(eventCount);
    events.slots_.reserve(recordCount + trailing);
    forEachEventLine(text, sourceName, [&](AUEventSampleTime offset, const std::uint8_t* bytes, std::size_t length) {
        events.append(offset, bytes, length);
    });
    events.sortByTime();
    events.slots_.resize(events.slots_.size() + trailing, AUMIDIEvent{});
    return events;
}

HostMIDIEventList readHostMIDIEventFile(const std::string& path) {
    return parseHostMIDIEvents(readInputFile("--midi", path, foundation::readlimit::MIDI_FILE), path);
}
