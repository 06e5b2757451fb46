/*
 * Runs the render loop. For each buffer the main thread fills the input arrays, zeroes the output
 * buffers, sets the timestamp and the event list, then wakes the render thread for exactly one
 * render call and waits for it. finishBuffer then runs the hook, drains the main run loop, prints
 * the MIDI the unit sent and writes the audio. The unit pulls its input through pullInput, which
 * serves the host-owned arrays that fillInput filled. The state shared with the render thread is
 * written only while that thread waits, and the two semaphores order the handoff.
 */
#include "tools/HostRenderer.h"

#include "platform/dispatch/RunLoop.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <optional>
#include <semaphore>
#include <system_error>
#include <thread>

namespace {

// Channel count of bus 0; 0 when there are no busses, bus 0 is missing or it has no format.
AVAudioChannelCount busChannels(const std::shared_ptr<AUAudioUnitBusArray>& busses) {
    if (!busses || busses->count() == 0) return 0;
    const auto bus = (*busses)[0];
    return bus && bus->format() ? bus->format()->channelCount() : 0;
}

// Runs one render call at a time on its own thread; the main thread waits for
// each call to finish, so everything the call wrote is visible to it afterwards.
class RenderThread {
public:
    // The thread starts at once and blocks on start_. thread_ is declared last, so every other
    // member is initialised before loop() runs.
    RenderThread(std::function<void()> call, std::function<void()> atExit)
        : call_(std::move(call)), atExit_(std::move(atExit)), thread_([this] { loop(); }) {}
    // quit_ is set before the release, so the woken loop sees it and leaves; join then waits for
    // atExit_ to have run.
    ~RenderThread() {
        quit_ = true;
        start_.release();
        thread_.join();
    }
    // Blocks until the call has finished and finished_ is released.
    void renderOnce() {
        start_.release();
        finished_.acquire();
    }

private:
    void loop() {
        for (;;) {
            start_.acquire();
            if (quit_) break;
            call_();
            finished_.release();
        }
        // Runs on the render thread itself, once the destructor has asked it to quit.
        if (atExit_) atExit_();
    }
    std::function<void()> call_;
    std::function<void()> atExit_;
    std::binary_semaphore start_{0};
    std::binary_semaphore finished_{0};
    bool quit_ = false; // written before start_ is released
    std::thread thread_;
};

} // namespace

HostRenderer::HostRenderer(AUAudioUnit& unit, HostMIDIEventList events, HostRenderSettings settings)
    : unit_(unit), settings_(std::move(settings)), events_(std::move(events)) {
    unit_.setMIDIOutputEventBlock(midiOutput_->outputBlock());
}

// The unit is left without this renderer's output block once the renderer is gone.
HostRenderer::~HostRenderer() { unit_.setMIDIOutputEventBlock(nullptr); }

void HostRenderer::printLateMIDI() {
    if (const std::size_t dropped = midiOutput_->printAndClear(settings_.log))
        std::fprintf(stderr, "moq-host: %zu MIDI output message(s) did not fit and were dropped\n", dropped);
    std::fflush(settings_.log);
}

// Counts from the end of the last buffer handed to the unit.
std::size_t HostRenderer::unsentEvents() const { return events_.eventsFrom(renderedSamples_); }

AUAudioUnitStatus HostRenderer::pullInput(AUAudioFrameCount frameCount, NSInteger bus, AudioBufferList* data) {
    // Only bus 0 is fed. Requests larger than a buffer are refused, since the host arrays are only
    // framesPerBuffer long.
    if (bus != 0 || !data) return kAudioUnitErr_NoConnection;
    if (frameCount > settings_.framesPerBuffer) return kAudioUnitErr_TooManyFramesToProcess;
    // For example, 512 frames give 2048 bytes.
    const std::uint32_t bytes = frameCount * static_cast<std::uint32_t>(sizeof(float));
    for (std::uint32_t i = 0; i < data->mNumberBuffers; ++i) {
        AudioBuffer& buffer = data->mBuffers[i];
        // Buffers beyond the host's input channels are given silence.
        float* source = i < inputChannels_.size() ? inputChannels_[i].data() : silence_.data();
        // A unit without buffers of its own gets the host's; copy otherwise.
        if (!buffer.mData) buffer.mData = source;
        else std::memcpy(buffer.mData, source, bytes);
        buffer.mDataByteSize = bytes;
    }
    return noErr;
}

// For example, with start 1024, a 1300-frame channel and 512-frame buffers, count is 276; the rest
// of the array stays zero, as it was filled before copying.
void HostRenderer::fillInput(const HostAudio* input, AUEventSampleTime start) {
    for (std::size_t c = 0; c < inputChannels_.size(); ++c) {
        auto& channel = inputChannels_[c];
        std::fill(channel.begin(), channel.end(), 0.0f);
        if (!input || input->channels == 0) continue;
        // A mono file feeds every channel; otherwise channel by channel, missing ones silent.
        const std::size_t from = input->channels == 1 ? 0 : c;
        if (from >= input->channels) continue;
        const auto& samples = input->samples[from];
        if (static_cast<std::uint64_t>(start) >= samples.size()) continue;
        const std::size_t count = std::min<std::size_t>(channel.size(), samples.size() - static_cast<std::size_t>(start));
        std::copy_n(samples.begin() + start, count, channel.begin());
    }
}

