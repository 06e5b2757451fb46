// The unit's creation, busses, render resources and host-visible properties.

#include "tests/audiounit/UnitFixture.h"

#include "midi/units/AUMIDISequencer.h"
#include "core/MOQ_Ornitone_ExtensionDSPKernelAdapter.h"

#include <algorithm>

using namespace moqtest;

namespace {
// Looks for an exact match with a whole line, not a substring.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
} // namespace

using LifeCycle = UnitFixture;

// Creating a second unit prints its startup lines in a fixed order, installs the default factory
// script under documents() and links it. An empty component description is refused with error code
// -50.
TEST_F(LifeCycle, CreationLogsItsLinesAndRefusesWhatTheBaseRefuses) {
    CaptureStdout capture;
    auto second = Unit::create(unitDescription(), kAudioComponentInstantiation_LoadInProcess);
    auto lines = drainLines(capture);
    ASSERT_TRUE(second);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], P + "::init()");
    EXPECT_EQ(lines[1], "QLMR : mqOr");
    EXPECT_EQ(lines[2], P + ": We must prepare required resources ...");
    EXPECT_EQ(second->instantiationOptions(), 0u); // the options are not passed on
    EXPECT_TRUE(std::filesystem::exists(documents() / "MOQ Ornitone/Factory Scripts/default.as"));
    EXPECT_EQ(second->getScriptPath(), (documents() / "MOQ Ornitone/Factory Scripts/default.as").string());

    NSError error;
    auto refused = Unit::create(AudioComponentDescription{}, 0, &error);
    EXPECT_FALSE(refused);
    EXPECT_EQ(error.code, -50);
}

// inputBusses is called twice to show that it returns the same bus array each time while still
// logging on every call. Both busses are the kernel's own, stereo at 48000 Hz.
TEST_F(LifeCycle, BussesAreTheAdaptersStereoBussesMadeOnce) {
    CaptureStdout capture;
    auto in1 = unit->inputBusses();
    auto in2 = unit->inputBusses();
    auto lines = drainLines(capture);
    EXPECT_EQ(in1, in2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), P + "::inputBusses: 1"), 2);
    ASSERT_EQ(in1->count(), 1);
    ASSERT_EQ(unit->outputBusses()->count(), 1);
    EXPECT_EQ((*in1)[0], unit->kernel()->inputBus());
    EXPECT_EQ((*unit->outputBusses())[0], unit->kernel()->outputBus());
    for (const auto& bus : {(*in1)[0], (*unit->outputBusses())[0]}) {
        EXPECT_EQ(bus->format()->channelCount(), 2u);
        EXPECT_EQ(bus->format()->sampleRate(), 48000.0);
    }
}

// Every property read logs exactly one line, and the expected list shows which calls log nothing:
// setting and reading the channel map, reading the parameter tree and getSamplerate.
TEST_F(LifeCycle, FixedPropertiesAnswerAndLogEveryRead) {
    CaptureStdout capture;
    EXPECT_TRUE(unit->isMusicDeviceOrEffect());
    EXPECT_EQ(unit->virtualMIDICableCount(), 1);
    EXPECT_EQ(unit->virtualMIDICableCount(), 1);
    EXPECT_EQ(unit->MIDIOutputNames(), std::vector<std::string>{"MOQ Ornitone MIDI Out"});
    EXPECT_TRUE(unit->canPerformInput());
    EXPECT_TRUE(unit->canPerformOutput());
    EXPECT_TRUE(unit->canProcessInPlace());
    EXPECT_EQ(unit->latency(), 0.0);
    EXPECT_EQ(unit->tailTime(), 4.0);
    EXPECT_EQ(unit->channelCapabilities(), (std::vector<NSNumber>{2, 2}));
    unit->setChannelMap(std::vector<NSNumber>{1, 0});
    // The channel map that was set is not kept; reading it back gives none.
    EXPECT_FALSE(unit->channelMap());
    EXPECT_FALSE(unit->MIDIOutputEventBlock());
    EXPECT_TRUE(unit->supportedViewConfigurations({{}, {}, {}}).empty());
    EXPECT_TRUE(unit->parametersForOverviewWithCount(4).empty());
    auto tree = unit->parameterTree();
    unit->setParameterTree(std::make_shared<AUParameterTree>());
    // Setting a new parameter tree is logged but ignored: the unit still hands out its original
    // tree of 128 parameters.
    EXPECT_EQ(unit->parameterTree(), tree);
    EXPECT_EQ(tree->allParameters().size(), 128u);
    EXPECT_EQ(unit->getSamplerate(), 48000.0);
    auto lines = drainLines(capture);
    const std::vector<std::string> expected{
        P + "::isMusicDeviceOrEffect: true",
        P + "::virtualMIDICableCount: 1",
        P + "::virtualMIDICableCount: 1",
        P + "::midiOutputNames: [\"MOQ Ornitone MIDI Out\"]",
        P + "::canPerformInput: true",
        P + "::canPerformOutput: true",
        P + "::canProcessInPlace() true",
        P + "::latency : 0",
        P + "::tailTime : 4.0",
        P + "::channelCapabilities() [2, 2]",
        P + "::midiOutputEventBlock (get) ",
        P + "::supportedViewConfigurations()",
        P + "::parametersForOverview()",
        P + "::parameterTree (set) !!!",
    };
    EXPECT_EQ(lines, expected);
}

