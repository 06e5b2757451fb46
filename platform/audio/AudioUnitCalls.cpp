/*
 * Wraps a shared unit pointer in a heap-allocated opaque instance, and the instance's address
 * serves as the AudioUnit handle that the C-style calls take. Each call first checks the handle,
 * the unit inside it and any out-pointer it needs. If one of them is null, it answers
 * kAudio_ParamError (-50). Otherwise it passes its arguments unchanged to the unit's matching
 * method and returns that method's status. The AudioUnitHandle owns the instance, and the instance
 * keeps the unit alive through its shared pointer.
 */
#include "platform/audio/AudioUnitCalls.h"

#include "platform/audio/AUAudioUnit.h"

struct OpaqueAudioComponentInstance {
    std::shared_ptr<AUAudioUnit> unit;
};

// A null unit gives an empty handle: get() then returns null, and every call on it answers -50
// without reaching a unit.
AudioUnitHandle::AudioUnitHandle(std::shared_ptr<AUAudioUnit> unit)
    : handle_(unit ? std::make_unique<OpaqueAudioComponentInstance>(OpaqueAudioComponentInstance{std::move(unit)})
                   : nullptr) {}
// These are defaulted here, where OpaqueAudioComponentInstance is a complete type, because
// unique_ptr needs the full type to destroy its pointee.
AudioUnitHandle::~AudioUnitHandle() = default;
AudioUnitHandle::AudioUnitHandle(AudioUnitHandle&&) noexcept = default;
AudioUnitHandle& AudioUnitHandle::operator=(AudioUnitHandle&&) noexcept = default;

OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, const void* data, std::uint32_t dataSize) {
    if (!unit || !unit->unit) return kAudio_ParamError;
    return unit->unit->setPropertyValue(property, scope, element, data, dataSize);
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, void* outData, std::uint32_t* ioDataSize) {
    // The size pointer is required because the unit reads the buffer size from it and writes the
    // size back through it. outData is passed on as it is, including null.
    if (!unit || !unit->unit || !ioDataSize) return kAudio_ParamError;
    return unit->unit->getPropertyValue(property, scope, element, outData, ioDataSize);
}

OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID parameter, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value, std::uint32_t bufferOffset) {
    if (!unit || !unit->unit) return kAudio_ParamError;
    return unit->unit->setParameterValue(parameter, scope, element, value, bufferOffset);
}

OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID parameter, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* outValue) {
    if (!unit || !unit->unit || !outValue) return kAudio_ParamError;
    return unit->unit->getParameterValue(parameter, scope, element, outValue);
}

OSStatus MusicDeviceMIDIEvent(MusicDeviceComponent unit, std::uint32_t status, std::uint32_t data1,
                              std::uint32_t data2, std::uint32_t offsetSampleFrame) {
    if (!unit || !unit->unit) return kAudio_ParamError;
    return unit->unit->musicDeviceMIDIEvent(status, data1, data2, offsetSampleFrame);
}
