/*
 * Builds the band table in the Scala constructor and sums band magnitudes into a chromatic
 * spectrum. Each Tone keeps heap BinRecords as raw pointers in a CPointerList and deletes them in
 * clear(). chromaticScaleSums adds one frame's band sums per call; getChromatic averages over
 * those calls and marks the array to be zeroed by the next sum.
 */
#include "dsp/Scala.h"

#include "dsp/FFTBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

void Tone::clear() {
    if (bins.Count() == 0) return;
    bins.Rewind();
    // Each record is wrapped so it is deleted at the end of the loop body, before the list is
    // emptied.
    while (void* record = bins.Next()) {
        std::unique_ptr<BinRecord> owned(static_cast<BinRecord*>(record));
    }
    bins.Clear();
}

float Tone::getSum() {
    float sum = 0.0f;
    if (bins.Count() == 0) return sum;
    bins.Rewind();
    while (void* record = bins.Next()) sum += static_cast<BinRecord*>(record)->magnitude;
    return sum;
}

Names::Names() : names{"C ", "C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B "}, result{} {}

const char* Names::getName(int32_t note, int32_t octave) {
    if (note < 0 || note > 127) return "-";
    char digits[10];
    // Bounded: an octave too long for the buffer is cut rather than written past its end.
    std::snprintf(result, sizeof result, "%s%s", names[note % 12], itoa(octave, digits, sizeof digits));
    return result;
}

int32_t Names::getWhite(int32_t note) {
    if (note < 0 || note > 127) return -1;
    switch (note % 12) {
    case 0: case 2: case 4: case 5: case 7: case 9: case 11: return 1;
    default: return 0;
    }
}

const char* itoa(int32_t value, char* buffer, int32_t length) {
    thread_local char shared[128]; // one per thread: names are made on several at once
    if (buffer == nullptr) {
        buffer = shared;
        length = sizeof shared;
    }
    if (length <= 0) return " ";
    const int written = std::snprintf(buffer, static_cast<size_t>(length), "%d", value);
    return written < 0 ? " " : buffer;
}

Scala::Scala() {
    const double ln2 = std::log(2.0);
    int32_t octave = -2;
    for (int32_t i = 0; i < kBands; ++i) {
        Tone& tone = tones[i];
        tone.index = i;
        tone.note = i - 3;
        // % keeps the sign, so the three bands below note 0 get r = -3 .. -1 and groups 10 .. 12,
        // while C is group 1. The octave rises at each C: note 0 is octave -1, note 60 octave 4.
        const int32_t r = tone.note % 12;
        if (r == 0) ++octave;
        tone.octave = octave;
        tone.group = r >= 0 ? r + 1 : r + 13;
        std::snprintf(tone.name, sizeof tone.name, "%s", names.getName(tone.note, tone.octave));
        tone.white = names.getWhite(tone.note);
        tone.lowerfreq = i == 0 ? 0.0f : tones[i - 1].upperfreq;
        // Band 72 (note 69) is centred on 6.875 * 2^6 = 440 Hz; its upper edge, a quarter tone
        // higher at about 452.9 Hz, is band 73's lower edge.
        tone.centerfreq = static_cast<float>(6.875 * std::exp(ln2 * (2.0 * i) / 24.0));
        tone.upperfreq = static_cast<float>(6.875 * std::exp(ln2 * (2.0 * i + 1.0) / 24.0));
    }
}

void Scala::clear() {
    for (Tone& tone : tones) tone.clear();
}

void Scala::chromaticScaleSums(int32_t first, int32_t end) {
    if (clearChromatic) {
        std::fill(std::begin(chromatic), std::end(chromatic), 0.0f);
        chromaticCount = 0;
        clearChromatic = false;
    }
    first = std::max(first, 0);
    end = std::min(end, kNoteLimit);
    for (int32_t n = first; n < end; ++n) chromatic[n] += tones[n + 3].getSum();
    ++chromaticCount;
}

float* Scala::getChromatic(int32_t first, int32_t end, bool normalize) {
    // With no sums since the last read the array comes back as it is and nothing is reset.
    if (chromaticCount == 0) return chromatic;
    first = std::max(first, 0);
    end = std::min(end, kBands);
    const float count = static_cast<float>(chromaticCount);
    float m = 0.0f;
    for (int32_t n = first; n < end; ++n) {
        chromatic[n] = SPECTRO::flushSubnormal(chromatic[n] / count);
        if (chromatic[n] > m) m = chromatic[n];
    }
    // Scaling happens only when the peak exceeds 1, which it brings to exactly 1.
    if (normalize && m > 1.0f) {
        for (int32_t n = first; n < end; ++n) chromatic[n] = SPECTRO::flushSubnormal(chromatic[n] / m);
    }
    clearChromatic = true;
    return chromatic;
}
