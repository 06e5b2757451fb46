#pragma once
// A small unit for the host's tests: stereo in and out, audio passed through,
// every MIDI event of the render list sent on to the MIDI output block with its
// own sample time, one log line (through the main run loop) per event, and one
// parameter at address 3 (0 to 10).

#include "platform/audio/AUAudioUnit.h"

#include <memory>

class EchoTestUnit : public AUAudioUnit {
public:
    static std::shared_ptr<EchoTestUnit> make();

    bool allocateRenderResources(NSError* outError = nullptr) override;
    // Sends "all notes off" on channel 1 as it lets go, as a unit with sounding notes would.
    void deallocateRenderResources() override;

protected:
    AUInternalRenderBlock internalRenderBlock() override;

private:
    AUMIDIOutputEventBlock midiOut_; // taken at allocation, read by the render thread only
    AUEventSampleTime renderedUpTo_ = 0;
};