// The output bus is set to 44100 Hz before allocation, to show that allocation passes the output
// bus's rate to both the kernel and the sequencer.
TEST_F(LifeCycle, AllocationHandsRateAndBlocksToTheKernel) {
    ASSERT_TRUE((*unit->outputBusses())[0]->setFormat(AVAudioFormat::standardFormat(44100.0, 2)));
    CaptureStdout capture;
    ASSERT_TRUE(unit->allocateRenderResources());
    auto lines = drainLines(capture);
    EXPECT_EQ(unit->kernel()->getSamplerate(), 44100.0f);
    EXPECT_EQ(unit->sequencer->getSamplerate(), 44100.0);
    // Only the warnings about host blocks are compared; allocation also prints other lines.
    std::vector<std::string> warnings;
    for (const auto& line : lines)
        if (line.find("NOT defined") != std::string::npos) warnings.push_back(line);
    const std::vector<std::string> expected{
        P + ": WARNING: The property 'musicalContextBlock' is NOT defined.",
        P + ": WARNING: The property 'transportStateBlock' is NOT defined.",
        P + ": WARNING: The property 'scheduleMIDIEventBlock' is NOT defined.",
        P + ": WARNING: The property 'midiOutputEventBlock' is NOT defined.",
    };
    EXPECT_EQ(warnings, expected);
    unit->deallocateRenderResources();

    // Once each block is supplied, the same allocation reports it as defined. catchMIDIOutput is
    // what makes midiOutputEventBlock defined here, as the last name checked shows.
    unit->setMusicalContextBlock([](double*, double*, NSInteger*, double*, NSInteger*, double*) { return true; });
    unit->setTransportStateBlock([](AUHostTransportStateFlags*, double*, double*, double*) { return true; });
    unit->setScheduleMIDIEventBlock([](AUEventSampleTime, std::uint8_t, NSInteger, const std::uint8_t*) {});
    catchMIDIOutput();
    CaptureStdout again;
    ASSERT_TRUE(unit->allocateRenderResources());
    lines = drainLines(again);
    for (const char* name : {"musicalContextBlock", "transportStateBlock", "scheduleMIDIEventBlock",
                             "midiOutputEventBlock"})
        EXPECT_TRUE(contains(lines, P + ": The property '" + name + "' is defined.")) << name;
}

// Setting the same maximum twice still logs twice, and each bypass change logs one "did set" line.
TEST_F(LifeCycle, MaximumFramesAndBypassReachTheKernel) {
    CaptureStdout capture;
    unit->setMaximumFramesToRender(1024);
    unit->setMaximumFramesToRender(1024);
    unit->setShouldBypassEffect(true);
    EXPECT_TRUE(unit->kernel()->shouldBypassEffect());
    unit->setShouldBypassEffect(false);
    EXPECT_FALSE(unit->kernel()->shouldBypassEffect());
    auto lines = drainLines(capture);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), P + "::maximumFramesToRender (set): 1024"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), P + "::shouldBypassEffect (did set)"), 2);
    EXPECT_EQ(unit->kernel()->maximumFramesToRender(), 1024u);
}

TEST_F(LifeCycle, ResetLeavesNoScriptRunningUntilTheNextAllocation) {
    // The transposed notes the script sent (releasing resources also sends the
    // player's all-off messages through the script: they are not counted).
    auto transposed = [this](std::uint8_t note) {
        std::lock_guard lock(sentMutex);
        return std::count_if(sent.begin(), sent.end(), [note](const SentMIDI& s) {
            // A note-on twelve semitones above the note played, with a non-zero velocity, is what
            // the transposing script sends.
            return s.bytes[0] == 0x90 && s.bytes[1] == note + 12 && s.bytes[2] > 0;
        });
    };
    unit->compileScript(script("t.as", scriptWith(kTranspose)));
    catchMIDIOutput();
    ASSERT_TRUE(unit->allocateRenderResources());
    ASSERT_EQ(render(0, 256), noErr); // builds the script
    HostEvents note;
    // Sample time 300 falls inside the buffer that starts at 256 and holds 256 frames.
    note.midi(300, {0x90, 60, 100});
    ASSERT_EQ(render(256, 256, note.head()), noErr);
    EXPECT_EQ(transposed(60), 1);

    // After reset no script runs, so a note in the next buffer is not transposed.
    unit->reset();
    HostEvents later;
    later.midi(600, {0x90, 62, 100});
    ASSERT_EQ(render(512, 256, later.head()), noErr);
    EXPECT_EQ(transposed(62), 0);
    EXPECT_EQ(left[10], 0.5f); // audio passes through

    unit->deallocateRenderResources();
    // A new allocation brings the script back; it is built on the first render after it.
    ASSERT_TRUE(unit->allocateRenderResources());
    ASSERT_EQ(render(768, 256), noErr); // builds again
    HostEvents last;
    // Sample time 1100 falls in the buffer from 1024 to 1280.
    last.midi(1100, {0x90, 64, 100});
    ASSERT_EQ(render(1024, 256, last.head()), noErr);
    EXPECT_EQ(transposed(64), 1);
}
