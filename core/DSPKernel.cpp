#include "core/DSPKernel.h"

#include <algorithm>

void DSPKernel::processWithEvents(const AudioTimeStamp& timestamp, AUAudioFrameCount frameCount,
                               const AURenderEvent* events, const AUMIDIOutputEventBlock* midiOutBlock) {
    midiOut = midiOutBlock;
    // A time stamp that is no number keeps the kernel's own timeline.
    AUEventSampleTime now = eventSampleTimeFrom(timestamp.mSampleTime, currentSampleTime);
    currentSampleTime = now;

    AUAudioFrameCount framesRemaining = frameCount;
    const AURenderEvent* event = events;
    while (framesRemaining > 0) {
        const AUAudioFrameCount bufferOffset = frameCount - framesRemaining;
        if (!event) {
            process(framesRemaining, bufferOffset);
            break;
        }
        // 64-bit difference: the immediate sample time and far-off events must not wrap.
        const AUEventSampleTime untilEvent = event->head.eventSampleTime - now;
        const auto length = static_cast<AUAudioFrameCount>(
            std::clamp<AUEventSampleTime>(untilEvent, 0, static_cast<AUEventSampleTime>(framesRemaining)));
        if (length > 0) {
            process(length, bufferOffset);
            framesRemaining -= length;
            now += length;
        }
        currentSampleTime = now;
        performAllSimultaneousEvents(now, event);
    }
    // Events past the end of the buffer are handled at its end rather than lost.
    while (event && frameCount > 0) performAllSimultaneousEvents(now, event);
    midiOut = nullptr;
}

void DSPKernel::performAllSimultaneousEvents(AUEventSampleTime now, const AURenderEvent*& event) {
    do {
        handleOneEvent(*event);
        event = event->head.next;
    } while (event && event->head.eventSampleTime <= now);
}

void DSPKernel::handleOneEvent(const AURenderEvent& event) {
    switch (event.head.eventType) {
    case AURenderEventType::Parameter:
    case AURenderEventType::ParameterRamp: // the ramp's duration is not used
        setParameterAutomated(event.parameter.parameterAddress, event.parameter.value,
                              event.head.eventSampleTime);
        break;
    case AURenderEventType::MIDI:
    case AURenderEventType::MIDISysEx:
        handleMIDIEvent(event.MIDI);
        break;
    default: // event lists and anything newer
        break;
    }
}
