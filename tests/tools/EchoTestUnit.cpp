/*
 * Builds and runs a pass-through test unit. make() gives it one stereo 44.1 kHz input bus and one
 * stereo 44.1 kHz output bus, a one-parameter tree and its component description. Each allocation
 * takes the MIDI output block. The render block pulls input straight into the output buffer, logs
 * each event of the render list and sends it on, then records where the buffer ended. Deallocation
 * stamps its all-notes-off message with that end time, which is the sample just past the last
 * rendered frame.
 */
#include "tests/tools/EchoTestUnit.h"

#include "support/Extensions.h"

#include <cinttypes>
#include <cstring>

std::shared_ptr<EchoTestUnit> EchoTestUnit::make() {
    auto unit = std::make_shared<EchoTestUnit>();
    const auto format = AVAudioFormat::standardFormat(44100, 2);
    unit->inputBusses()->replaceBusses({std::make_shared<AUAudioUnitBus>(format)});
    unit->outputBusses()->replaceBusses({std::make_shared<AUAudioUnitBus>(format)});
    // Address 3, range 0 to 10, readable and writable; the host tests set it with --param 3=...
    // and expect 11 to be refused.
    unit->setParameterTree(AUParameterTree::createTreeWithChildren({AUParameterTree::createParameterWithIdentifier(
        "level", "Level", 3, 0, 10, kAudioUnitParameterUnit_Generic, std::nullopt,
        kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable, std::nullopt, std::nullopt)}));
    // 44100 is only the starting format; the render test finds the host's 96000 on both busses
    // afterwards.
    unit->initWithComponentDescription({fourCharCode("aumf"), fourCharCode("echo"), fourCharCode("Test"), 0, 0}, 0);
    return unit;
}

bool EchoTestUnit::allocateRenderResources(NSError* outError) {
    midiOut_ = MIDIOutputEventBlock();
    return AUAudioUnit::allocateRenderResources(outError);
}

void EchoTestUnit::deallocateRenderResources() {
    static const std::uint8_t allNotesOff[] = {0xB0, 0x7B, 0x00};
    // Three buffers of 512 from sample 0 leave renderedUpTo_ at 1536, the time the render test
    // expects on this message.
    if (midiOut_) midiOut_(renderedUpTo_, 0, 3, allNotesOff);
    AUAudioUnit::deallocateRenderResources();
}

AUInternalRenderBlock EchoTestUnit::internalRenderBlock() {
    return [this](AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timestamp, AUAudioFrameCount frames,
                  NSInteger, AudioBufferList* output, const AURenderEvent* events,
                  const AURenderPullInputBlock* pull) -> AUAudioUnitStatus {
        // Checked before pulling, so an oversized call touches nothing; the render test lowers the
        // limit to 32 so that a 64-frame call fails here with -10874.
        if (frames > maximumFramesToRender()) return kAudioUnitErr_TooManyFramesToProcess;
        if (!pull || !*pull) return kAudioUnitErr_NoConnection;
        // Pulling straight into output is what makes the unit pass audio through; a nonzero pull
        // status is returned unchanged.
        if (const auto status = (*pull)(flags, timestamp, frames, 0, output)) return status;
        for (const AURenderEvent* event = events; event; event = event->head.next) {
            const AUMIDIEvent& midi = event->MIDI;
            // Logs the offset within this buffer: an event at 600 in the buffer starting at 512
            // prints "echo at 88".
            safeprint("echo at " + std::to_string(midi.eventSampleTime - static_cast<AUEventSampleTime>(timestamp->mSampleTime)));
            // Forwarded with its absolute sample time, so the host prints "MIDI 600 ..." for the
            // same event.
            if (midiOut_) midiOut_(midi.eventSampleTime, midi.cable, midi.length, midi.data);
        }
        renderedUpTo_ = static_cast<AUEventSampleTime>(timestamp->mSampleTime) + frames;
        return noErr;
    };
}
