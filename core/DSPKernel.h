#pragma once
// The base of render kernels: takes one host render call and cuts the buffer into
// segments at the sample times of its events, so a subclass renders the frames before
// an event, then sees the event, then renders on.

#include "platform/audio/RenderTypes.h"

#include <cstdint>

class DSPKernel {
public:
    // An alternative render entry; nothing renders through it.
    virtual void process2(AUAudioFrameCount /*frameCount*/, AUAudioFrameCount /*bufferOffset*/) {}
    // Renders `frameCount` frames starting `bufferOffset` frames into the current buffers.
    virtual void process(AUAudioFrameCount /*frameCount*/, AUAudioFrameCount /*bufferOffset*/) {}
    virtual void setParameterAutomated(AUParameterAddress /*address*/, AUValue /*value*/,
                                       AUEventSampleTime /*sampleTime*/) {}
    virtual void handleMIDIEvent(const AUMIDIEvent& /*midiEvent*/) {}

    // Renders one host buffer. The events are ordered by sample time; events due at
    // or before a segment boundary are handled there, late ones at once, and events
    // past the end of the buffer at its end (so the next cycle sees them). The MIDI
    // output block is borrowed for this call only.
    void processWithEvents(const AudioTimeStamp& timestamp, AUAudioFrameCount frameCount, const AURenderEvent* events,
                        const AUMIDIOutputEventBlock* midiOutBlock);

protected:
    DSPKernel() = default;
    ~DSPKernel() = default; // never deleted through the base

    // Handles the current event and every following one due at `now`; leaves
    // `event` at the first one not handled (or null).
    void performAllSimultaneousEvents(AUEventSampleTime now, const AURenderEvent*& event);
    void handleOneEvent(const AURenderEvent& event);

    const AUMIDIOutputEventBlock* midiOut = nullptr; // set for the duration of a render call
    AUEventSampleTime currentSampleTime = 0;
};
