// The system synthesizer on the General MIDI bank that Debian ships: bank
// loading and refusals, program-change statuses with the synthesizer's
// fallbacks, a note placed at its sample offset, release, and preloading.

#include "tests/common/TestSupport.h"

#include "platform/audio/AudioUnitCalls.h"
#include "platform/engine/AVAudioEngine.h"
#include "platform/engine/AVAudioUnit.h"
#include "platform/engine/units/MIDISynthUnit.h"
#include "platform/engine/units/SystemAudioUnits.h"
#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Drives the system MIDI synthesizer through an offline engine and the unit-call functions,
// checking sound-bank loads and refusals, program-change return codes, where a note lands in a
// buffer, release, preloading, a reload across a rate change, saved state and queue overflow. The
// fixture makes the instrument node in SetUp and casts its audio unit to MIDISynthUnit, so tests
// can read inner state such as the bank path and the dropped-event count. Tests that need sound
// call start() before render(), and midi() sends a channel message straight through
// MusicDeviceMIDIEvent. Sound is judged on the left channel only, by the first sample above a
// threshold or by RMS over a range.
constexpr double RATE = 48000.0;
constexpr AVAudioFrameCount FRAMES = 2048;
// The path the synthesizer is expected to load when no bank is set; several tests compare
// soundBankPath() against it.
const std::string BANK = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class MIDISynthTest : public ::testing::Test {
public:
    void SetUp() override {
        registerSystemAudioUnits();
        synth = std::make_shared<AVAudioUnitMIDIInstrument>(MIDI_SYNTH_DESCRIPTION);
        // Both checks end the test early, since every test goes on to use synth->audioUnit() or
        // unit.
        ASSERT_NE(synth->audioUnit(), nullptr);
        unit = std::dynamic_pointer_cast<MIDISynthUnit>(synth->auAudioUnit());
        ASSERT_NE(unit, nullptr);
    }

    // Must run before render(): it sets offline mode with FRAMES-frame buffers at RATE, attaches
    // the synthesizer and routes it into the main mixer. Tests that only set properties or read
    // state skip it.
    void start() {
        const auto stereo = AVAudioFormat::standardFormat(RATE, 2);
        ASSERT_TRUE(engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline, stereo, FRAMES));
        ASSERT_TRUE(engine.attachNode(synth));
        ASSERT_TRUE(engine.connect(synth, engine.mainMixerNode(), stereo));
        ASSERT_TRUE(engine.start());
    }
    // Renders `buffers` buffers in a row and keeps only channel 0, laid end to end, so render(6)
    // yields 6 × 2048 = 12288 samples. A failed render is reported, but its buffer is still
    // appended.
    std::vector<float> render(int buffers = 1) {
        AVAudioPCMBuffer buffer(engine.manualRenderingFormat(), FRAMES);
        std::vector<float> left;
        for (int b = 0; b < buffers; ++b) {
            EXPECT_EQ(engine.renderOffline(FRAMES, buffer, nullptr), AVAudioEngineManualRenderingStatus::Success);
            left.insert(left.end(), buffer.channelData(0), buffer.channelData(0) + FRAMES);
        }
        return left;
    }
    // Sends one channel message, with an optional frame offset into the next buffer, and returns
    // its status so tests can compare it.
    OSStatus midi(std::uint32_t status, std::uint32_t d1, std::uint32_t d2 = 0, std::uint32_t offset = 0) {
        return MusicDeviceMIDIEvent(synth->audioUnit(), status, d1, d2, offset);
    }

    // Holds the bank setting at nullopt for the fixture's life, so the synthesizer uses the
    // default bank path that the first test checks.
    moqtest::ScopedEnv bankSetting{foundation::SOUND_BANK_SETTING, std::nullopt};
    AVAudioEngine engine;
    std::shared_ptr<AVAudioUnitMIDIInstrument> synth;
    std::shared_ptr<MIDISynthUnit> unit;
};

