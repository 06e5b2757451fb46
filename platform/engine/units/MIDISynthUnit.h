#pragma once
// The system General MIDI synthesizer ('aumu' 'msyn'): a sound-font player with
// no input bus and one stereo output. It loads the built-in bank when it is made
// (the sound-bank setting, foundation::systemSoundBankURL()). A load first makes sure
// the address space has room for it, as does making the synthesizer
// (SoundBankLoadRoom.h): without, the unit is not made (std::bad_alloc), a new rate's
// reload throws the same, and property 1100 answers memFullErr.
//
// Property 1100 loads another bank (a foundation::URL); property 4119 (UInt32)
// switches preloading, during which bank selects and program changes are only
// checked and nothing plays. MusicDeviceMIDIEvent answers at once and, like the schedule-MIDI
// block, hands the message to the render thread through a bounded lock-free
// queue; a full queue drops the message and counts it.
//
// Thread contract: properties, MusicDeviceMIDIEvent and state from the host's
// threads; a bank load holds the unit's lock, which the render thread only
// tries (it renders silence meanwhile and keeps the queued messages).

#include "platform/engine/units/SystemUnitBase.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class MIDISynthUnit final : public SystemUnitBase {
public:
    enum Parameter : AUParameterAddress { Gain = 0 }; // dB, group "global"

    MIDISynthUnit();
    ~MIDISynthUnit() override;

    bool isMusicDeviceOrEffect() override { return true; }
    OSStatus setPropertyValue(AudioUnitPropertyID property, AudioUnitScope scope, AudioUnitElement element,
                              const void* data, std::uint32_t dataSize) override;
    OSStatus musicDeviceMIDIEvent(std::uint32_t status, std::uint32_t data1, std::uint32_t data2,
                                  std::uint32_t offsetSampleFrame) override;

    // The bank path and the parameter values; restoring loads the bank.
    std::optional<foundation::PropertyListDictionary> fullState() override;
    void setFullState(std::optional<foundation::PropertyListDictionary> state) override;

    // The loaded bank's path, none before a bank loaded.
    std::optional<std::string> soundBankPath() const;
    bool isPreloading() const { return preloading_.load(); }
    std::uint64_t droppedMIDIEvents() const { return dropped_.load(); }

protected:
    bool prepare(double sampleRate, AUAudioFrameCount maximumFrames, AVAudioChannelCount channels) override;
    AUAudioUnitStatus process(const AudioTimeStamp& timestamp, AUAudioFrameCount frames,
                              AudioBufferList& output) override;

private:
    struct Engine; // the synthesizer library's objects, kept out of this header
    OSStatus loadSoundBank(const std::string& path);
    OSStatus checkProgram(unsigned channel, unsigned program) const;
    void enqueue(AUEventSampleTime time, bool relative, const std::uint8_t* bytes, std::uint8_t length);

    std::unique_ptr<Engine> engine_;
    std::atomic<bool> preloading_{false};
    std::atomic<std::uint64_t> dropped_{0};
    std::array<std::atomic<std::uint8_t>, 16> bankSelect_{}; // last bank select (MSB) per channel
};
