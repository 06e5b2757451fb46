#pragma once
// Values wider than one field of an event node: the decoded payloads of the
// structured meta events, the pitch-bend bytes and the tempo conversions.

#include <cstdint>
#include <vector>

// Decoded time-signature payload; denumerator is the note value itself (4, 8),
// not the power of two a file stores.
struct TimeSignature {
    std::uint8_t numerator = 4;
    std::uint8_t denumerator = 4;
    std::uint8_t _8th = 24;   // MIDI clocks per metronome click
    std::uint8_t _32nd = 8;   // notated 32nd notes per quarter note
};

// Decoded key-signature payload; flats stay raw two's-complement bytes (two flats: 254).
struct KeySignature {
    std::uint8_t sf = 0;
    std::uint8_t mi = 0;      // 0 major, 1 minor
};

struct SMTPOffset {
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::uint8_t frames = 0;
    std::uint8_t fract = 0;   // hundredths of a frame
};

// Set-tempo payload, most significant first: microseconds per quarter note =
// b1 * 65536 + b2 * 256 + b3. Nothing in the system sets value.
struct Tempo {
    std::uint8_t b1 = 0;
    std::uint8_t b2 = 0;
    std::uint8_t b3 = 0;
    std::uint32_t value = 0;
};

// The two data bytes of a pitch-bend message, shared by the events that hold it.
class PitchBend {
public:
    std::uint8_t msb = 0;
    std::uint8_t lsb = 0;
    std::uint16_t value = 0;              // as last computed or set
    const std::uint16_t* ptr = nullptr;   // kept empty: the int operations need no view

    // The MIDI 14-bit number (msb << 7) | lsb, also stored in value.
    std::uint16_t getIntValue();
    // Stores value and splits it into two 7-bit bytes; values above 16383 keep
    // only their low 14 bits in msb and lsb.
    void setIntValue(std::uint16_t value);
};

// Tempo in beats per minute <-> set-tempo number (microseconds per quarter note)
// <-> four bytes, most significant first. Stateless.
class ConvertTempo {
public:
    // 60,000,000 / number; a number of 0 gives infinity.
    double numberToTempo(std::uint32_t number) const;
    // 60,000,000 / tempo truncated toward zero. Tempos whose quotient does not
    // fit saturate: NaN and quotients below 0 give 0, quotients of 2^32 or more
    // (tempo 0 and tempos of about 0.01397 bpm or less) give 0xFFFFFFFF.
    std::uint32_t tempoToNumber(double tempo) const;
    // The first four bytes, most significant first; further bytes are ignored.
    // A shorter list is read as the low-order bytes (a three-byte set-tempo
    // payload gives its number; an empty list gives 0).
    std::uint32_t bytesToNumber(const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::uint8_t> numberToBytes(std::uint32_t number) const;
    double bytesToTempo(const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::uint8_t> tempoToBytes(double tempo) const;
};
