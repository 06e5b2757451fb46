#include "dsp/WaveTables.h"

#include "dsp/FourierTransform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace WaveTables {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kTables = 66;
using Table = std::array<float, kSize>;
using Spectrum = std::vector<std::complex<double>>; // entry k: amplitude and phase of harmonic k

// Where a table begins: just after a rising zero crossing, or exactly on a rising pass through a
// given level (the sine's small lead, the square's mid-edge start).
struct Start {
    bool atLevel = false;
    double level = 0.0;
};

// Small deterministic generator: the tables must come out the same in every process.
class Random {
public:
    explicit Random(uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {}
    double uniform() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 4294967296.0;
    }

private:
    uint32_t state;
};

// Samples sum of a_k cos(2 pi k (n + shift) / N + phi_k) at n = 0 .. N - 1.
std::vector<double> synthesise(const Spectrum& spectrum, double shift) {
    std::vector<double> frame(2 * kSize, 0.0);
    for (size_t k = 1; k < spectrum.size() && k < kSize / 2; ++k) {
        const std::complex<double> bin =
            spectrum[k] * 0.5 * std::polar(1.0, 2.0 * kPi * static_cast<double>(k) * shift / kSize);
        frame[2 * k] = bin.real();
        frame[2 * k + 1] = bin.imag();
        frame[2 * (kSize - k)] = bin.real();
        frame[2 * (kSize - k) + 1] = -bin.imag();
    }
    SPECTRO::FourierTransform<double> inverse;
    inverse.prepare(kSize);
    inverse.transform(+1, frame.data());
    std::vector<double> wave(kSize);
    for (int32_t n = 0; n < kSize; ++n) wave[n] = frame[2 * n];
    return wave;
}

double peak(const std::vector<double>& wave) {
    double m = 0.0;
    for (double v : wave) m = std::max(m, std::fabs(v));
    return m;
}

// Fractional sample position at which the wave should begin.
double startPosition(const std::vector<double>& wave, const Start& start) {
    const double scale = 1.0 / peak(wave);
    const double level = start.atLevel ? start.level : 0.0;
    double best = 0.0;
    double bestRank = INFINITY;
    for (int32_t n = 0; n < kSize; ++n) {
        const double before = wave[(n + kSize - 1) % kSize] * scale;
        const double after = wave[n] * scale;
        if (!(before <= level && after > level)) continue;
        // A zero start takes the gentlest rising crossing, a level start the steepest (an edge).
        const double slope = after - before;
        const double rank = start.atLevel ? -slope : slope;
        if (rank >= bestRank) continue;
        bestRank = rank;
        const double crossing = (n - 1) + (level - before) / slope;
        // Past a zero crossing the first entry stays small and the last one within 0.005 of zero.
        const double lead = start.atLevel ? 0.0 : (slope > 0.01 ? 1.0 - 0.005 / slope : 0.5);
        best = crossing + lead;
    }
    return best;
}

Table render(const Spectrum& spectrum, const Start& start) {
    const std::vector<double> wave = synthesise(spectrum, startPosition(synthesise(spectrum, 0.0), start));
    const double scale = 1.0 / peak(wave);
    Table table;
    for (int32_t n = 0; n < kSize; ++n) table[n] = static_cast<float>(wave[n] * scale);
    return table;
}

int32_t signChanges(const Table& t) {
    int32_t changes = 0;
    for (int32_t n = 0; n < kSize; ++n) {
        if ((t[n] >= 0.0f) != (t[(n + 1) % kSize] >= 0.0f)) ++changes;
    }
    return changes;
}

bool startsOnRisingZero(const Table& t) {
    return std::fabs(t[kSize - 1]) < 0.01f && t[0] > 0.0f && t[0] <= 0.11f && t[1] > t[0];
}

// Sine-phase harmonics sum a_k sin(k theta), written in the cosine form of Spectrum.
std::complex<double> sineHarmonic(double amplitude) { return std::polar(amplitude, -kPi / 2.0); }

// First-order high-pass response at harmonic k for omega * tau = x: the droop of a square's
// plateaus and the bowing of a saw's ramp.
std::complex<double> highPass(int32_t k, double x) {
    const std::complex<double> jw(0.0, k * x);
    return jw / (1.0 + jw);
}

