/*
 * Gives each test a real audio unit inside a temporary home folder, plus helpers to drive it.
 * Members are built in declaration order: the folder, then HOME pointing at it, with
 * XDG_DOCUMENTS_DIR given no value. SetUp then drains the main run loop, creates the unit from
 * unitDescription() and drains again. Tests write scripts into home/Documents with script(), chain
 * host events with HostEvents and call render(), which points two float buffers at the output list
 * and runs the unit's render block with `pull` as its input. catchMIDIOutput() collects what the
 * unit sends into `sent` under `sentMutex`.
 */
#pragma once
// A real audio unit in a temporary Documents folder (HOME points there; the
// resources come from the repository through MOQ_RESOURCES_DIR), with helpers to
// write small scripts, build host event lists and render buffers.

#include "tests/audiounit/AudioUnitTestSupport.h"
#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"
#include "platform/audio/AudioBufferListStorage.h"
#include "platform/dispatch/RunLoop.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace moqtest {

using Unit = MOQ_Ornitone_Extension_AudioUnit;
// The name the unit's printed lines start with.
const std::string P = "MOQ_Ornitone_Extension_AudioUnit";

inline AudioComponentDescription unitDescription() {
    return {fourCharCode("aumf"), fourCharCode("mqOr"), fourCharCode("QLMR"), 0, 0};
}

// A host's render-event list: nodes in the given order, linked through `next`.
class HostEvents {
public:
    // Copies at most three bytes into the event's data, while `length` keeps the full byte count
    // cut to 16 bits. Returns *this so that calls chain.
    HostEvents& midi(AUEventSampleTime time, std::vector<std::uint8_t> bytes,
                     AURenderEventType type = AURenderEventType::MIDI) {
        AURenderEvent ev{};
        ev.MIDI.eventSampleTime = time;
        ev.MIDI.eventType = type;
        ev.MIDI.length = static_cast<std::uint16_t>(bytes.size());
        for (std::size_t i = 0; i < bytes.size() && i < 3; ++i) ev.MIDI.data[i] = bytes[i];
        nodes.push_back(ev);
        return *this;
    }
    // Links are set here, not in midi(), so call this after the last midi(). The last node's
    // `next` keeps the null from value-initialization and ends the chain. An empty list gives
    // nullptr. A deque keeps element addresses across push_back, so the pointers stay valid.
    const AURenderEvent* head() {
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].head.next = &nodes[i + 1];
        return nodes.empty() ? nullptr : &nodes.front();
    }

private:
    std::deque<AURenderEvent> nodes;
};

// One message the unit sent, with its sample time and bytes; the defaulted == lets tests compare
// whole vectors of them.
struct SentMIDI {
    AUEventSampleTime time;
    std::vector<std::uint8_t> bytes;
    bool operator==(const SentMIDI&) const = default;
};

class UnitFixture : public ::testing::Test {
protected:
    TempDir home;
    ScopedEnv homeEnv{"HOME", home.str()};
    ScopedEnv xdgEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
    std::shared_ptr<Unit> unit;
    std::vector<float> left, right;
    AudioBufferListStorage output{2};
    // The input the unit pulls: every frame of every buffer is set to 0.5.
    AURenderPullInputBlock pull = [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames,
                                     NSInteger, AudioBufferList* data) {
        for (std::uint32_t b = 0; b < data->mNumberBuffers; ++b)
            for (AUAudioFrameCount i = 0; i < frames; ++i) static_cast<float*>(data->mBuffers[b].mData)[i] = 0.5f;
        return noErr;
    };
    // The output block takes this lock before appending, so tests read `sent` under the same lock.
    std::mutex sentMutex;
    std::vector<SentMIDI> sent;

    void SetUp() override {
        // Drains before creating, so anything queued earlier runs before the unit exists.
        dispatch::RunLoop::main().drain();
        unit = Unit::create(unitDescription());
        ASSERT_TRUE(unit);
        dispatch::RunLoop::main().drain(); // the creation's own lines
    }
    void TearDown() override { dispatch::RunLoop::main().drain(); }

    std::filesystem::path documents() const { return home.path() / "Documents"; }
    std::string script(const std::string& name, const std::string& text) {
        return home.write("Documents/" + name, text).string();
    }
    // Collects the script's MIDI output.
    void catchMIDIOutput() {
        unit->setMIDIOutputEventBlock([this](AUEventSampleTime t, std::uint8_t, NSInteger n, const std::uint8_t* b) {
            std::lock_guard lock(sentMutex);
            sent.push_back({t, std::vector<std::uint8_t>(b, b + n)});
            return noErr;
        });
    }
    // Resets `left` and `right` to `frames` zeros and points buffers 0 and 1 at them, one channel
    // each. For frames = 512, each buffer is 2048 bytes. The buffers are re-pointed on every call
    // because assign may reallocate. The time stamp carries only a valid sample time.
    AUAudioUnitStatus render(double sampleTime, AUAudioFrameCount frames, const AURenderEvent* events = nullptr,
                             NSInteger bus = 0) {
        left.assign(frames, 0.0f);
        right.assign(frames, 0.0f);
        output.list()->mBuffers[0] = AudioBuffer{1, static_cast<std::uint32_t>(frames * sizeof(float)), left.data()};
        output.list()->mBuffers[1] = AudioBuffer{1, static_cast<std::uint32_t>(frames * sizeof(float)), right.data()};
        AudioTimeStamp ts{};
        ts.mSampleTime = sampleTime;
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        return unit->renderBlock()(nullptr, &ts, frames, bus, output.list(), events, &pull);
    }
};

// Scripts for the tests. Every one defines the four entry functions.
inline std::string scriptWith(const std::string& midi, const std::string& process = "",
                              const std::string& globals = "") {
    // For example, scriptWith("x") yields a blank line, then the four functions, with "x" as the
    // body of onMIDIEvents and an empty onProcess.
    return globals + "\nvoid onCreate() {}\nvoid onMIDIEvents() {\n" + midi +
           "\n}\nvoid onParameterEvents() {}\nvoid onProcess() {\n" + process + "\n}\n";
}

// Raises each message's data1 by 12, so key 60 becomes 72, and sends the messages back only when
// at least one arrived.
inline const char* kTranspose =
    "  array<MIDIMessage>@ m = au.getMIDIMessages();\n"
    "  for (uint i = 0; i < m.length(); i++) m[i].data1 = uint8(m[i].data1 + 12);\n"
    "  if (m.length() > 0) au.sendMIDIMessages(m);";

} // namespace moqtest
