// Steady-state render calls of the kernel do nothing the render thread may not do:
// no heap call, blocking lock, wait, join or console write, for every kind of script.

#include "tests/core/KernelFixture.h"
#include "tests/common/RealtimeGuard.h"

namespace kerneltest {
namespace {

const char* const EMPTY = "void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\nvoid onProcess() {}\n";
const char* const GAIN = R"(void onCreate() {}
void onMIDIEvents() {}
void onParameterEvents() {}
void onProcess() {
  for (uint c = 0; c < 2; c++) {
    array<float>@ src = au.getAudioInput(0, c);
    array<float>@ dst = au.getAudioOutput(0, c);
    for (uint i = 0; i < src.length(); i++) dst[i] = src[i] * 0.5;
    au.writeSamples(dst);
  }
})";
const char* const TRANSPOSE = R"(void onCreate() {}
void onParameterEvents() {}
void onProcess() {}
void onMIDIEvents() {
  array<MIDIMessage>@ m = au.getMIDIMessages();
  for (uint i = 0; i < m.length(); i++) m[i].data1 = m[i].data1 + 12;
  au.sendMIDIMessages(m);
})";
const char* const PRINTING = R"(int n = 0;
void onCreate() {}
void onMIDIEvents() {}
void onParameterEvents() {}
void onProcess() { au.print("buffer " + n); n++; })";
// Text of 16, 100 and 600 characters built every cycle, some of it kept for a few
// cycles and freed later: all of it the script's, none of it from the heap.
const char* const STRINGS = R"(int n = 0;
array<string> kept(4);
void onCreate() {}
void onMIDIEvents() {}
void onParameterEvents() {}
void onProcess() {
  string s16 = "sixteen letters" + (n % 10);
  string s100;
  for (int i = 0; i < 10; i++) s100 += "ten chars.";
  string s600 = s100 + s100 + s100;
  s600 += s600;
  kept[n % 4] = s600 + n;
  au.print(s16);
  au.print(s100.substr(0, 90) + n);
  au.print("" + s600.length() + " " + kept[n % 4].length());
  n++;
})";

struct Case {
    const char* name;
    const char* script;
    bool bypass;
    int notesPerBuffer;
    bool parameterPerBuffer;
};

class KernelRealtime : public KernelTest, public ::testing::WithParamInterface<Case> {};

TEST_P(KernelRealtime, SteadyStateRenderCallsNeitherAllocateNorBlock) {
    const Case& c = GetParam();
    ASSERT_EQ(Load(c.script), 0);
    kernel.setBypassed(c.bypass);
    constexpr AUAudioFrameCount FRAMES = 128;
    // The event list is made before the guard is armed; its times move with each buffer.
    EventList events;
    for (int i = 0; i < c.notesPerBuffer; ++i) events.midi(i * 4, {0x90, static_cast<uint8_t>(40 + i), 100});
    if (c.parameterPerBuffer) events.parameter(64, 3, 0.5f);
    const AURenderEvent* head = events.head();
    auto render = [&](int64_t start) {
        for (auto* e = const_cast<AURenderEvent*>(head); e; e = const_cast<AURenderEvent*>(e->head.next))
            e->head.eventSampleTime = start + (e->head.eventSampleTime % FRAMES);
        AudioTimeStamp timestamp{};
        timestamp.mSampleTime = static_cast<double>(start);
        kernel.processWithEvents(timestamp, FRAMES, head, &midiOut);
    };
    // A MIDI output that keeps only a count and the last message: no heap call of its own.
    long sentCount = 0;
    uint8_t lastSent[3] = {};
    midiOut = [&](AUEventSampleTime, uint8_t, NSInteger length, const uint8_t* bytes) {
        ++sentCount;
        for (NSInteger i = 0; i < 3 && i < length; ++i) lastSent[i] = bytes[i];
        return noErr;
    };
    for (int i = 0; i < 16; ++i) render(i * FRAMES); // warm up
    Drain();

    moqtest::RealtimeGuard guard;
    for (int i = 16; i < 64; ++i) render(i * FRAMES);
    guard.disarm();

    EXPECT_TRUE(guard.counts().allZero()) << c.name << ": " << guard.counts().describe();
    if (std::string(c.name) == "transpose") {
        EXPECT_EQ(sentCount, 64L * c.notesPerBuffer);
        EXPECT_EQ(lastSent[1], 40 + c.notesPerBuffer - 1 + 12);
    }
    if (std::string(c.name) == "strings") {
        const auto lines = Drain();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 3], "sixteen letters3");
        EXPECT_EQ(lines.back(), "600 602");
    }
    if (std::string(c.name) == "print") {
        // The lines are all there, in order, for the reader.
        const auto lines = Drain();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "buffer 63");
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, KernelRealtime,
                         ::testing::Values(Case{"bypass", EMPTY, true, 4, true}, Case{"empty", EMPTY, false, 0, false},
                                           Case{"gain", GAIN, false, 0, true},
                                           Case{"transpose", TRANSPOSE, false, 32, false},
                                           Case{"print", PRINTING, false, 0, false},
                                           Case{"strings", STRINGS, false, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kerneltest