// Below this a sample counts as silence.
constexpr float AUDIBLE = 1e-6f;

// Returns the index of the first sample whose magnitude reaches AUDIBLE, or v.size() when none
// does, so a silent buffer gives FRAMES.
std::size_t firstAudible(const std::vector<float>& v) {
    std::size_t i = 0;
    while (i < v.size() && std::fabs(v[i]) < AUDIBLE) ++i;
    return i;
}

// Root mean square over [from, to); `to` must be greater than `from`.
double rms(const std::vector<float>& v, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(v[i]) * v[i];
    return std::sqrt(sum / double(to - from));
}
} // namespace

TEST_F(MIDISynthTest, LoadsTheBuiltInBankAndRefusesOtherFiles) {
    EXPECT_EQ(unit->soundBankPath(), BANK);
    EXPECT_EQ(foundation::systemSoundBankURL().path(), BANK);
    EXPECT_TRUE(unit->isMusicDeviceOrEffect());
    EXPECT_EQ(unit->inputBusses()->count(), 0);
    ASSERT_EQ(unit->outputBusses()->count(), 1);
    EXPECT_EQ((*unit->outputBusses())[0]->format()->channelCount(), 2u);

    moqtest::TempDir dir;
    struct Case {
        const char* what;
        std::string path;
        OSStatus expected;
    };
    // Each case tries to load a bad path into the already loaded synthesizer. Content that is not
    // a usable bank gives kAudioUnitErr_InvalidPropertyValue, while a path with no readable file
    // at it, a folder included, gives fnfErr.
    const Case cases[] = {
        {"a text file", dir.write("notes.sf2", "just some text, long enough to have a header").string(),
         kAudioUnitErr_InvalidPropertyValue},
        {"a RIFF file of another form", dir.write("wave.sf2", std::string("RIFF\x04\0\0\0WAVE", 12)).string(),
         kAudioUnitErr_InvalidPropertyValue},
        {"a missing file", (dir.path() / "missing.sf2").string(), fnfErr},
        {"a folder", dir.str(), fnfErr},
    };
    for (const auto& c : cases) {
        const auto url = foundation::URL::fileURLWithPath(c.path);
        EXPECT_EQ(AudioUnitSetProperty(synth->audioUnit(), kMusicDeviceProperty_SoundBankURL, kAudioUnitScope_Global,
                                       0, &url, sizeof url),
                  c.expected)
            << c.what;
        EXPECT_EQ(unit->soundBankPath(), BANK) << c.what; // the earlier bank stays
    }
    const auto url = foundation::URL::fileURLWithPath(BANK);
    // A valid URL passed with a size of 3 instead of sizeof url is refused on its size alone; the
    // same call with the right size then succeeds.
    EXPECT_EQ(AudioUnitSetProperty(synth->audioUnit(), kMusicDeviceProperty_SoundBankURL, 0, 0, &url, 3),
              kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(AudioUnitSetProperty(synth->audioUnit(), kMusicDeviceProperty_SoundBankURL, 0, 0, &url, sizeof url),
              noErr);
    // An unknown property ID is refused as a property, not as a value.
    EXPECT_EQ(AudioUnitSetProperty(synth->audioUnit(), 9999, 0, 0, &url, sizeof url), kAudioUnitErr_InvalidProperty);
}

TEST_F(MIDISynthTest, ProgramChangeStatuses) {
    struct Case {
        const char* what;
        std::vector<std::array<std::uint32_t, 3>> before; // bank selects
        std::uint32_t status, program;
        OSStatus expected;
    };
    // The cases run in order on one synthesizer, so bank selects sent for one case stay in force
    // on their channel afterwards. The low nibble of the status is the channel: 0xC2 is a program
    // change on channel 2, sent after bank select MSB 5 and LSB 0 on that channel, and 0xC9 is
    // channel 9, whose presets are drum kits. Missing banks or kits still answer noErr through the
    // fallbacks; bytes below 0x80 and system statuses from 0xF0 up are refused.
    const Case cases[] = {
        {"a preset of bank 0", {}, 0xC0, 73, noErr},
        {"bank 5 falls back to bank 0", {{0xB2, 0, 5}, {0xB2, 32, 0}}, 0xC2, 10, noErr},
        {"a drum kit the bank has", {}, 0xC9, 25, noErr},
        {"drum kit 3 falls back to kit 0", {}, 0xC9, 3, noErr},
        {"not a status byte", {}, 0x70, 1, kAudioUnitErr_InvalidPropertyValue},
        {"a system message", {}, 0xF8, 0, kAudioUnitErr_InvalidPropertyValue},
        {"a system exclusive start", {}, 0xF0, 0, kAudioUnitErr_InvalidPropertyValue},
    };
    for (const auto& c : cases) {
        for (const auto& m : c.before) EXPECT_EQ(midi(m[0], m[1], m[2]), noErr) << c.what;
        EXPECT_EQ(midi(c.status, c.program), c.expected) << c.what;
    }
}

// Points the bank setting at a file that does not exist, so the synthesizer starts with no bank:
// soundBankPath() is empty, program changes on a melodic channel and on the drum channel are
// refused, yet a note-on is still accepted.
TEST(MIDISynthWithoutBank, ProgramChangesAreRefused) {
    registerSystemAudioUnits();
    moqtest::TempDir dir;
    moqtest::ScopedEnv bankSetting(foundation::SOUND_BANK_SETTING, (dir.path() / "none.sf2").string());
    AVAudioUnitMIDIInstrument synth(MIDI_SYNTH_DESCRIPTION);
    ASSERT_NE(synth.audioUnit(), nullptr);
    EXPECT_FALSE(std::dynamic_pointer_cast<MIDISynthUnit>(synth.auAudioUnit())->soundBankPath());
    EXPECT_EQ(MusicDeviceMIDIEvent(synth.audioUnit(), 0xC0, 0, 0, 0), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(MusicDeviceMIDIEvent(synth.audioUnit(), 0xC9, 0, 0, 0), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(MusicDeviceMIDIEvent(synth.audioUnit(), 0x90, 60, 100, 0), noErr);
}

// Where a note placed at `offset` first sounds, in a fresh synthesizer.
static std::size_t onset(std::uint32_t offset) {
    // Builds a new engine and synthesizer on each call, so no earlier note or sample time shifts
    // the onset; no program change is sent. Only the first FRAMES samples are searched, so a note
    // that stays silent in them yields FRAMES.
    AVAudioEngine engine;
    const auto stereo = AVAudioFormat::standardFormat(RATE, 2);
    auto synth = std::make_shared<AVAudioUnitMIDIInstrument>(MIDI_SYNTH_DESCRIPTION);
    EXPECT_TRUE(engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline, stereo, FRAMES));
    EXPECT_TRUE(engine.attachNode(synth));
    EXPECT_TRUE(engine.connect(synth, engine.mainMixerNode(), stereo));
    EXPECT_TRUE(engine.start());
    EXPECT_EQ(MusicDeviceMIDIEvent(synth->audioUnit(), 0x90, 69, 110, offset), noErr);
    AVAudioPCMBuffer buffer(stereo, FRAMES);
    EXPECT_EQ(engine.renderOffline(FRAMES, buffer, nullptr), AVAudioEngineManualRenderingStatus::Success);
    return firstAudible(std::vector<float>(buffer.channelData(0), buffer.channelData(0) + FRAMES));
}

TEST_F(MIDISynthTest, NoteSoundsAtItsOffsetAndReleases) {
    // The sample's own lead-in is the same wherever the note starts.
    const std::size_t leadIn = onset(0);
    const std::size_t placed = onset(1000);
    // Together the three checks put the onset of the note at offset 1000 within 64 samples of 1000
    // + leadIn, and never before 1000. For example, a leadIn of 20 allows only [1000, 1084].
    EXPECT_GE(placed, 1000u);
    EXPECT_LE(placed, 1000u + leadIn + 64u);
    EXPECT_GE(placed + 64u, 1000u + leadIn);

    start();
    // Program 0 on channel 0; the note then starts 1000 frames into the first buffer.
    ASSERT_EQ(midi(0xC0, 0), noErr);
    ASSERT_EQ(midi(0x90, 69, 110, 1000), noErr);
    const auto held = render(6);
    // Measured from sample 4096, the start of the third buffer, which is past the onset and the
    // attack.
    const double heldLevel = rms(held, 4096, held.size());
    EXPECT_GT(heldLevel, 1e-3);

    ASSERT_EQ(midi(0x80, 69, 0, 0), noErr);
    const auto released = render(48); // two seconds
    // Only the last buffer is measured, and it must sit more than 40 dB below the held level.
    EXPECT_LT(rms(released, released.size() - FRAMES, released.size()), heldLevel * 0.01);
    // No event sent in this test overflowed the queue.
    EXPECT_EQ(unit->droppedMIDIEvents(), 0u);
}

TEST_F(MIDISynthTest, ScheduledEventsPlayAtTheirSampleTime) {
    start();
    render(1); // the engine is now at sample time FRAMES
    const std::uint8_t noteOn[3] = {0x90, 60, 100};
    // Scheduled by absolute sample time 2048 + 300 = 2348, which falls 300 frames into the next
    // buffer; the three bytes are passed as one note-on.
    unit->scheduleMIDIEventBlock()(FRAMES + 300, 0, 3, noteOn);
    const auto out = render(1);
    const std::size_t first = firstAudible(out);
    EXPECT_GE(first, 300u);
    // The onset may trail the scheduled frame by at most 63 samples.
    EXPECT_LT(first, 300u + 64u);
}

TEST_F(MIDISynthTest, PreloadingPlaysNothing) {
    start();
    const std::uint32_t on = 1, off = 0;
    // Preload is switched on with a 4-byte value; the 2-byte value below is refused.
    ASSERT_EQ(AudioUnitSetProperty(synth->audioUnit(), kAUMIDISynthProperty_EnablePreload, 0, 0, &on, 4), noErr);
    EXPECT_TRUE(unit->isPreloading());
    EXPECT_EQ(AudioUnitSetProperty(synth->audioUnit(), kAUMIDISynthProperty_EnablePreload, 0, 0, &on, 2),
              kAudioUnitErr_InvalidPropertyValue);
    // While preloading, bank 0 is selected and each program 0 to 127 is requested on channel 0,
    // and a note-on is accepted, yet two buffers stay below 1e-6.
    for (std::uint32_t p = 0; p < 128; ++p) {
        EXPECT_EQ(midi(0xB0, 0, 0), noErr);
        EXPECT_EQ(midi(0xC0, p), noErr);
    }
    EXPECT_EQ(midi(0x90, 60, 100), noErr);
    for (float v : render(2)) ASSERT_LT(std::fabs(v), 1e-6f);
    // With preload off, the same note-on becomes audible.
    ASSERT_EQ(AudioUnitSetProperty(synth->audioUnit(), kAUMIDISynthProperty_EnablePreload, 0, 0, &off, 4), noErr);
    EXPECT_EQ(midi(0x90, 60, 100), noErr);
    EXPECT_GT(rms(render(2), 0, 2 * FRAMES), 1e-4);
}

// A bank is opened once and kept: a new rate, which makes the synthesizer anew,
// reloads what was checked, even after the bank's path became a FIFO (whose open
// waits for a writer for ever). Loading the FIFO itself is refused.
TEST_F(MIDISynthTest, ANewRateReloadsTheKeptBankAfterItsPathBecameAFIFO) {
    // The bank is copied so that its path can be replaced: once the copy is loaded, the file is
    // removed and a FIFO is made at the same path.
    moqtest::TempDir dir;
    const auto path = dir.path() / "bank.sf2";
    std::filesystem::copy_file(BANK, path);
    const auto url = foundation::URL::fileURLWithPath(path.string());
    ASSERT_EQ(AudioUnitSetProperty(synth->audioUnit(), kMusicDeviceProperty_SoundBankURL, 0, 0, &url, sizeof url),
              noErr);
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);

    // RATE / 2 = 24000 Hz, set before start().
    const auto stereo = AVAudioFormat::standardFormat(RATE / 2, 2);
    ASSERT_TRUE(engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline, stereo, FRAMES));
    ASSERT_TRUE(engine.attachNode(synth));
    ASSERT_TRUE(engine.connect(synth, engine.mainMixerNode(), stereo));
    // start() runs on another thread, so a start that blocks opening the FIFO shows up as a
    // 60-second timeout instead of a hung test.
    auto started = std::async(std::launch::async, [&] { return engine.start(); });
    if (started.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Only a fault gets here: a writer that comes and goes lets the waiting open
        // return and its read end, so the test ends.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        started.wait();
        FAIL() << "the new rate opened the bank's path, a FIFO, and waited for a writer";
    }
    ASSERT_TRUE(started.get());
    // The kept bank still reports the FIFO's path, and a note must then be audible over four
    // buffers.
    EXPECT_EQ(unit->soundBankPath(), path.string());
    ASSERT_EQ(midi(0xC0, 0), noErr);
    ASSERT_EQ(midi(0x90, 69, 110), noErr);
    EXPECT_GT(rms(render(4), 0, 4 * FRAMES), 1e-3) << "the bank did not come back at the new rate";

    // Loading the FIFO path directly is refused with fnfErr and leaves the kept path in place.
    EXPECT_EQ(AudioUnitSetProperty(synth->audioUnit(), kMusicDeviceProperty_SoundBankURL, 0, 0, &url, sizeof url),
              fnfErr);
    EXPECT_EQ(unit->soundBankPath(), path.string());
}

