/*
 * Writes and reads whole WAV files through libsndfile and measures a recorded tone. Tests hold
 * audio as Planar (one vector per channel), while libsndfile stores interleaved frames, so
 * writeWav and readWav each convert between the two layouts. rms, toneFrequency and decibels take
 * one channel and a sample range, so a test can measure level and pitch away from a tone's fading
 * edges.
 */
#pragma once
// Audio files made by the tests themselves, and measurements of a tone.

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace enginetest {

using Planar = std::vector<std::vector<float>>;

// Frame i of channel c goes to index i * channels + c: with two channels, frame 3 of channel 1
// lands at 7. The first channel sets the frame count, so there must be at least one channel and
// none shorter than the first. The result is true only if every frame was written, and the file is
// closed either way.
inline bool writeWav(const std::filesystem::path& path, const Planar& channels, int rate,
                     int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(channels.size());
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const std::size_t frames = channels.front().size();
    std::vector<float> interleaved(frames * channels.size());
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < channels.size(); ++c) interleaved[i * channels.size() + c] = channels[c][i];
    const auto written = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    return written == static_cast<sf_count_t>(frames);
}

// Reads a whole file as planar float; the rate in `rate`.
inline Planar readWav(const std::filesystem::path& path, int& rate, int* format = nullptr) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // On failure the result is an empty Planar and `rate` is left as the caller set it.
    if (!file) return {};
    rate = info.samplerate;
    if (format) *format = info.format;
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    Planar out(static_cast<std::size_t>(info.channels), std::vector<float>(static_cast<std::size_t>(info.frames)));
    for (std::size_t i = 0; i < out.front().size(); ++i)
        for (std::size_t c = 0; c < out.size(); ++c) out[c][i] = interleaved[i * out.size() + c];
    return out;
}

inline double rms(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0.0;
    // The range is [from, to); equal bounds divide zero by zero.
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// The frequency of a steady tone from its upward zero crossings.
inline double toneFrequency(const std::vector<float>& x, std::size_t from, std::size_t to, double rate) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            // Interpolated position of the crossing.
            const double at = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0) first = at;
            last = at;
            ++crossings;
        }
    return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

// Amplitude ratio to decibels: 1 gives 0, and 0.5 gives about -6.02.
inline double decibels(double ratio) { return 20.0 * std::log10(ratio); }

} // namespace enginetest
