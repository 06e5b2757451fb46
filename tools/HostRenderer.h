#pragma once
// The render loop of the headless host. Render calls run on a render thread of
// their own, as in a music application; between two calls the main thread
// lets the unit-specific hook run, drains the main run loop (the log lines the
// unit and its kernel queued), prints the MIDI the unit sent and writes the audio.

#include "tools/HostMIDIOutput.h"
#include "tools/HostRenderEventList.h"
#include "tools/HostWavFiles.h"
#include "platform/audio/AUAudioUnit.h"
#include "platform/audio/AudioBufferListStorage.h"

#include <cstdio>
#include <functional>
#include <stdexcept>

struct HostRenderSettings {
    AUAudioFrameCount framesPerBuffer = 512;
    std::uint64_t bufferCount = 100;
    std::FILE* log = stdout;              // where MIDI lines go
    std::function<void()> afterUnitWork;     // main thread, right after each render call
    std::function<void()> renderThreadExit;  // on the render thread, as it ends
};

// A render call that did not succeed, or a unit the host cannot render.
class HostRenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HostRenderer {
public:
    // Hands the unit the MIDI output block at once: a unit may bind its render
    // block to the output block it holds when the render block is first fetched.
    // Takes the events over: they are rendered from where they were parsed.
    HostRenderer(AUAudioUnit& unit, HostMIDIEventList events, HostRenderSettings settings);
    ~HostRenderer();
    HostRenderer(const HostRenderer&) = delete;
    HostRenderer& operator=(const HostRenderer&) = delete;

    // Renders every buffer (render resources must be allocated). `input` feeds the
    // pull-input block (silence when null or used up); `output` receives the
    // rendered audio when given. Throws HostRenderError.
    void run(const HostAudio* input, HostWavWriter* output);

    // Prints what the unit sent to its MIDI output outside render calls (e.g. the
    // notes-off of its release); main thread, after run().
    void printLateMIDI();

    // MIDI input events that lie after the last rendered sample (never sent).
    std::size_t unsentEvents() const;

private:
    AUAudioUnitStatus pullInput(AUAudioFrameCount frameCount, NSInteger bus, AudioBufferList* data);
    void fillInput(const HostAudio* input, AUEventSampleTime start);
    void finishBuffer(std::uint64_t index, HostWavWriter* output);

    AUAudioUnit& unit_;
    HostRenderSettings settings_;
    HostRenderEventList events_;
    std::shared_ptr<HostMIDIOutput> midiOutput_ = std::make_shared<HostMIDIOutput>();
    AUEventSampleTime renderedSamples_ = 0;

    // Host-owned audio: one array per channel, framesPerBuffer long.
    std::vector<std::vector<float>> inputChannels_;
    std::vector<float> silence_;
    std::vector<std::vector<float>> outputChannels_;
    AudioBufferListStorage outputList_;
};