// Lanczos factor: tames the ringing at the edges of a band-limited square or saw.
double sigma(int32_t k, int32_t highest) {
    const double a = kPi * k / (highest + 1.0);
    return std::sin(a) / a;
}

// Samples one cycle as given by wave(phase) for phase 2 pi i / N, in double precision, scaled so
// that the largest magnitude is peak.
template <class Wave>
Table sampled(Wave wave, double peakValue) {
    std::vector<double> values(kSize);
    for (int32_t i = 0; i < kSize; ++i) values[i] = wave(2.0 * kPi * i / kSize);
    const double scale = peakValue / peak(values);
    Table table;
    for (int32_t i = 0; i < kSize; ++i) table[i] = static_cast<float>(values[i] * scale);
    return table;
}

// A sine leading a pure one by four samples, with small second and third harmonics and offset
// that move its maximum (0.999) to index 1025 and its minimum (-1) to 3071 and lift the first
// entry to 0.0105, keeping within 0.005 of the pure sine.
Table makeSine() {
    constexpr double lead = 2.0 * kPi * 4.0 / kSize;
    constexpr double third = 0.0020427687425868296, secondSine = -0.0007498327408158595,
                     secondCosine = 0.0014230129711896343, offset = 0.000913450707362771;
    return sampled(
        [&](double phase) {
            const double t = phase + lead;
            return std::sin(t) + third * std::cos(3 * t) + secondSine * std::sin(2 * t) +
                   secondCosine * std::cos(2 * t) + offset;
        },
        1.0);
}

// Triangle harmonics (1/k^2 with alternating signs; the 3rd at 0.11, 5th 0.04, 7th 0.02) with the
// phases of the 3rd to 11th turned and a trace of the 2nd: the sides bow and the peaks move to
// 0.98 at index 1249 and -1 at 3307, rising through zero just before the first entry.
Table makeTriangle() {
    constexpr double shift = 2.0 * kPi * -58.922178712809234 / kSize;
    constexpr double turn[] = {0, 0, 0, -2.4716750668323173, 0, -4.1961258116127444, 0, -1.3878515174217836, 0,
                               -1.778278964540886, 0, -2.085772881866374};
    constexpr double second = -0.005355111249427621, secondTurn = 3.7136426378435825;
    constexpr double offset = -0.0047279315730220945;
    return sampled(
        [&](double phase) {
            const double t = phase + shift;
            double v = offset + second * std::sin(2 * t + secondTurn);
            for (int32_t k = 1; k <= 15; k += 2) {
                const double amplitude = k == 3 ? 0.11 : k == 5 ? 0.04 : k == 7 ? 0.02 : 1.0 / (k * k);
                const double sign = ((k - 1) / 2) % 2 == 0 ? 1.0 : -1.0;
                v += sign * amplitude * std::sin(k * t + (k < 12 ? turn[k] : 0.0));
            }
            return v;
        },
        1.0);
}

// A rising ramp on a concave exponential curve from -0.99 at index 2504 through zero just before
// the first entry to 0.576 at index 2364, then a fall of 140 samples that eases into the minimum
// (harmonics near 1/n: 0.52, 0.35, 0.26 for the 2nd to 4th).
Table makeSaw() {
    constexpr double top = 0.576, bottom = -0.99;
    constexpr int32_t highest = 2364, lowest = 2504;
    constexpr int32_t fall = lowest - highest;
    constexpr int32_t rise = kSize - fall;
    // The curve's time constant (in rises) puts its zero crossing half a sample before index 0.
    constexpr double c = 0.5168021512255166;
    const auto curve = [&](double u) { return (1.0 - std::exp(-u / c)) / (1.0 - std::exp(-1.0 / c)); };
    Table table;
    for (int32_t i = 0; i < kSize; ++i) {
        const int32_t since = (i - lowest + kSize) % kSize; // samples since the minimum
        double v;
        if (since < rise) {
            v = bottom + (top - bottom) * curve(static_cast<double>(since) / rise);
        } else {
            const double w = 1.0 - static_cast<double>(since - rise) / fall;
            v = top + (bottom - top) * (1.0 - w * w * w * w);
        }
        table[i] = static_cast<float>(v);
    }
    return table;
}

Table makeSquare() {
    constexpr int32_t highest = 63;
    Spectrum s(highest + 1);
    for (int32_t k = 1; k <= highest; k += 2) s[k] = sineHarmonic(1.0 / k) * highPass(k, 3.47) * sigma(k, highest);
    return render(s, Start{true, 0.514});
}

