/*
 * Hosts the system MIDI synthesizer as an engine node. create builds an AVAudioUnitMIDIInstrument
 * from cd_, stores it both as midiSynth and as the base's avAudioUnit, attaches it to the engine
 * and then tells the delegate; destroy disconnects, detaches and clears both. Bank loading and
 * patch preloading reach the synthesizer through synthesizer(), which yields the raw AudioUnit or
 * null, so before create or after destroy they only print a message. initialize loads bank 0, then
 * preloads all 128 patches on channel 0 and again on channel 9.
 */
#include "hosted/AudioUnitMIDISynth.h"

#include "midi/model/MIDIConstants.h"
#include "platform/foundation/Bundle.h"
#include "support/Extensions.h"

// The local subclass Made exists so that make_shared can reach the protected constructor; the
// object goes through publish before the caller receives it.
std::shared_ptr<AudioUnitMIDISynth> AudioUnitMIDISynth::init(std::shared_ptr<AVAudioEngine> engine) {
    struct Made final : AudioUnitMIDISynth {
        explicit Made(std::shared_ptr<AVAudioEngine> e) : AudioUnitMIDISynth(std::move(e)) {}
    };
    auto unit = std::make_shared<Made>(std::move(engine));
    publish(unit);
    return unit;
}

// Without an engine nothing is made. The delegate is told only after attachNode, so it sees a node
// the engine already holds; the diagnostics and parameters are built last, from the attached unit.
void AudioUnitMIDISynth::create(const std::string& name) {
    const auto e = engine();
    if (!e) {
        debugprint("AudioUnitMIDISynth::ERROR: Engine is nil.");
        return;
    }
    setContextName(name);
    setMidiSynth(std::make_shared<AVAudioUnitMIDIInstrument>(cd_));
    setAVAudioUnit(midiSynth());
    if (auto unit = audioUnit()) unit->setContextName(contextName());
    if (isMIDIGenerator())
        installMIDIOutputBlock(
            "AudioUnitMIDISynth::create(): The audio unit reports MIDI output names. Assigning a handling block.");
    e->attachNode(avAudioUnit());
    if (auto d = delegate()) d->onAudioUnitCreated(*this);
    nodeDiagnostics();
    makeParameters();
}

// Input and output connections are cut before detachNode. avAudioUnit is cleared only when there
// was one, but midiSynth is cleared in every case where the engine exists.
void AudioUnitMIDISynth::destroy() {
    const auto e = engine();
    if (!e) {
        debugprint("AudioUnitMIDISynth::ERROR: Engine is nil.");
        return;
    }
    if (const auto node = avAudioUnit()) {
        e->disconnectNodeInput(node);
        e->disconnectNodeOutput(node);
        e->detachNode(node);
        setAVAudioUnit(nullptr);
    }
    setMidiSynth(nullptr);
}

// Null when either the instrument or its AudioUnit is missing; the message is printed on every
// such call, so each caller below also prints it.
AudioUnit AudioUnitMIDISynth::synthesizer() const {
    const auto synth = midiSynth();
    if (!synth || !synth->audioUnit()) {
        debugprint("AudioUnitMIDISynth::ERROR: The synthesizer is nil.");
        return nullptr;
    }
    return synth->audioUnit();
}

// The vector holds 0 through 127. preloadPatches sends bank select 0/0 on channel 0 before each
// program change; preloadPatches2 sends no bank select, on channel 9.
void AudioUnitMIDISynth::initialize() {
    loadSoundFont(0);
    std::vector<std::uint32_t> patches(128);
    for (std::uint32_t i = 0; i < 128; ++i) patches[i] = i;
    preloadPatches(0, patches, 0, 0);
    preloadPatches2(patches);
}

// Numbers without a case (0, 3, 4, 5, 8 and any other) fall back to gs_instruments.dls; 2, for
// example, gives soundfont1.sf2. A missing resource only prints a message, and the result of the
// URL overload is not used here.
void AudioUnitMIDISynth::loadSoundFont(int number) {
    const char* name = "gs_instruments";
    const char* extension = "dls";
    switch (number) {
    case 1: name = "soundfont2"; extension = "sf2"; break;
    case 2: name = "soundfont1"; extension = "sf2"; break;
    case 6: name = "soundfont6"; extension = "sf2"; break;
    case 7: name = "soundfont7"; extension = "sf2"; break;
    case 9: name = "soundfont9"; extension = "sf2"; break;
    default: break;
    }
    const auto url = foundation::ownBundle().URLForResource(name, extension);
    if (!url) {
        debugprint("AudioUnitMIDISynth::ERROR: The soundfont could not be found.");
        return;
    }
    loadSoundFont(*url);
}

