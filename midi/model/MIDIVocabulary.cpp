/*
 * Maps MIDI status bytes, controller numbers and meta types to display names and to their typed
 * values. Each kind has one table of byte-and-name rows, searched front to back. fromRawValue
 * accepts a byte only when the kind has a case for it, while getName falls back to a fixed text
 * for any byte without a row. Status and meta cases match their table rows exactly, but
 * controllers are checked by range, so some controller cases have no name row.
 */
#include "midi/model/MIDIVocabulary.h"

#include "platform/foundation/CLocale.h"

#include <array>
#include <utility>

namespace {

using Row = std::pair<std::uint8_t, const char*>;

// Looked up in order; the first row with the byte wins.
template <std::size_t N>
const char* nameOf(const std::array<Row, N>& rows, std::uint8_t number) {
    // Linear search, since the tables are small and not sorted by byte (the meta table lists 0xFF
    // before 0xF1).
    for (const auto& [raw, name] : rows)
        if (raw == number) return name;
    return nullptr;
}

template <std::size_t N>
bool hasRow(const std::array<Row, N>& rows, std::uint8_t number) {
    // Every row carries a non-null name, so a null from nameOf means only that no row has the
    // byte.
    return nameOf(rows, number) != nullptr;
}

// Two uppercase hex digits, zero-padded: 7 gives "0x07", 0x90 gives "0x90".
std::string hexByte(std::uint8_t value) { return foundation::formatC("0x%02X", value); }

// Channel voice rows hold the status with the channel bits clear, so only those exact bytes match.
const std::array<Row, 23> statusRows{{
    {0x80, "Note Off"}, {0x90, "Note On"}, {0xA0, "Polyphonic Pressure"}, {0xB0, "Control Change"},
    {0xC0, "Program Change"}, {0xD0, "Channel Pressure"}, {0xE0, "Pitch Bend"}, {0xF0, "System Exclusive"},
    {0xF1, "MIDI Time Code"}, {0xF2, "Song Position Pointer"}, {0xF3, "Song Select"},
    {0xF4, "Unknown MIDI Status"}, {0xF5, "Unknown MIDI Status"}, {0xF6, "Tune Request"},
    {0xF7, "End Of System Exclusive"}, {0xF8, "MIDI Clock"}, {0xF9, "Unknown MIDI Status"}, {0xFA, "Start"},
    {0xFB, "Continue"}, {0xFC, "Stop"}, {0xFD, "Unknown MIDI Status"}, {0xFE, "Active Sensing"},
    {0xFF, "System Reset"},
}};

const std::array<Row, 57> controllerRows{{
    {0x00, "Bank Select MSB"}, {0x01, "Modulation Wheel"}, {0x02, "Breath Controller"},
    {0x04, "Foot Controller"}, {0x05, "Portamento Time"}, {0x06, "Data Entry"}, {0x07, "Main Volume"},
    {0x08, "Balance"}, {0x0A, "Panorama"}, {0x0B, "Expression"}, {0x0C, "Effect Control 1"},
    {0x0D, "Effect Control 2"}, {0x10, "General Purpose 1"}, {0x11, "General Purpose 2"},
    {0x12, "General Purpose 3"}, {0x13, "General Purpose 4"}, {0x20, "Bank Select LSB"}, {0x40, "Hold 1"},
    {0x41, "Portamento"}, {0x42, "Sostenuto"}, {0x43, "Soft Pedal"}, {0x44, "Legato Footswitch"},
    {0x45, "Hold 2"}, {0x46, "Sound Controller 1"}, {0x47, "Sound Controller 2"}, {0x48, "Sound Controller 3"},
    {0x49, "Sound Controller 4"}, {0x4A, "Sound Controller 5"}, {0x4B, "Sound Controller 6"},
    {0x4C, "Sound Controller 7"}, {0x4D, "Sound Controller 8"}, {0x4E, "Sound Controller 9"},
    {0x4F, "Sound Controller 10"}, {0x50, "General Purpose 5"}, {0x51, "General Purpose 6"},
    {0x52, "General Purpose 7"}, {0x53, "General Purpose 8"}, {0x54, "Portamento Control"},
    {0x5B, "Effect 1 Depth"}, {0x5C, "Effect 2 Depth"}, {0x5D, "Effect 3 Depth"}, {0x5E, "Effect 4 Depth"},
    {0x5F, "Effect 5 Depth"}, {0x60, "Data Increment"}, {0x61, "Data Decrement"}, {0x62, "NRPN LSB"},
    {0x63, "NRPN MSB"}, {0x64, "RPN LSB"}, {0x65, "RPN MSB"}, {0x78, "All Sounds Off"},
    {0x79, "Controller Reset"}, {0x7A, "Local Control On/Off"}, {0x7B, "All Notes Off"}, {0x7C, "Omni Off"},
    {0x7D, "Omni On"}, {0x7E, "Mono On/ Poly Off"}, {0x7F, "Poly On / Mono Off"},
}};

const std::array<Row, 23> metaRows{{
    {0x00, "Meta Sequencer Number"}, {0x01, "Meta Text"}, {0x02, "Meta Copyright"}, {0x03, "Meta Track Name"},
    {0x04, "Meta Instrument Name"}, {0x05, "Meta Lyrics"}, {0x06, "Meta Marker"}, {0x07, "Meta Cue Point"},
    {0x08, "Meta Program Name"}, {0x09, "Meta Device Name"}, {0x20, "Meta Channel Preix"},
    {0x21, "Meta MIDI Port"}, {0x2F, "Meta End Of Track"}, {0x51, "Meta Set Tempo"},
    {0x54, "Meta SMTPE Offset"}, {0x58, "Meta Time Signature"}, {0x59, "Meta Kex"},
    {0x7F, "Meta Sequencer Specific"}, {0xF0, "Meta SysEx"}, {0xFF, "Meta Unknown"},
    {0xF1, "Meta Extended Note"}, {0xF2, "Meta AU Parameter"}, {0xF3, "Meta AU Preset"},
}};

} // namespace

