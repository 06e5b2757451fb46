#pragma once
// An audio file opened for reading: the whole file is decoded when it is opened
// (off the render thread), so the player only copies samples while rendering.
// The file is recognised by its content, not its name: libsndfile is tried first
// (WAV, FLAC, Ogg), then FFmpeg (m4a/AAC and the rest it knows).
// Thread contract: open on any thread but the render thread; the decoded
// samples never change afterwards and may be read from any thread.

#include "platform/audio/AVAudioFormat.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <memory>
#include <vector>

using AVAudioFramePosition = std::int64_t;

class AVAudioFile {
public:
    // Longer audio is refused: a loop player keeps the whole file in memory.
    static constexpr double MAXIMUM_SECONDS = 20.0 * 60.0;

    // Null (and the error, carrying the decoding library's text) when the file
    // cannot be opened or decoded, holds no audio, or is too long.
    static std::shared_ptr<AVAudioFile> initForReading(const foundation::URL& url, NSError* outError = nullptr);

    const foundation::URL& url() const { return url_; }
    // Float32, non-interleaved, at the file's own rate and channel count.
    std::shared_ptr<AVAudioFormat> processingFormat() const { return format_; }
    // Frames in the file.
    AVAudioFramePosition length() const { return length_; }
    // The decoded samples, one vector per channel, `length()` frames each.
    const std::vector<std::vector<float>>& channelData() const { return channels_; }

    AVAudioFile(foundation::URL url, std::shared_ptr<AVAudioFormat> format, std::vector<std::vector<float>> channels);

private:
    foundation::URL url_;
    std::shared_ptr<AVAudioFormat> format_;
    std::vector<std::vector<float>> channels_;
    AVAudioFramePosition length_ = 0;
};
