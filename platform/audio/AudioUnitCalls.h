#pragma once
// The plain C-style calls on an audio unit's handle: set a property, set a
// parameter, send a MIDI message to a music device. A handle belongs to the node
// (or the code) that made it and stays valid while its unit lives.
// Thread contract: the calls may come from any thread but the render thread;
// each forwards to the unit, which says what it does on which thread.

#include "platform/audio/RenderTypes.h"

#include <memory>

class AUAudioUnit;

struct OpaqueAudioComponentInstance;
using AudioUnit = OpaqueAudioComponentInstance*;
using AudioComponentInstance = AudioUnit;
using MusicDeviceComponent = AudioUnit;

using AudioUnitPropertyID = std::uint32_t;
using AudioUnitScope = std::uint32_t;
using AudioUnitElement = std::uint32_t;
using AudioUnitParameterID = std::uint32_t;
using AudioUnitParameterValue = float;
using MusicDeviceInstrumentID = std::uint32_t;

constexpr AudioUnitScope kAudioUnitScope_Global = 0;
constexpr AudioUnitScope kAudioUnitScope_Input = 1;
constexpr AudioUnitScope kAudioUnitScope_Output = 2;

// The music device's sound bank: the data is a foundation::URL.
constexpr AudioUnitPropertyID kMusicDeviceProperty_SoundBankURL = 1100;
// The synthesizer's preload switch: a UInt32, 1 on, 0 off.
constexpr AudioUnitPropertyID kAUMIDISynthProperty_EnablePreload = 4119;

constexpr OSStatus kAudio_ParamError = -50;
constexpr OSStatus kAudio_UnimplementedError = -4;

// Owns one handle of a unit. Movable, not copyable; the handle dies with it.
class AudioUnitHandle {
public:
    AudioUnitHandle() = default;
    explicit AudioUnitHandle(std::shared_ptr<AUAudioUnit> unit);
    ~AudioUnitHandle();
    AudioUnitHandle(AudioUnitHandle&&) noexcept;
    AudioUnitHandle& operator=(AudioUnitHandle&&) noexcept;
    AudioUnitHandle(const AudioUnitHandle&) = delete;
    AudioUnitHandle& operator=(const AudioUnitHandle&) = delete;

    AudioUnit get() const { return handle_.get(); }

private:
    std::unique_ptr<OpaqueAudioComponentInstance> handle_;
};

// -10879 for a property the unit does not know, -10851 for a value it refuses,
// -50 for a null handle.
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, const void* data, std::uint32_t dataSize);
// -10878 for an address the unit does not have and for a value outside the
// parameter's range or not finite.
OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID parameter, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value,
                               std::uint32_t bufferOffsetInFrames);
OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID parameter, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* outValue);
// A channel message; the offset is counted from the start of the next buffer
// the unit renders. Units that are no music device answer -4.
OSStatus MusicDeviceMIDIEvent(MusicDeviceComponent unit, std::uint32_t status, std::uint32_t data1,
                              std::uint32_t data2, std::uint32_t offsetSampleFrame);
