/*
 * Decoders that turn a whole file into planar float channels at the file's own rate, both bounded
 * by DecodeLimit. decodeWithSndfile reads interleaved blocks and splits them into channels. It
 * reports formats libsndfile does not know with the unsupported-type code, so a caller can try
 * another decoder. decodeWithFFmpeg opens a container, picks its best audio stream and decodes it
 * packet by packet. Each frame is converted to planar float through a resampler that keeps the
 * rate, then the decoder is flushed and the encoder's padding trimmed. Both refuse zero or more
 * than 32 channels, a non-positive rate, audio over the limit and a file with no frames. The
 * closer deleters free every library object on each early return.
 */
#include "platform/engine/AudioFileDecoder.h"

#include <sndfile.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {
namespace {

// The largest channel count a loop may carry; more is refused as not a loop.
constexpr int MAXIMUM_CHANNELS = 32;

// Every error of this file uses the OSStatus domain with one of the two file error codes.
NSError failure(std::int32_t code, std::string text) { return NSError{NSOSStatusErrorDomain, code, std::move(text)}; }

std::string tooLong() { return "The audio is longer than 20 minutes"; }

// Floors rate × seconds: 44100 Hz with a 1.5 s limit allows 66150 frames.
std::int64_t frameLimit(double rate, DecodeLimit limit) {
    return static_cast<std::int64_t>(std::floor(rate * limit.seconds));
}

// The buffer starts zeroed, so the result is a terminated string.
std::string avText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The deleters let unique_ptr free each library object on every return path. The library's free
// functions take a pointer to the pointer, so each deleter passes its own copy.
struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrCloser {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

} // namespace

std::optional<DecodedAudio> decodeWithSndfile(const std::string& path, DecodeLimit limit, NSError& error) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        // With a null handle, sf_error reports why the last open failed.
        const int code = sf_error(nullptr);
        // A file that is there but of a kind libsndfile does not know goes on to
        // the next decoder; any other failure is final.
        const bool unknown = code == SF_ERR_UNRECOGNISED_FORMAT || code == SF_ERR_MALFORMED_FILE ||
                             code == SF_ERR_UNSUPPORTED_ENCODING;
        error = failure(unknown ? kAudioFileUnsupportedFileTypeError : kAudioFileInvalidFileError,
                        sf_strerror(nullptr));
        return std::nullopt;
    }
    if (info.channels < 1 || info.channels > MAXIMUM_CHANNELS || info.samplerate <= 0) {
        error = failure(kAudioFileInvalidFileError, "The file holds no audio channels that can be played");
        return std::nullopt;
    }
    // Checks the frame count from the header. The loop below counts the frames actually read
    // against the same maximum.
    if (info.frames > frameLimit(info.samplerate, limit)) {
        error = failure(kAudioFileInvalidFileError, tooLong());
        return std::nullopt;
    }
    DecodedAudio audio;
    audio.sampleRate = info.samplerate;
    const auto channels = static_cast<std::size_t>(info.channels);
    audio.channels.assign(channels, {});
    // Holds 4096 interleaved frames per read.
    std::vector<float> block(4096 * channels);
    const std::int64_t maximum = frameLimit(info.samplerate, limit);
    std::int64_t total = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), block.data(), 4096);
        if (got <= 0) break;
        total += got;
        if (total > maximum) {
            error = failure(kAudioFileInvalidFileError, tooLong());
            return std::nullopt;
        }
        // Frame i of channel c sits at i × channels + c. In stereo, frame 3 of the right channel
        // is element 7.
        for (sf_count_t i = 0; i < got; ++i)
            for (std::size_t c = 0; c < channels; ++c)
                audio.channels[c].push_back(block[static_cast<std::size_t>(i) * channels + c]);
    }
    if (total == 0) {
        error = failure(kAudioFileInvalidFileError, "The file holds no audio frames");
        return std::nullopt;
    }
    return audio;
}

