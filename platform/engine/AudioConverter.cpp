/*
 * Whole-block conversions of planar float audio, with no state kept between calls. mapChannels
 * copies, spreads or averages channels. convertRate builds a libswresample context for one call
 * and feeds it the whole input at once. It then flushes the tail the filter holds back and trims
 * or pads the result to the rounded target length. Both functions return the input unchanged when
 * there is nothing to convert, and every channel is taken to be as long as the first.
 */
#include "platform/engine/AudioConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <memory>

namespace engine {

PlanarAudio mapChannels(const PlanarAudio& input, std::uint32_t outputChannels) {
    // Empty input comes back empty even when outputChannels asks for more channels.
    if (input.size() == outputChannels || input.empty()) return input;
    const std::size_t frames = input.front().size();
    PlanarAudio out(outputChannels, std::vector<float>(frames, 0.0f));
    for (std::uint32_t c = 0; c < outputChannels; ++c) {
        // Mono input is copied into every output channel. Stereo into mono averages, so 0.2 and
        // 0.6 give 0.4. In any other case channel c copies input channel c: surplus inputs are
        // dropped (six into two keeps 0 and 1) and extra outputs stay zero.
        if (input.size() == 1) {
            out[c] = input.front();
        } else if (outputChannels == 1 && input.size() == 2) {
            for (std::size_t i = 0; i < frames; ++i) out[0][i] = 0.5f * (input[0][i] + input[1][i]);
        } else if (c < input.size()) {
            out[c] = input[c];
        }
    }
    return out;
}

PlanarAudio convertRate(const PlanarAudio& input, double inputRate, double outputRate) {
    if (input.empty() || inputRate == outputRate) return input;
    const int channels = static_cast<int>(input.size());
    const auto inFrames = static_cast<std::int64_t>(input.front().size());
    // For example, 1000 frames from 44100 to 48000 gives 1088.43, which rounds to 1088 frames.
    const auto outFrames = static_cast<std::int64_t>(std::llround(static_cast<double>(inFrames) * outputRate / inputRate));

    AVChannelLayout layout{};
    // Both sides use the same default layout for the count, so only the rate changes. Both rates
    // are cast to int, so a fractional rate is truncated.
    av_channel_layout_default(&layout, channels);
    SwrContext* raw = nullptr;
    int rc = swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_FLTP, static_cast<int>(outputRate), &layout,
                                 AV_SAMPLE_FMT_FLTP, static_cast<int>(inputRate), 0, nullptr);
    std::unique_ptr<SwrContext, void (*)(SwrContext*)> swr(raw, [](SwrContext* s) { swr_free(&s); });
    av_channel_layout_uninit(&layout);
    if (rc < 0 || swr_init(swr.get()) < 0) return {};

    // Room for the whole output plus what the filter holds back until the flush.
    const auto capacity = static_cast<std::size_t>(outFrames + 4096);
    PlanarAudio out(input.size(), std::vector<float>(capacity, 0.0f));
    std::vector<std::uint8_t*> outPlanes(input.size());
    std::vector<const std::uint8_t*> inPlanes(input.size());
    for (std::size_t c = 0; c < input.size(); ++c) {
        outPlanes[c] = reinterpret_cast<std::uint8_t*>(out[c].data());
        inPlanes[c] = reinterpret_cast<const std::uint8_t*>(input[c].data());
    }
    // The first call converts all the input. rc is the number of frames written so far, which can
    // fall short of outFrames.
    rc = swr_convert(swr.get(), outPlanes.data(), static_cast<int>(capacity), inPlanes.data(),
                     static_cast<int>(inFrames));
    if (rc < 0) return {};
    std::size_t written = static_cast<std::size_t>(rc);
    for (std::size_t c = 0; c < input.size(); ++c) outPlanes[c] = reinterpret_cast<std::uint8_t*>(out[c].data() + written);
    // Null input flushes the frames the resampler still holds. They are written after the ones
    // already in the buffer.
    rc = swr_convert(swr.get(), outPlanes.data(), static_cast<int>(capacity - written), nullptr, 0);
    if (rc < 0) return {};
    // Cuts surplus frames, or pads with silence, so each channel has exactly outFrames.
    for (auto& channel : out) channel.resize(static_cast<std::size_t>(outFrames), 0.0f);
    return out;
}

} // namespace engine
