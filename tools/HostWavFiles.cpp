#include "tools/HostWavFiles.h"

#include "tools/HostOptions.h"

#include <sndfile.h>

namespace {
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePointer = std::unique_ptr<SNDFILE, SndfileCloser>;
} // namespace

HostAudio readHostAudioFile(const std::string& path) {
    SF_INFO info{};
    SndfilePointer file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) throw HostUsageError("--in: cannot read " + path + " as audio (" + sf_strerror(nullptr) + ")");
    if (info.channels <= 0 || info.samplerate <= 0) throw HostUsageError("--in: " + path + " holds no audio");

    HostAudio audio;
    audio.sampleRate = info.samplerate;
    audio.channels = static_cast<std::uint32_t>(info.channels);
    audio.samples.assign(audio.channels, {});
    std::vector<float> block(4096 * audio.channels);
    for (;;) {
        const sf_count_t read = sf_readf_float(file.get(), block.data(), 4096);
        if (read <= 0) break;
        for (std::uint32_t c = 0; c < audio.channels; ++c)
            for (sf_count_t f = 0; f < read; ++f) audio.samples[c].push_back(block[f * audio.channels + c]);
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        throw HostUsageError("--in: error while reading " + path + " (" + sf_strerror(file.get()) + ")");
    return audio;
}

struct HostWavWriter::File {
    SndfilePointer handle;
};

HostWavWriter::HostWavWriter(const std::string& path, double sampleRate, std::uint32_t channels)
    : channels_(channels) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate + 0.5);
    info.channels = static_cast<int>(channels);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SndfilePointer handle(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!handle) throw HostUsageError("--out: cannot create " + path + " (" + sf_strerror(nullptr) + ")");
    file_ = std::make_unique<File>(File{std::move(handle)});
}

HostWavWriter::~HostWavWriter() = default;

bool HostWavWriter::write(const float* const* channels, std::uint32_t frames) {
    interleaved_.resize(static_cast<std::size_t>(frames) * channels_);
    for (std::uint32_t f = 0; f < frames; ++f)
        for (std::uint32_t c = 0; c < channels_; ++c) interleaved_[f * channels_ + c] = channels[c][f];
    return sf_writef_float(file_->handle.get(), interleaved_.data(), frames) == frames;
}