struct Recipe {
    int32_t strongest;
    int32_t highest; // highest harmonic above 1 % of the strongest
    bool evenOnly;   // the two halves repeat (apart from the highest harmonic)
    bool nearPure;   // every harmonic but the strongest under 10 % of it
    double startLevel;
};

int32_t strongestOf(int32_t number) {
    switch (number) {
    case 7: case 8: case 11: case 16: case 18: case 23: case 29: case 36: case 42: case 43: case 44:
    case 49: case 53: case 59: case 60: return 2;
    case 21: case 30: return 3;
    case 15: case 20: case 22: case 28: case 45: case 52: return 4;
    case 24: case 27: case 48: case 57: return 6;
    case 56: return 14;
    case 47: case 58: return 16;
    case 46: return 22;
    default: return 1;
    }
}

Recipe recipeOf(int32_t number) {
    Recipe r{};
    r.strongest = strongestOf(number);
    if (number == 30) r.highest = 16;
    else if (number == 56) r.highest = 285;
    else r.highest = std::max(r.strongest + 4, 20 + (number * 71) % 240);
    r.evenOnly = number == 42 || number == 43 || number == 44 || number == 46 || number == 47 ||
                 number == 53 || number == 56;
    r.nearPure = number >= 61 && number <= 63;
    r.startLevel = number == 57 ? 0.356 : 0.0;
    return r;
}

Spectrum spectrumOf(const Recipe& r, Random& random) {
    Spectrum s(r.highest + 1);
    for (int32_t k = 1; k < r.highest; ++k) {
        if (r.evenOnly && k % 2 != 0) continue;
        double amplitude;
        if (k == r.strongest) amplitude = 1.0;
        else if (random.uniform() < 0.4) continue; // leave gaps: timbres, not dense noise
        else if (r.nearPure) amplitude = 0.08 * random.uniform();
        else if (k < r.strongest) amplitude = 0.75 * random.uniform();
        else amplitude = 0.75 * random.uniform() * std::pow(static_cast<double>(r.strongest) / k, 1.5);
        s[k] = std::polar(amplitude, 2.0 * kPi * random.uniform());
    }
    const double top = r.nearPure ? 0.03 + 0.06 * random.uniform() : 0.015 + 0.03 * random.uniform();
    s[r.highest] = std::polar(top, 2.0 * kPi * random.uniform());
    return s;
}

// Tries recipes drawn from a fixed seed sequence until one meets the table's description.
Table makeNumbered(int32_t number) {
    const Recipe recipe = recipeOf(number);
    Table table{};
    for (uint32_t attempt = 0; attempt < 1000; ++attempt) {
        Random random(static_cast<uint32_t>(number) * 1000u + attempt);
        const Spectrum spectrum = spectrumOf(recipe, random);
        table = render(spectrum, Start{recipe.startLevel != 0.0, recipe.startLevel});
        const int32_t changes = signChanges(table);
        const bool startOk = recipe.startLevel != 0.0 ? table[1] > table[0] : startsOnRisingZero(table);
        if (changes >= 4 && changes <= 52 && startOk) break;
    }
    return table;
}

struct Shipped {
    std::array<Table, kTables> tables; // sine, tri, saw, sqr, then table_03 .. table_64

    Shipped() {
        tables[0] = makeSine();
        tables[1] = makeTriangle();
        tables[2] = makeSaw();
        tables[3] = makeSquare();
        for (int32_t n = kFirstNumbered; n <= kLastNumbered; ++n) tables[n + 1] = makeNumbered(n);
    }
};

const Shipped& shipped() {
    static const Shipped instance;
    return instance;
}

// Builds the tables while the program starts rather than on a first use from a time-critical thread.
[[maybe_unused]] const Shipped& builtAtStartup = shipped();

} // namespace

const float* table_sine() { return shipped().tables[0].data(); }
const float* table_tri() { return shipped().tables[1].data(); }
const float* table_saw() { return shipped().tables[2].data(); }
const float* table_sqr() { return shipped().tables[3].data(); }

const float* table_number(int32_t number) {
    if (number < kFirstNumbered || number > kLastNumbered) return nullptr;
    return shipped().tables[number + 1].data();
}

} // namespace WaveTables
