/*
 * Builds short stereo music loops from one loop number, all of whose choices (tempo, key, mode,
 * chord progression, drum variations, noise seed) come from arithmetic on that number, so the same
 * number always gives the same samples. Drums, bass and chords are each written into their own
 * mono buffer by adding decaying or faded waveforms, then mixed into two channels and scaled so
 * the loudest sample is LOOP_PEAK. The synthesized voices clip at the buffer's end rather than
 * wrapping. sineTone is a separate plain test tone.
 */
#include "tools/LoopSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace loops {
namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// A small deterministic generator (xorshift), so a loop never depends on the
// standard library's distributions.
class Noise {
public:
    // Xorshift state zero would only ever yield zero, so a zero seed is replaced.
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // The low 16 bits over 32768, minus one, lie in [-1, 1): 0 gives -1.0, 32768 gives 0.0, 65535
    // about 0.99997.
    float sample() { return static_cast<float>(next() & 0xffff) / 32768.0f - 1.0f; }

private:
    std::uint32_t state_;
};

// Equal temperament around note 69 at 440 Hz: note 57 gives 220 Hz, note 81 gives 880 Hz.
double midiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A quarter-second hit (11025 frames at 44100 Hz) whose pitch falls from 135 Hz toward 45 Hz while
// its level decays.
void addKick(std::vector<float>& mono, std::size_t at, double rate) {
    const auto length = static_cast<std::size_t>(0.25 * rate);
    double phase = 0.0;
    for (std::size_t i = 0; i < length && at + i < mono.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double frequency = 45.0 + 90.0 * std::exp(-t * 30.0);
        // Phase is accumulated step by step because the frequency changes; sin(2πft) with a
        // varying f would jump.
        phase += TWO_PI * frequency / rate;
        mono[at + i] += static_cast<float>(0.9 * std::exp(-t * 12.0) * std::sin(phase));
    }
}

void addNoiseHit(std::vector<float>& mono, std::size_t at, double rate, double seconds, double decay, double level,
                 Noise& noise, bool bright) {
    const auto length = static_cast<std::size_t>(seconds * rate);
    float previous = 0.0f;
    for (std::size_t i = 0; i < length && at + i < mono.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const float white = noise.sample();
        // A first difference brightens the hat; the snare keeps its body.
        const float shaped = bright ? white - previous : white;
        previous = white;
        mono[at + i] += static_cast<float>(level * std::exp(-t * decay)) * shaped;
    }
}

void addTone(std::vector<float>& mono, std::size_t at, std::size_t length, double frequency, double level,
             double rate, bool saw) {
    // Notes running past the buffer's end are cut off there.
    for (std::size_t i = 0; i < length && at + i < mono.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Short fades at both ends keep the notes free of clicks.
        const double fade = std::min({1.0, t * 200.0, static_cast<double>(length - i) / rate * 200.0});
        double v = std::sin(TWO_PI * frequency * t);
        if (saw) v = 0.6 * v + 0.3 * std::sin(2.0 * TWO_PI * frequency * t) + 0.1 * std::sin(3.0 * TWO_PI * frequency * t);
        mono[at + i] += static_cast<float>(level * fade * v);
    }
}

} // namespace