// The URL is handed over as the synthesizer's global sound bank property; false when there is no
// synthesizer or the call fails, with the status number printed.
bool AudioUnitMIDISynth::loadSoundFont(const foundation::URL& url) {
    const AudioUnit au = synthesizer();
    if (!au) return false;
    const OSStatus status =
        AudioUnitSetProperty(au, kMusicDeviceProperty_SoundBankURL, kAudioUnitScope_Global, 0, &url, sizeof url);
    if (status != noErr) {
        debugprint("error " + std::to_string(status));
        return false;
    }
    debugprint("AudioUnitMIDISynth: The soundfont at " + url.absoluteString() + " was successfully loaded.");
    return true;
}

// on is 1 or 0. While preloading is enabled, program changes sent to the synthesizer load
// instruments instead of switching the sounding program.
bool AudioUnitMIDISynth::setPreload(AudioUnit au, std::uint32_t on, const char* failure) {
    const OSStatus status =
        AudioUnitSetProperty(au, kAUMIDISynthProperty_EnablePreload, kAudioUnitScope_Global, 0, &on, sizeof on);
    if (status != noErr) debugprint(std::string(failure) + std::to_string(status));
    return status == noErr;
}

// channel is ORed into the status byte, so it must be below 16. Each patch gets the optional bank
// select pair and then a program change; only the program change's status is checked. When
// continueAfterFailure is false the first failure returns with preloading still enabled; otherwise
// preloading is switched off at the end and success is printed only if that succeeds.
void AudioUnitMIDISynth::preload(std::uint8_t channel, const std::vector<std::uint32_t>& patches,
                                 std::optional<std::uint8_t> msb, std::uint8_t lsb, bool continueAfterFailure,
                                 const char* success) {
    const AudioUnit au = synthesizer();
    if (!au) return;
    if (!setPreload(au, 1, "AudioUnitMIDISynth::ERROR: Preloading patches could not be enabled. ")) return;
    for (const auto patch : patches) {
        if (msb) {
            MusicDeviceMIDIEvent(au, STATUS_CONTROLLER | channel, CONTROLLER_BANKSELECT_MSB, *msb, 0);
            MusicDeviceMIDIEvent(au, STATUS_CONTROLLER | channel, CONTROLLER_BANKSELECT_LSB, lsb, 0);
        }
        const OSStatus status = MusicDeviceMIDIEvent(au, STATUS_PROGRAM | channel, patch, 0, 0);
        if (status != noErr) {
            debugprint("AudioUnitMIDISynth::ERROR: A patch could not be preloaded. " + std::to_string(status));
            if (!continueAfterFailure) return; // preloading stays on
        }
    }
    if (setPreload(au, 0, "AudioUnitMIDISynth::ERROR: Preloading patches could not be disabled. ")) debugprint(success);
}

void AudioUnitMIDISynth::preloadPatches(std::uint8_t channel, const std::vector<std::uint32_t>& patches,
                                        std::uint8_t msb, std::uint8_t lsb) {
    preload(channel, patches, msb, lsb, true, "AudioUnitMIDISynth::Sound patch(es) (melodic) was/where preloaded.");
}

void AudioUnitMIDISynth::preloadPatches2(const std::vector<std::uint32_t>& patches) {
    // Channel 9 without bank select, keeps going after a failed patch.
    preload(9, patches, std::nullopt, 0, true, "AudioUnitMIDISynth::Sound patch(es) (rhythmic) was/where preloaded.");
}

void AudioUnitMIDISynth::preloadPatch(std::uint8_t msb, std::uint8_t lsb, std::uint8_t patch, std::uint8_t channel) {
    // The success text is a temporary whose c_str stays valid until the full expression ends,
    // which is after preload returns. This single-patch form stops at its first failure.
    preload(channel, {patch}, msb, lsb, false,
            ("AudioUnitMIDISynth::Sound patch " + std::to_string(msb) + ", " + std::to_string(lsb) + ", " +
             std::to_string(patch) + " was preloaded.").c_str());
}

void AudioUnitMIDISynth::setVolume(float value) {
    // synthesizer() checks that both midiSynth and its AudioUnit exist before setVolume is called.
    if (synthesizer()) midiSynth()->setVolume(value);
}

void AudioUnitMIDISynth::setRate(float value) {
    if (synthesizer()) midiSynth()->setRate(value);
}
