#pragma once
// An instrument for tests that keeps every MIDI message it is handed: channel
// messages through MusicDeviceMIDIEvent and, when made with one, others through
// its schedule-MIDI block. Registered in the component registry under
// ('aumu', subtype, 'test').

#include "platform/audio/AUAudioUnit.h"
#include "platform/audio/AudioComponent.h"
#include "platform/audio/AudioUnitCalls.h"
#include "platform/audio/AudioComponentDescription.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace enginetest {

class RecordingInstrument : public AUAudioUnit {
public:
    using Message = std::vector<std::uint8_t>;

    OSStatus musicDeviceMIDIEvent(std::uint32_t status, std::uint32_t data1, std::uint32_t data2,
                                  std::uint32_t) override {
        record({std::uint8_t(status), std::uint8_t(data1), std::uint8_t(data2)});
        return noErr;
    }
    std::vector<Message> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    void record(Message m) {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(m));
    }

private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
};

// The same, with a schedule-MIDI block that records whole messages.
class SchedulingInstrument final : public RecordingInstrument {
public:
    SchedulingInstrument() {
        setScheduleMIDIEventBlock([this](AUEventSampleTime, std::uint8_t, NSInteger length, const std::uint8_t* bytes) {
            record(Message(bytes, bytes + length));
        });
    }
};

inline AudioComponentDescription instrumentDescription(const char (&subtype)[5]) {
    return {fourCharCode("aumu"), fourCharCode(subtype), fourCharCode("test"), 0, 0};
}

// Registers both fakes: "recd" without a schedule-MIDI block, "schd" with one.
inline void registerRecordingInstruments() {
    auto& registry = AudioComponentRegistry::shared();
    registry.registerComponent({instrumentDescription("recd"), "Recording", "Test", 1,
                                audioComponentFactory<RecordingInstrument>()},
                               true);
    registry.registerComponent({instrumentDescription("schd"), "Scheduling", "Test", 1,
                                audioComponentFactory<SchedulingInstrument>()},
                               true);
}

} // namespace enginetest