std::optional<MIDIStatus> MIDIStatus::fromRawValue(std::uint8_t rawValue) {
    // Exact row lookup: 0x90 gives NoteOn, while 0x91 (note on with a nonzero channel) gives
    // nullopt.
    if (!hasRow(statusRows, rawValue)) return std::nullopt;
    return MIDIStatus(static_cast<Case>(rawValue));
}

std::string MIDIStatus::getName(std::uint8_t number) const {
    const char* name = nameOf(statusRows, number);
    return name ? name : "Unknown MIDI Status";
}

// Formats the argument's byte; the object it is called on plays no part.
std::string MIDIStatus::getHex(MIDIStatus number) const { return hexByte(number.rawValue()); }

std::optional<MIDIControllers> MIDIControllers::fromRawValue(std::uint8_t rawValue) {
    // Mirrors the case list: 0x00 to 0x29 and 0x3A to 0x7F have cases, so 0x2A and anything from
    // 0x80 up give nullopt.
    bool hasCase = rawValue <= 0x29 || (rawValue >= 0x3A && rawValue <= 0x7F);
    if (!hasCase) return std::nullopt;
    return MIDIControllers(static_cast<Case>(rawValue));
}

// Names come from the table, not the cases: 0x03 has a case but no row, so it reads "Controller
// 3".
std::string MIDIControllers::getName(std::uint8_t number) const {
    const char* name = nameOf(controllerRows, number);
    return name ? name : "Controller " + std::to_string(number);
}

std::string MIDIControllers::getHex(MIDIControllers number) const { return hexByte(number.rawValue()); }

std::optional<METATags> METATags::fromRawValue(std::uint8_t rawValue) {
    // Accepts the file meta types in the table plus the 0xF0 to 0xF3 and 0xFF rows; 0x0A gives
    // nullopt.
    if (!hasRow(metaRows, rawValue)) return std::nullopt;
    return METATags(static_cast<Case>(rawValue));
}

std::string METATags::getName(std::uint8_t number) const {
    const char* name = nameOf(metaRows, number);
    return name ? name : "Meta Unknown";
}