std::optional<DecodedAudio> decodeWithFFmpeg(const std::string& path, DecodeLimit limit, NSError& error) {
    // Sets FFmpeg's log level for the whole process, not only this call.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* rawFormat = nullptr;
    int rc = avformat_open_input(&rawFormat, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = failure(kAudioFileUnsupportedFileTypeError, avText(rc));
        return std::nullopt;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
    // Reads ahead so the streams' codec parameters are filled in before one is chosen.
    if ((rc = avformat_find_stream_info(format.get(), nullptr)) < 0) {
        error = failure(kAudioFileInvalidFileError, avText(rc));
        return std::nullopt;
    }
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) {
        // A negative stream index passes on its own error code. A missing codec reports that no
        // decoder was found.
        error = failure(kAudioFileUnsupportedFileTypeError, avText(stream < 0 ? stream : AVERROR_DECODER_NOT_FOUND));
        return std::nullopt;
    }
    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder || (rc = avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar)) < 0 ||
        (rc = avcodec_open2(decoder.get(), codec, nullptr)) < 0) {
        // A failed allocation leaves rc unset, so the text reported is for out of memory.
        error = failure(kAudioFileInvalidFileError, avText(decoder ? rc : AVERROR(ENOMEM)));
        return std::nullopt;
    }
    const int channels = decoder->ch_layout.nb_channels;
    if (channels < 1 || channels > MAXIMUM_CHANNELS || decoder->sample_rate <= 0) {
        error = failure(kAudioFileInvalidFileError, "The file holds no audio channels that can be played");
        return std::nullopt;
    }
    const std::int64_t maximum = frameLimit(decoder->sample_rate, limit);

    // Every sample format the decoder may give becomes planar float at the same rate.
    SwrContext* rawSwr = nullptr;
    // Input and output share the layout and rate, so only the sample format changes, for example
    // interleaved 16-bit into planar float.
    rc = swr_alloc_set_opts2(&rawSwr, &decoder->ch_layout, AV_SAMPLE_FMT_FLTP, decoder->sample_rate,
                             &decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
    std::unique_ptr<SwrContext, SwrCloser> swr(rawSwr);
    if (rc < 0 || (rc = swr_init(swr.get())) < 0) {
        error = failure(kAudioFileInvalidFileError, avText(rc));
        return std::nullopt;
    }

    DecodedAudio audio;
    audio.sampleRate = decoder->sample_rate;
    audio.channels.assign(static_cast<std::size_t>(channels), {});
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    std::vector<float> scratch;
    bool overLimit = false;

    // Pulls every frame the decoder has ready. It returns 0 when the decoder needs more input or
    // has finished, and a negative code on error. Going over the limit sets overLimit instead of
    // failing, so the read loop stops.
    auto drain = [&]() -> int {
        for (;;) {
            const int r = avcodec_receive_frame(decoder.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
            if (r < 0) return r;
            // The resampler was set up once for the decoder's channel count and format, so a frame
            // of another shape cannot pass through it.
            if (frame->ch_layout.nb_channels != channels || frame->format != decoder->sample_fmt) {
                av_frame_unref(frame.get());
                return AVERROR_INVALIDDATA; // a stream that changes shape midway is not a loop
            }
            const int samples = frame->nb_samples;
            const auto have = static_cast<std::int64_t>(audio.channels.front().size());
            // With 100 frames kept, a 1152-sample frame and a maximum of 1000, the total would be
            // 1252: the frame is discarded and decoding stops.
            if (have + samples > maximum) {
                overLimit = true;
                av_frame_unref(frame.get());
                return 0;
            }
            std::vector<std::uint8_t*> planes(static_cast<std::size_t>(channels));
            // scratch holds one run of `samples` floats per channel, one after another, and is
            // reused from frame to frame.
            scratch.resize(static_cast<std::size_t>(samples) * static_cast<std::size_t>(channels));
            for (int c = 0; c < channels; ++c)
                planes[static_cast<std::size_t>(c)] =
                    reinterpret_cast<std::uint8_t*>(scratch.data() + static_cast<std::size_t>(c) * samples);
            // At equal rates the output fits in `samples`. `out` is the count actually written and
            // appended.
            const int out = swr_convert(swr.get(), planes.data(), samples,
                                        const_cast<const std::uint8_t**>(frame->extended_data), samples);
            av_frame_unref(frame.get());
            if (out < 0) return out;
            for (int c = 0; c < channels; ++c) {
                const float* p = scratch.data() + static_cast<std::size_t>(c) * samples;
                audio.channels[static_cast<std::size_t>(c)].insert(audio.channels[static_cast<std::size_t>(c)].end(),
                                                                    p, p + out);
            }
        }
    };

    while (!overLimit) {
        rc = av_read_frame(format.get(), packet.get());
        if (rc == AVERROR_EOF) break;
        if (rc < 0) {
            error = failure(kAudioFileInvalidFileError, avText(rc));
            return std::nullopt;
        }
        if (packet->stream_index == stream) {
            rc = avcodec_send_packet(decoder.get(), packet.get());
            // The decoder keeps its own reference to the packet, so the packet can be reused for
            // the next read.
            av_packet_unref(packet.get());
            // A damaged packet is skipped, as players do; the rest of the file still plays.
            if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
                error = failure(kAudioFileInvalidFileError, avText(rc));
                return std::nullopt;
            }
            // Draining after each packet keeps decoded frames from piling up in the decoder.
            if ((rc = drain()) < 0) {
                error = failure(kAudioFileInvalidFileError, avText(rc));
                return std::nullopt;
            }
        } else {
            // Packets of other streams are released unread.
            av_packet_unref(packet.get());
        }
    }
    if (!overLimit) {
        // A null packet starts the decoder's flush. The following drain collects the frames it
        // still holds.
        avcodec_send_packet(decoder.get(), nullptr);
        if ((rc = drain()) < 0) {
            error = failure(kAudioFileInvalidFileError, avText(rc));
            return std::nullopt;
        }
    }
    if (overLimit) {
        error = failure(kAudioFileInvalidFileError, tooLong());
        return std::nullopt;
    }
    if (audio.channels.front().empty()) {
        error = failure(kAudioFileInvalidFileError, "The file holds no audio frames");
        return std::nullopt;
    }
    // The decoder also gives the encoder's padding after the last real sample. The
    // container states the real length (an edit list, for MP4): cut the padding so
    // a loop lasts exactly what was encoded. Only a stated length, and only padding
    // (a few codec frames at most) is cut; an estimate never shortens the audio.
    const AVStream* st = format->streams[stream];
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0 &&
        format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
        // Rescales the stream's duration into samples: a duration of 441000 in a 1/44100 time base
        // at 44100 Hz is 441000 frames.
        const std::int64_t stated = av_rescale_q(st->duration, st->time_base, AVRational{1, decoder->sample_rate});
        const auto decoded = static_cast<std::int64_t>(audio.channels.front().size());
        // Allows two codec frames, at least 1024 each, so a frame size of 0 still allows 2048.
        // With 442112 frames decoded and 441000 stated, the 1112 extra frames are cut; 5000 extra
        // frames would be kept.
        const std::int64_t padding = 2 * std::max(decoder->frame_size, 1024);
        if (stated > 0 && stated < decoded && decoded - stated <= padding)
            for (auto& channel : audio.channels) channel.resize(static_cast<std::size_t>(stated));
    }
    return audio;
}

} // namespace engine