Loop synthesizeLoop(int n) {
    static constexpr std::array<int, 8> TEMPOS{96, 100, 104, 108, 112, 116, 120, 124};
    static constexpr std::array<int, 12> ROOTS{36, 38, 40, 41, 43, 45, 47, 37, 39, 42, 44, 46};
    // Chord progressions as scale steps from the root, and whether a chord is minor.
    static constexpr std::array<std::array<int, 4>, 5> PROGRESSIONS{{{0, 5, 7, 5}, {0, 3, 5, 7}, {0, 7, 9, 5},
                                                                      {0, 5, 0, 7}, {0, 9, 5, 7}}};
    const auto u = static_cast<std::uint32_t>(n);
    Loop loop;
    // Choices use different divisors of n so they vary independently: n = 12 gives tempo 112, root
    // 43, major, progression {0, 3, 5, 7}.
    loop.tempo = TEMPOS[u % TEMPOS.size()];
    loop.bars = 2;
    const double rate = LOOP_SAMPLE_RATE;
    const double beat = 60.0 / loop.tempo;
    // Frames cover exactly the bars: at 112 BPM, 60/112 × 8 beats × 44100 = 189000 frames.
    const auto frames = static_cast<std::size_t>(std::llround(beat * 4.0 * loop.bars * rate));
    const int root = ROOTS[(u / 3) % ROOTS.size()];
    const bool minor = (u % 2) == 1;
    const auto& progression = PROGRESSIONS[(u / 7) % PROGRESSIONS.size()];
    // Unsigned multiplication wraps modulo 2^32, so any n gives a defined seed.
    Noise noise(u * 2654435761u);

    std::vector<float> drums(frames, 0.0f), bass(frames, 0.0f), chords(frames, 0.0f);
    const int sixteenths = loop.bars * 16;
    // Bit k puts a kick on sixteenth k of each bar; two optional bits are added when n is
    // divisible by 5 or by 3.
    const std::uint32_t kickPattern = 0x1111u | ((u % 5) == 0 ? 0x0200u : 0u) | ((u % 3) == 0 ? 0x0020u : 0u);
    for (int s = 0; s < sixteenths; ++s) {
        const auto at = static_cast<std::size_t>(std::llround(s * beat / 4.0 * rate));
        const int step = s % 16;
        if (kickPattern & (1u << step)) addKick(drums, at, rate);
        if (step == 4 || step == 12) addNoiseHit(drums, at, rate, 0.18, 18.0, 0.45, noise, false);
        // Hats fall on every even sixteenth, or on every sixteenth when n is divisible by 4; the
        // off-beat eighths (steps 2, 6, 10, 14) are louder.
        if (step % 2 == 0 || (u % 4 == 0)) addNoiseHit(drums, at, rate, 0.05, 60.0, step % 4 == 2 ? 0.22 : 0.12, noise, true);
    }
    for (int bar = 0; bar < loop.bars; ++bar)
        for (int half = 0; half < 2; ++half) {
            // Two chords per bar, each lasting two beats, take the progression's four entries in
            // order over the two bars.
            const int chord = progression[static_cast<std::size_t>(bar * 2 + half) % progression.size()];
            const int chordRoot = root + chord;
            const auto start = static_cast<std::size_t>(std::llround((bar * 4 + half * 2) * beat * rate));
            const auto length = static_cast<std::size_t>(2.0 * beat * rate);
            const int third = minor ? 3 : 4;
            // Each chord is the root an octave up, its third (three semitones for minor, four for
            // major) and the fifth above that octave.
            for (int interval : {12, 12 + third, 19}) addTone(chords, start, length, midiToHz(chordRoot + interval), 0.12, rate, false);
            // The bass plays the root on the beats and the fifth on the off-beats.
            for (int b = 0; b < 4; ++b) {
                const auto at = start + static_cast<std::size_t>(std::llround(b * beat / 2.0 * rate));
                // The fifth only sounds on odd eighths of even-numbered loops; odd loops play the
                // root throughout.
                const int note = chordRoot + (b % 2 == 1 && (u % 2 == 0) ? 7 : 0);
                // Each bass note lasts 90% of an eighth, leaving a gap before the next.
                addTone(bass, at, static_cast<std::size_t>(beat / 2.0 * rate * 0.9), midiToHz(note), 0.35, rate, true);
            }
        }

    loop.channels.assign(2, std::vector<float>(frames, 0.0f));
    for (std::size_t i = 0; i < frames; ++i) {
        // Chords slightly left, hats slightly right: a little width.
        loop.channels[0][i] = drums[i] + bass[i] + 1.1f * chords[i];
        loop.channels[1][i] = drums[i] + bass[i] + 0.9f * chords[i];
    }
    float peak = 0.0f;
    for (const auto& channel : loop.channels)
        for (float v : channel) peak = std::max(peak, std::fabs(v));
    // A silent mix is left alone rather than divided by zero.
    if (peak > 0.0f) {
        const auto gain = static_cast<float>(LOOP_PEAK / peak);
        for (auto& channel : loop.channels)
            for (float& v : channel) v *= gain;
    }
    return loop;
}

std::vector<std::vector<float>> sineTone(double frequency, double amplitude, double seconds, double rate,
                                         int channels) {
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<float> tone(frames);
    for (std::size_t i = 0; i < frames; ++i)
        tone[i] = static_cast<float>(amplitude * std::sin(TWO_PI * frequency * static_cast<double>(i) / rate));
    // Every channel receives a copy of the same mono tone.
    return std::vector<std::vector<float>>(static_cast<std::size_t>(channels), tone);
}

} // namespace loops
