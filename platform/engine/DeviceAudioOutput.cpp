/*
 * A PortAudio output. start initialises PortAudio and finds the default or named device. It then
 * opens a non-interleaved float stream of CHANNELS at SAMPLE_RATE and FRAMES_PER_BUFFER with this
 * object as context. paCallback passes each buffer to render_. stop undoes whatever start did. It
 * runs before each start, on each failure and in the destructor, so repeated calls are harmless.
 */
#include "platform/engine/DeviceAudioOutput.h"

#include <portaudio.h>

namespace engine {
namespace {

// With paNonInterleaved the output is an array of channel pointers. Returning paContinue keeps the
// stream running until stop.
int paCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
               PaStreamCallbackFlags, void* context) {
    static_cast<DeviceAudioOutput*>(context)->renderFromDevice(static_cast<std::uint32_t>(frames),
                                                               static_cast<float* const*>(output));
    return paContinue;
}

// Every failure reports kAudioUnitErr_NoConnection with PortAudio's text or this file's own.
bool fail(NSError* outError, const std::string& text) {
    if (outError) *outError = NSError{NSOSStatusErrorDomain, kAudioUnitErr_NoConnection, text};
    return false;
}

} // namespace

DeviceAudioOutput::DeviceAudioOutput(std::string deviceName) : deviceName_(std::move(deviceName)) {}

DeviceAudioOutput::~DeviceAudioOutput() { stop(); }

void DeviceAudioOutput::renderFromDevice(std::uint32_t frames, float* const* channels) { render_(frames, channels); }

bool DeviceAudioOutput::start(RenderCallback render, NSError* outError) {
    // Releases any earlier stream and PortAudio session, so start can be called again.
    stop();
    if (const PaError rc = Pa_Initialize(); rc != paNoError) return fail(outError, Pa_GetErrorText(rc));
    // Lets stop pair this successful Pa_Initialize with one Pa_Terminate.
    initialised_ = true;
    PaDeviceIndex device = paNoDevice;
    if (deviceName_.empty()) {
        device = Pa_GetDefaultOutputDevice();
        if (device == paNoDevice) {
            stop();
            return fail(outError, "There is no default audio output device");
        }
    } else {
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            // Only output devices whose name matches exactly are taken. The loop does not stop, so
            // the last match wins.
            if (info && info->maxOutputChannels > 0 && deviceName_ == info->name) device = i;
        }
        if (device == paNoDevice) {
            stop();
            return fail(outError, "There is no audio output device named '" + deviceName_ + "'");
        }
    }
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = static_cast<int>(CHANNELS);
    parameters.sampleFormat = paFloat32 | paNonInterleaved;
    parameters.suggestedLatency = Pa_GetDeviceInfo(device)->defaultLowOutputLatency;
    // Set before the stream opens, because the callback can run as soon as the stream starts.
    render_ = std::move(render);
    PaStream* stream = nullptr;
    PaError rc = Pa_OpenStream(&stream, nullptr, &parameters, SAMPLE_RATE, FRAMES_PER_BUFFER, paNoFlag, paCallback, this);
    if (rc == paNoError) {
        // Stored before starting, so a failed start is still closed by stop.
        stream_ = stream;
        rc = Pa_StartStream(stream);
    }
    if (rc != paNoError) {
        const std::string text = Pa_GetErrorText(rc);
        stop();
        return fail(outError, text);
    }
    return true;
}

void DeviceAudioOutput::stop() {
    if (stream_) {
        // Pa_StopStream waits for pending buffers, so no callback runs after stop returns.
        Pa_StopStream(static_cast<PaStream*>(stream_));
        Pa_CloseStream(static_cast<PaStream*>(stream_));
        stream_ = nullptr;
    }
    if (initialised_) {
        Pa_Terminate();
        initialised_ = false;
    }
}

} // namespace engine
