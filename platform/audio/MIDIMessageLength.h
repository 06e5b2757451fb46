#pragma once
// The length of a MIDI message by its status byte: the one table that everything
// sending, reading or writing MIDI bytes goes by, so that what a script sends, what
// the player plays and what a file holds agree. Compile-time values without state:
// any thread, the render thread included.

#include <array>
#include <cstdint>

// Bytes of a channel message, status byte included, by the status's high four bits,
// 8 to E: note off, note on, poly pressure, control change, program change, channel
// pressure, pitch bend.
inline constexpr std::array<std::uint8_t, 7> MIDI_CHANNEL_MESSAGE_LENGTH{3, 3, 3, 3, 2, 2, 3};

// Bytes of a system message, status byte included, by the status's low four bits,
// F0 to FF. System exclusive (F0) has no length of its own: it runs on to its closing
// F7 (0 here). Time-code quarter frame (F1) and song select (F3) carry one data byte,
// song position (F2) two; the rest (F4 to F7, the real-time messages F8 to FF) are
// the status byte alone.
inline constexpr std::array<std::uint8_t, 16> MIDI_SYSTEM_MESSAGE_LENGTH{0, 2, 3, 2, 1, 1, 1, 1,
                                                                         1, 1, 1, 1, 1, 1, 1, 1};

// The bytes of a message with this status byte; 0 where the byte does not tell:
// system exclusive, and a data byte (below 80), which is no status at all.
constexpr std::uint8_t midiMessageLength(std::uint8_t status) {
    if (status < 0x80) return 0;
    if (status < 0xF0) return MIDI_CHANNEL_MESSAGE_LENGTH[(status >> 4) - 8];
    return MIDI_SYSTEM_MESSAGE_LENGTH[status & 0x0F];
}

// The bytes of a message held in a three-byte record (status, data1, data2), as it is
// sent and written: the status's own length; for system exclusive the bytes up to and
// including the first F7, which only data1 can end sooner than the record does; the
// whole record where nothing ends it sooner (an exclusive message the record does not
// close, a data byte in the status's place).
constexpr std::uint8_t midiRecordLength(std::uint8_t status, std::uint8_t data1) {
    if (const std::uint8_t length = midiMessageLength(status)) return length;
    return status == 0xF0 && data1 == 0xF7 ? 2 : 3;
}