TEST_F(MIDISynthTest, FullStateHoldsTheBankAndTheGain) {
    // The gain is set to -6 before saving, giving the copy a known value to check.
    ASSERT_EQ(AudioUnitSetParameter(synth->audioUnit(), MIDISynthUnit::Gain, 0, 0, -6.0f, 0), noErr);
    // fullState() must hold the bank path under soundBankURL as a string.
    const auto state = unit->fullState();
    ASSERT_TRUE(state);
    ASSERT_TRUE(state->find("soundBankURL"));
    EXPECT_EQ(*state->find("soundBankURL")->string(), BANK);

    AVAudioUnitMIDIInstrument other(MIDI_SYNTH_DESCRIPTION);
    auto otherUnit = std::dynamic_pointer_cast<MIDISynthUnit>(other.auAudioUnit());
    // Loading the state into a second instance carries over both the gain and the bank path.
    otherUnit->setFullState(state);
    float gain = 0;
    ASSERT_EQ(AudioUnitGetParameter(other.audioUnit(), MIDISynthUnit::Gain, 0, 0, &gain), noErr);
    EXPECT_EQ(gain, -6.0f);
    EXPECT_EQ(otherUnit->soundBankPath(), BANK);
    // The parameter tree has exactly one group, identified as global.
    const auto group = unit->parameterTree()->children();
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0]->identifier(), "global");
}

TEST_F(MIDISynthTest, AFullQueueDropsAndCounts) {
    // Nothing renders, so nothing empties the queue.
    for (int i = 0; i < 1100; ++i) ASSERT_EQ(midi(0x90, 60, 100), noErr);
    // With 1024 queue slots, 1100 note-ons drop 76, and droppedMIDIEvents() counts each of them.
    EXPECT_EQ(unit->droppedMIDIEvents(), 1100u - 1024u);
    start();
    EXPECT_GT(rms(render(1), 0, FRAMES), 1e-4); // what was queued still plays
}
