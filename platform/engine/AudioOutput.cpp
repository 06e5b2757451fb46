/*
 * Turns an output setting into a backend: the sound device, a paced thread that discards audio, or
 * a paced WAV writer. fromEnvironment reads MOQ_AUDIO_OUTPUT and passes it to fromSetting.
 */
#include "platform/engine/AudioOutput.h"

#include "platform/engine/DeviceAudioOutput.h"
#include "platform/engine/PacedAudioOutput.h"

#include "platform/audio/AudioUnitCalls.h"

#include <cstdlib>

namespace engine {

std::unique_ptr<AudioOutput> AudioOutput::fromSetting(const std::string& setting, NSError* outError) {
    if (setting.empty() || setting == "device") return std::make_unique<DeviceAudioOutput>(std::string{});
    // The rfind at 0 is a prefix test. "device:" with nothing after it gives an empty name and so
    // the default device.
    if (setting.rfind("device:", 0) == 0) return std::make_unique<DeviceAudioOutput>(setting.substr(7));
    if (setting == "null") return std::make_unique<PacedAudioOutput>(std::string{});
    // "file:" with no path fails this test and falls through to the error.
    if (setting.rfind("file:", 0) == 0 && setting.size() > 5) return std::make_unique<PacedAudioOutput>(setting.substr(5));
    if (outError)
        *outError = NSError{NSOSStatusErrorDomain, kAudio_ParamError, "Unknown audio output '" + setting +
                                                             "' (expected device, device:NAME, null or file:PATH)"};
    return nullptr;
}

std::unique_ptr<AudioOutput> AudioOutput::fromEnvironment(NSError* outError) {
    const char* setting = std::getenv(AUDIO_OUTPUT_SETTING);
    // An unset variable counts as empty and selects the device.
    return fromSetting(setting ? setting : "", outError);
}

} // namespace engine