// output is null after a failed call, so that buffer's audio is not written, but the hook, the run
// loop and the MIDI print still run.
void HostRenderer::finishBuffer(std::uint64_t index, HostWavWriter* output) {
    if (settings_.afterUnitWork) settings_.afterUnitWork();
    dispatch::RunLoop::main().drain();
    if (const std::size_t dropped = midiOutput_->printAndClear(settings_.log))
        std::fprintf(stderr, "moq-host: %zu MIDI output message(s) of buffer %" PRIu64 " did not fit and were dropped\n",
                     dropped, index);
    std::fflush(settings_.log);
    if (!output) return;
    AudioBufferList* list = outputList_.list();
    // Reads whatever data pointers the list holds after the render call, not outputChannels_
    // directly.
    std::vector<const float*> channels(list->mNumberBuffers);
    for (std::uint32_t c = 0; c < list->mNumberBuffers; ++c)
        channels[c] = static_cast<const float*>(list->mBuffers[c].mData);
    if (!output->write(channels.data(), settings_.framesPerBuffer))
        throw HostRenderError("cannot write the output audio file (" + output->error() + ")");
}

void HostRenderer::run(const HostAudio* input, HostWavWriter* output) {
    const AUAudioFrameCount frames = settings_.framesPerBuffer;
    // At least one input array exists, so pulls have something to serve even for a unit with no
    // input bus.
    const AVAudioChannelCount inputs = std::max<AVAudioChannelCount>(busChannels(unit_.inputBusses()), 1);
    const AVAudioChannelCount outputs = busChannels(unit_.outputBusses());
    if (outputs == 0) throw HostRenderError("the unit has no output bus with a format");
    const AURenderBlock& render = unit_.renderBlock();
    if (!render) throw HostRenderError("the unit has no render block");

    // Sized once per run, to framesPerBuffer frames per channel.
    inputChannels_.assign(inputs, std::vector<float>(frames));
    silence_.assign(frames, 0.0f);
    outputChannels_.assign(outputs, std::vector<float>(frames));
    outputList_ = AudioBufferListStorage(outputs);

    // State of the call in flight, written by the main thread before each call.
    AudioTimeStamp timestamp{};
    const AURenderEvent* events = nullptr;
    AUAudioUnitStatus status = noErr;
    const AURenderPullInputBlock pull = [this](AudioUnitRenderActionFlags*, const AudioTimeStamp*,
                                               AUAudioFrameCount frameCount, NSInteger bus, AudioBufferList* data) {
        return pullInput(frameCount, bus, data);
    };
    // Held in an optional so that it is built inside the try; a thread that cannot start throws
    // std::system_error. Being declared after timestamp, events, status and pull, it is joined
    // before they go.
    std::optional<RenderThread> thread;
    try {
        // Captures the locals by reference; the main thread writes them before each renderOnce.
        thread.emplace([&] {
            AudioUnitRenderActionFlags flags = 0;
            status = render(&flags, &timestamp, frames, 0, outputList_.list(), events, &pull);
        }, settings_.renderThreadExit);
    } catch (const std::system_error& error) {
        throw HostRenderError("resources ran out: the render thread could not start (" + error.code().message() + ")");
    }

    for (std::uint64_t index = 0; index < settings_.bufferCount; ++index) {
        // For example, buffer 3 with 512 frames starts at sample 1536.
        const auto start = static_cast<AUEventSampleTime>(index * frames);
        fillInput(input, start);
        AudioBufferList* list = outputList_.list();
        // The count and the pointers are set anew every buffer, whatever the previous call left in
        // the list.
        list->mNumberBuffers = outputs;
        for (AVAudioChannelCount c = 0; c < outputs; ++c) {
            std::fill(outputChannels_[c].begin(), outputChannels_[c].end(), 0.0f);
            list->mBuffers[c] = {1, frames * static_cast<std::uint32_t>(sizeof(float)), outputChannels_[c].data()};
        }
        timestamp = AudioTimeStamp{};
        timestamp.mSampleTime = static_cast<double>(start);
        timestamp.mRateScalar = 1.0;
        timestamp.mFlags = kAudioTimeStampSampleTimeValid;
        // The previous buffer's list stops being valid here.
        events = events_.eventsForBuffer(start, frames);

        thread->renderOnce();
        // Advanced even when the call failed, so unsentEvents counts from the end of the failed
        // buffer.
        renderedSamples_ = start + frames;
        // finishBuffer runs before the throw, so the hook, the log lines and the MIDI of a failed
        // call still come out.
        finishBuffer(index, status == noErr ? output : nullptr);
        if (status != noErr)
            throw HostRenderError("render call " + std::to_string(index) + " failed with status " +
                                  std::to_string(status));
    }
}
