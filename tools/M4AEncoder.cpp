/*
 * Encodes planar float channels as AAC in an MP4 file using libavformat and libavcodec. It sets up
 * the output context, configures and opens the encoder, adds one stream, opens the file and writes
 * the header, then feeds frames of the encoder's frame size and drains packets as they come. One
 * packet is held back until the flush, so that the final packet's duration can be set to end
 * exactly at the input's last sample. The first failure stops the work and returns false with the
 * library's message; the unique_ptr deleters free every context on each path.
 */
#include "tools/M4AEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace loops {
namespace {

std::string avText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct OutputCloser {
    void operator()(AVFormatContext* c) const {
        if (c->pb) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};

} // namespace

bool writeM4A(const std::string& path, const std::vector<std::vector<float>>& channels, int sampleRate,
              std::string& error) {
    // Only the first channel's length is checked: every other channel must be at least that long,
    // because each one is copied by that count.
    if (channels.empty() || channels.front().empty()) {
        error = "no audio to encode";
        return false;
    }
    // This sets the library's log level for the whole process, not just this call.
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* rawOutput = nullptr;
    int rc = avformat_alloc_output_context2(&rawOutput, nullptr, "mp4", path.c_str());
    if (rc < 0 || !rawOutput) {
        error = avText(rc);
        return false;
    }
    std::unique_ptr<AVFormatContext, OutputCloser> output(rawOutput);
    output->flags |= AVFMT_FLAG_BITEXACT;

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        error = "no AAC encoder";
        return false;
    }
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> encoder(
        avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = sampleRate;
    av_channel_layout_default(&encoder->ch_layout, static_cast<int>(channels.size()));
    // 64 kbit/s per channel, so stereo gets 128000.
    encoder->bit_rate = 64000 * static_cast<std::int64_t>(channels.size());
    // A time base of one over the sample rate makes every pts a sample index.
    encoder->time_base = AVRational{1, sampleRate};
    encoder->flags |= AV_CODEC_FLAG_BITEXACT;
    if (output->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(encoder.get(), codec, nullptr)) < 0) {
        error = avText(rc);
        return false;
    }
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!stream || (rc = avcodec_parameters_from_context(stream->codecpar, encoder.get())) < 0) {
        error = avText(stream ? rc : AVERROR(ENOMEM));
        return false;
    }
    // Set before the header is written; the muxer may change it there, which is why packets are
    // later rescaled into stream->time_base.
    stream->time_base = encoder->time_base;
    if ((rc = avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
        error = avText(rc);
        return false;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "brand", "M4A ", 0);
    // The edit list that cuts the encoder's priming counts in the movie's time
    // scale: in samples, the stated length is exact rather than whole milliseconds.
    av_dict_set(&options, "movie_timescale", std::to_string(sampleRate).c_str(), 0);
    rc = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    if (rc < 0) {
        error = avText(rc);
        return false;
    }

    auto freePacket = [](AVPacket* p) { av_packet_free(&p); };
    std::unique_ptr<AVPacket, decltype(freePacket)> packet(av_packet_alloc(), freePacket);
    // The newest packet is held back: the encoder states the last one's duration a
    // few samples short, and the file's length must be exactly the audio's (whole
    // bars for a loop), so the last one is made to end where the input ends.
    std::unique_ptr<AVPacket, decltype(freePacket)> held(av_packet_alloc(), freePacket);
    bool holding = false;
    // Pulls every packet the encoder has ready. Both EAGAIN and EOF mean none for now. Each new
    // packet causes the previously held one to be written, so at most one packet is ever pending.
    auto drain = [&]() -> int {
        for (;;) {
            const int r = avcodec_receive_packet(encoder.get(), packet.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
            if (r < 0) return r;
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (holding)
                if (const int w = av_interleaved_write_frame(output.get(), held.get()); w < 0) return w;
            av_packet_move_ref(held.get(), packet.get());
            holding = true;
        }
    };

    const std::size_t total = channels.front().size();
    // Falls back to 1024 when the encoder reports no fixed frame size. For example, 189000 samples
    // make 184 full frames and a last frame of 584 samples.
    const auto frameSize = static_cast<std::size_t>(encoder->frame_size > 0 ? encoder->frame_size : 1024);
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    for (std::size_t at = 0; at < total; at += frameSize) {
        const std::size_t count = std::min(frameSize, total - at);
        // A fresh buffer is allocated for each frame because the encoder may still reference the
        // previous one.
        av_frame_unref(frame.get());
        frame->nb_samples = static_cast<int>(count);
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = sampleRate;
        av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        if ((rc = av_frame_get_buffer(frame.get(), 0)) < 0) break;
        for (std::size_t c = 0; c < channels.size(); ++c)
            std::memcpy(frame->extended_data[c], channels[c].data() + at, count * sizeof(float));
        frame->pts = static_cast<std::int64_t>(at);
        if ((rc = avcodec_send_frame(encoder.get(), frame.get())) < 0 || (rc = drain()) < 0) break;
    }
    // A null frame flushes the encoder; the drain then collects its remaining packets.
    if (rc >= 0 && (rc = avcodec_send_frame(encoder.get(), nullptr)) >= 0) rc = drain();
    if (rc >= 0 && holding) {
        const std::int64_t end =
            av_rescale_q(static_cast<std::int64_t>(total), AVRational{1, sampleRate}, stream->time_base);
        // The duration is only ever lengthened to the input's end, and only when the pts is known.
        if (held->pts != AV_NOPTS_VALUE && end > held->pts) held->duration = end - held->pts;
        rc = av_interleaved_write_frame(output.get(), held.get());
    }
    if (rc >= 0) rc = av_write_trailer(output.get());
    // What the output still buffers reaches the file as it is closed: that can fail too.
    if (rc >= 0) rc = avio_closep(&output->pb);
    if (rc < 0) {
        error = avText(rc);
        return false;
    }
    return true;
}

} // namespace loops
