/*
 * Implements the mixer's bus bookkeeping and its render. Input formats grow as connections name
 * new busses, and free busses are found by asking the owning engine. Rendering silences the
 * output, adds each connected input channel by channel, then scales the sum by the output volume.
 */
#include "platform/engine/AVAudioMixerNode.h"

#include "platform/engine/AVAudioEngine.h"

#include <algorithm>

// Starts with one input and one output bus at 44.1 kHz stereo; more input busses appear only
// through setInputFormat.
AVAudioMixerNode::AVAudioMixerNode() : AVAudioNode(1, 1, AVAudioFormat::standardFormat(44100.0, 2)) {}

AVAudioNodeBus AVAudioMixerNode::nextAvailableInputBus() const {
    // An unattached mixer has no connections to look up, so it answers bus 0.
    const auto* e = engine();
    if (!e) return 0;
    for (AVAudioNodeBus bus = 0; bus < MAXIMUM_INPUTS; ++bus)
        if (!e->inputConnectionPointForNode(this, bus)) return bus;
    // With all 1024 busses taken this answers MAXIMUM_INPUTS, a bus that acceptsInputBus refuses.
    return MAXIMUM_INPUTS;
}

bool AVAudioMixerNode::setInputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) {
    if (!format || !acceptsInputBus(bus)) return false;
    std::lock_guard lock(formatMutex_);
    // New slots copy bus 0's format, so a format set on bus 3 of a one-bus mixer leaves four
    // slots, with busses 1 and 2 holding bus 0's format.
    if (bus >= static_cast<NSInteger>(inputFormats_.size()))
        inputFormats_.resize(static_cast<std::size_t>(bus) + 1, inputFormats_.front());
    inputFormats_[static_cast<std::size_t>(bus)] = std::move(format);
    return true;
}

OSStatus AVAudioMixerNode::renderNode(const AudioTimeStamp&, AVAudioFrameCount frames,
                                      const AudioBufferList* const* inputs, NSInteger inputCount,
                                AudioBufferList* output) {
    // Silence comes first because every input below is added with +=.
    silenceAudioBufferList(*output, frames);
    const auto outChannels = output->mNumberBuffers;
    for (NSInteger bus = 0; bus < inputCount; ++bus) {
        const AudioBufferList* in = inputs[bus];
        if (!in || in->mNumberBuffers == 0) continue;
        const auto inChannels = in->mNumberBuffers;
        for (std::uint32_t oc = 0; oc < outChannels; ++oc) {
            auto* dst = static_cast<float*>(output->mBuffers[oc].mData);
            if (inChannels == 1) {
                const auto* src = static_cast<const float*>(in->mBuffers[0].mData);
                for (AVAudioFrameCount i = 0; i < frames; ++i) dst[i] += src[i];
            } else if (outChannels == 1 && inChannels == 2) {
                const auto* l = static_cast<const float*>(in->mBuffers[0].mData);
                const auto* r = static_cast<const float*>(in->mBuffers[1].mData);
                for (AVAudioFrameCount i = 0; i < frames; ++i) dst[i] += 0.5f * (l[i] + r[i]);
            } else if (oc < inChannels) {
                const auto* src = static_cast<const float*>(in->mBuffers[oc].mData);
                for (AVAudioFrameCount i = 0; i < frames; ++i) dst[i] += src[i];
            }
        }
    }
    const float volume = outputVolume();
    // At unity gain the multiply pass is skipped.
    if (volume != 1.0f)
        for (std::uint32_t oc = 0; oc < outChannels; ++oc) {
            auto* dst = static_cast<float*>(output->mBuffers[oc].mData);
            for (AVAudioFrameCount i = 0; i < frames; ++i) dst[i] *= volume;
        }
    return noErr;
}
