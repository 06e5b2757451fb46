#pragma once
// Hosts the system General MIDI synthesizer: makes it as an instrument node,
// loads sound banks (looked up by number in the main bundle) and preloads
// instrument patches. Messages go through debugprint.
// Thread contract: the caller's thread, as AudioUnitBase.

#include "hosted/AudioUnitBase.h"

#include <optional>
#include <vector>

class AudioUnitMIDISynth : public AudioUnitBase {
public:
    static std::shared_ptr<AudioUnitMIDISynth> init(std::shared_ptr<AVAudioEngine> engine);

    void create(const std::string& name) override;
    void destroy() override;

    virtual std::shared_ptr<AVAudioUnitMIDIInstrument> midiSynth() const { return midiSynth_; }
    virtual void setMidiSynth(std::shared_ptr<AVAudioUnitMIDIInstrument> synth) { midiSynth_ = std::move(synth); }
    // Loads bank 0 and preloads the 128 melodic and the 128 rhythmic patches.
    virtual void initialize();
    virtual std::optional<foundation::URL> currentSoundfont() const { return currentSoundfont_; }
    virtual void setCurrentSoundfont(std::optional<foundation::URL> url) { currentSoundfont_ = std::move(url); }

    void loadSoundFont(int number);
    bool loadSoundFont(const foundation::URL& url);
    void preloadPatches(std::uint8_t channel, const std::vector<std::uint32_t>& patches, std::uint8_t msb = 0,
                        std::uint8_t lsb = 0);
    void preloadPatches2(const std::vector<std::uint32_t>& patches);
    void preloadPatch(std::uint8_t msb, std::uint8_t lsb, std::uint8_t patch, std::uint8_t channel = 0);
    void setVolume(float value);
    void setRate(float value);

protected:
    explicit AudioUnitMIDISynth(std::shared_ptr<AVAudioEngine> engine) : AudioUnitBase(std::move(engine)) {}

private:
    // The synthesizer's handle, or null (with the message) when there is none.
    AudioUnit synthesizer() const;
    bool setPreload(AudioUnit au, std::uint32_t on, const char* failure);
    void preload(std::uint8_t channel, const std::vector<std::uint32_t>& patches, std::optional<std::uint8_t> msb,
                 std::uint8_t lsb, bool continueAfterFailure, const char* success);

    std::shared_ptr<AVAudioUnitMIDIInstrument> midiSynth_;
    const AudioComponentDescription cd_{fourCharCode("aumu"), fourCharCode("msyn"), fourCharCode("appl"), 0, 0};
    std::optional<foundation::URL> currentSoundfont_;
};
