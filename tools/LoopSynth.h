#pragma once
// Synthesises the container's audio loops: drums, bass and chords of our own,
// a whole number of bars, the same audio for the same loop number on every run.
// Any thread; no shared state.

#include <cstdint>
#include <vector>

namespace loops {

inline constexpr double LOOP_SAMPLE_RATE = 44100.0;
inline constexpr int LOOP_COUNT = 80;
// The loudest sample of a loop before encoding: -5 dBFS, so that the encoded
// file stays under -3 dBFS after the encoder's overshoots (up to 1.2 dB, loop 12)
// and a rate conversion's.
inline constexpr double LOOP_PEAK = 0.562341;

struct Loop {
    double tempo = 120.0; // beats per minute, four beats a bar
    int bars = 2;
    std::vector<std::vector<float>> channels; // stereo, LOOP_SAMPLE_RATE
};

// Loop number `n` (1 to LOOP_COUNT; other numbers give loops too).
Loop synthesizeLoop(int n);

// A steady sine of `frequency` at `amplitude` on every channel.
std::vector<std::vector<float>> sineTone(double frequency, double amplitude, double seconds, double rate,
                                         int channels);

} // namespace loops
