/*
 * Converts MIDI number encodings: a pitch bend's two 7-bit bytes to and from one 14-bit number,
 * and a tempo in beats per minute to and from the set-tempo number and its big-endian bytes. The
 * byte-and-tempo methods chain the two steps, so saturation and truncation happen in one place.
 */
#include "midi/model/MIDIValueHelpers.h"

#include <cmath>

namespace {
constexpr double microsecondsPerMinute = 60000000.0;
}

std::uint16_t PitchBend::getIntValue() {
    // Recomputes value from the bytes on each call: msb 0x40 with lsb 0x00 gives 8192.
    value = static_cast<std::uint16_t>((unsigned{msb} << 7) | lsb);
    return value;
}

void PitchBend::setIntValue(std::uint16_t newValue) {
    value = newValue;
    msb = static_cast<std::uint8_t>((newValue >> 7) & 0x7F);
    lsb = static_cast<std::uint8_t>(newValue & 0x7F);
}

double ConvertTempo::numberToTempo(std::uint32_t number) const { return microsecondsPerMinute / number; }

std::uint32_t ConvertTempo::tempoToNumber(double tempo) const {
    double q = microsecondsPerMinute / tempo;
    if (std::isnan(q) || q < 0.0) return 0;
    if (q >= 4294967296.0) return 0xFFFFFFFFu;
    // 120 bpm gives exactly 500000, which numberToBytes writes as 0x00, 0x07, 0xA1, 0x20.
    return static_cast<std::uint32_t>(q);
}

std::uint32_t ConvertTempo::bytesToNumber(const std::vector<std::uint8_t>& bytes) const {
    std::size_t count = bytes.size() < 4 ? bytes.size() : 4;
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < count; ++i) number = (number << 8) | bytes[i];
    return number;
}

std::vector<std::uint8_t> ConvertTempo::numberToBytes(std::uint32_t number) const {
    return {static_cast<std::uint8_t>((number >> 24) & 0xFF), static_cast<std::uint8_t>((number >> 16) & 0xFF),
            static_cast<std::uint8_t>((number >> 8) & 0xFF), static_cast<std::uint8_t>(number & 0xFF)};
}

double ConvertTempo::bytesToTempo(const std::vector<std::uint8_t>& bytes) const {
    return numberToTempo(bytesToNumber(bytes));
}

std::vector<std::uint8_t> ConvertTempo::tempoToBytes(double tempo) const {
    return numberToBytes(tempoToNumber(tempo));
}
