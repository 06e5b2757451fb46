#pragma once
// Hand-built render calls for the kernel tests: stereo buffers, event lists, a
// recording MIDI output block and a script that prints what each entry function sees.

#include "core/MOQ_Ornitone_Extension_DSPKernel.h"
#include "tests/common/TestSupport.h"
#include "platform/audio/AudioBufferListStorage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace kerneltest {

// Prints "midi <n>", one "M d0 d1 d2 @t" per message, "params <n>", one
// "P address value @t" per event, and "X @t n<frames>" from the process function.
inline const char* const RECORDING_SCRIPT = R"(
void onCreate() { au.print("created"); }
void onMIDIEvents() {
  array<MIDIMessage>@ m = au.getMIDIMessages();
  au.print("midi " + m.length());
  for (uint i = 0; i < m.length(); i++)
    au.print("M " + int(m[i].data0) + " " + int(m[i].data1) + " " + int(m[i].data2) + " @" + m[i].sampletime);
}
void onParameterEvents() {
  array<ParameterEvent>@ p = au.getParameterEvents();
  au.print("params " + p.length());
  for (uint i = 0; i < p.length(); i++)
    au.print("P " + p[i].address + " " + p[i].value + " @" + p[i].sampletime);
}
void onProcess() { au.print("X @" + au.getSampleTime() + " n" + au.getFrameCount()); }
)";

// A render-event list; events are linked in the order they are added.
class EventList {
public:
    EventList& midi(int64_t time, std::initializer_list<uint8_t> bytes,
                    AURenderEventType type = AURenderEventType::MIDI) {
        AURenderEvent& event = add(time, type);
        event.MIDI.length = static_cast<uint16_t>(bytes.size());
        event.MIDI.cable = 0;
        size_t i = 0;
        for (uint8_t b : bytes)
            if (i < 3) event.MIDI.data[i++] = b;
        return *this;
    }
    EventList& parameter(int64_t time, AUParameterAddress address, AUValue value,
                         AURenderEventType type = AURenderEventType::Parameter) {
        AURenderEvent& event = add(time, type);
        event.parameter.parameterAddress = address;
        event.parameter.value = value;
        event.parameter.rampDurationSampleFrames = type == AURenderEventType::ParameterRamp ? 64 : 0;
        return *this;
    }
    // Links the events (a copied list links its own copies).
    const AURenderEvent* head() const {
        for (size_t i = 0; i < events_.size(); ++i)
            events_[i].head.next = i + 1 < events_.size() ? &events_[i + 1] : nullptr;
        return events_.empty() ? nullptr : &events_.front();
    }

private:
    AURenderEvent& add(int64_t time, AURenderEventType type) {
        AURenderEvent& event = events_.emplace_back();
        event = AURenderEvent{};
        event.head.eventSampleTime = time;
        event.head.eventType = type;
        return event;
    }
    mutable std::deque<AURenderEvent> events_; // stable addresses
};

// Stereo input and output buffers; the input holds a ramp, the output zeros.
struct StereoBuffers {
    static constexpr uint32_t CAPACITY = 4096;
    std::vector<float> in[2], out[2];
    AudioBufferListStorage inList{2}, outList{2};

    StereoBuffers() {
        for (int c = 0; c < 2; ++c) {
            in[c].resize(CAPACITY);
            out[c].assign(CAPACITY, 0.0f);
            for (uint32_t i = 0; i < CAPACITY; ++i) in[c][i] = static_cast<float>(c + 1) + static_cast<float>(i) / CAPACITY;
            inList.list()->mBuffers[c] = AudioBuffer{1, CAPACITY * 4, in[c].data()};
            outList.list()->mBuffers[c] = AudioBuffer{1, CAPACITY * 4, out[c].data()};
        }
    }
};

struct SentMIDI {
    int64_t time;
    uint8_t cable;
    int64_t length;
    std::vector<uint8_t> bytes;
};

class KernelTest : public ::testing::Test {
protected:
    KernelTest() {
        kernel.setBuffers(buffers.inList.list(), buffers.outList.list(), 0);
        midiOut = [this](AUEventSampleTime time, uint8_t cable, NSInteger length, const uint8_t* bytes) {
            sent.push_back({time, cable, length, std::vector<uint8_t>(bytes, bytes + length)});
            return noErr;
        };
    }

    std::string Script(const std::string& source, const std::string& name = "test.as") {
        return dir.write(name, source).string();
    }

    // Builds the script at once (as the render thread would at the next segment).
    int32_t Load(const std::string& source) {
        const std::string path = Script(source);
        kernel.loadScript(path.c_str());
        const int32_t result = kernel._loadScript(path.c_str());
        Drain();
        return result;
    }

    void Render(AUAudioFrameCount frames, int64_t start, const EventList& events = EventList()) {
        AudioTimeStamp timestamp{};
        timestamp.mSampleTime = static_cast<double>(start);
        kernel.processWithEvents(timestamp, frames, events.head(), &midiOut);
    }

    // Printed lines without their ">: " prefix, oldest first.
    std::vector<std::string> Drain() {
        std::vector<std::string> lines;
        while (const char* line = kernel.popPrintedString()) {
            std::string text(line);
            lines.push_back(text.rfind(">: ", 0) == 0 ? text.substr(3) : text);
        }
        return lines;
    }

    moqtest::TempDir dir;
    MOQ_Ornitone_Extension_DSPKernel kernel;
    StereoBuffers buffers;
    AUMIDIOutputEventBlock midiOut;
    std::vector<SentMIDI> sent;
};

} // namespace kerneltest
