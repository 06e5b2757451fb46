// The synthesizer class: bank lookup by number, the preload protocol on a
// recording fake, and the real synthesizer with the General MIDI bank.

#include "tests/hosted/HostedTestSupport.h"

#include "hosted/AudioUnitMIDISynth.h"
#include "platform/engine/units/SystemAudioUnits.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using hostedtest::printed;

namespace {
// Used both as the sound-bank setting in the fixture and as the path the tests expect to be sent
// or printed; the system-synthesizer tests expect this same path even with the setting cleared.
const std::string BANK = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Records what the class sends; refuses program 5.
class RecordingSynth final : public AUAudioUnit {
public:
    // These are static so the test body can read what the instance built by the component registry
    // received; SetUp clears both, since inline statics otherwise carry over from one test to the
    // next.
    static inline std::vector<std::array<std::uint32_t, 3>> events;
    static inline std::vector<std::pair<AudioUnitPropertyID, std::string>> properties;

    RecordingSynth() {
        // Gives the fake one stereo 44.1 kHz output bus.
        outputBusses()->replaceBusses({std::make_shared<AUAudioUnitBus>(AVAudioFormat::standardFormat(44100.0, 2))});
    }
    OSStatus setPropertyValue(AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement, const void* data,
                              std::uint32_t size) override {
        // Records only a URL passed with exactly the URL's size, stored as its path, and a 4-byte
        // preload flag, stored as its decimal text; any other property is refused with a status
        // and leaves nothing recorded.
        if (id == kMusicDeviceProperty_SoundBankURL && size == sizeof(foundation::URL))
            properties.emplace_back(id, static_cast<const foundation::URL*>(data)->path());
        else if (id == kAUMIDISynthProperty_EnablePreload && size == 4)
            properties.emplace_back(id, std::to_string(*static_cast<const std::uint32_t*>(data)));
        else
            return kAudioUnitErr_InvalidPropertyValue;
        return noErr;
    }
    OSStatus musicDeviceMIDIEvent(std::uint32_t status, std::uint32_t d1, std::uint32_t d2, std::uint32_t) override {
        events.push_back({status, d1, d2});
        // Every event is recorded first, then a program change (high nibble 0xC, any channel) to
        // program 5 is refused; this is how the tests drive the failure path.
        return (status & 0xF0) == 0xC0 && d1 == 5 ? kAudioUnitErr_InvalidPropertyValue : noErr;
    }
};

class AudioUnitMIDISynthFake : public ::testing::Test {
public:
    void SetUp() override {
        registerSystemAudioUnits();
        saved.emplace();
        RecordingSynth::events.clear();
        RecordingSynth::properties.clear();
        // Registers the fake under the MIDI synth description, so the create in SetUp builds a
        // RecordingSynth, which the tests then inspect.
        AudioComponentRegistry::shared().registerComponent(
            {MIDI_SYNTH_DESCRIPTION, "Recording Synth", "Test", 1,
             audioComponentFactory<RecordingSynth>()},
            true);
        synth = AudioUnitMIDISynth::init(engine);
        // create runs inside printed so its output, and anything it queues on the main run loop,
        // is consumed before the test body starts.
        printed([&] { synth->create("synth"); });
    }
    void TearDown() override {
        synth->destroy();
        saved.reset();
    }

    std::optional<ScopedAudioComponentRegistry> saved;
    // As a member it is set before SetUp runs, so every load in the fixture resolves the
    // configured bank to BANK.
    moqtest::ScopedEnv bankSetting{foundation::SOUND_BANK_SETTING, BANK};
    std::shared_ptr<AVAudioEngine> engine = std::make_shared<AVAudioEngine>();
    std::shared_ptr<AudioUnitMIDISynth> synth;
};
} // namespace

TEST_F(AudioUnitMIDISynthFake, InitializeLoadsBankZeroAndPreloadsEveryPatch) {
    EXPECT_EQ(synth->midiSynth(), synth->avAudioUnit());
    EXPECT_EQ(synth->audioUnit()->contextName(), "synth");
    // initialize first loads the bank, then preloads the melodic and the rhythmic list.
    const auto out = printed([&] { synth->initialize(); });
    ASSERT_FALSE(RecordingSynth::properties.empty());
    EXPECT_EQ(RecordingSynth::properties[0], (std::pair<AudioUnitPropertyID, std::string>{1100, BANK}));
    std::size_t channel0 = 0, channel9 = 0;
    for (const auto& e : RecordingSynth::events) {
        channel0 += (e[0] & 0x0F) == 0;
        channel9 += e[0] == 0xC9;
    }
    // Each channel-0 patch takes three events (bank MSB, bank LSB, program change), so 128 patches
    // × 3 = 384; the total of 512 leaves exactly 128 events outside channel 0, and all of them are
    // program changes on channel 9.
    EXPECT_EQ(channel0, 384u);
    EXPECT_EQ(channel9, 128u);
    EXPECT_EQ(RecordingSynth::events.size(), 512u);
    // The melodic list starts at bank 0, program 0 on channel 0.
    const std::vector<std::array<std::uint32_t, 3>> first{{0xB0, 0, 0}, {0xB0, 32, 0}, {0xC0, 0, 0}};
    EXPECT_EQ(std::vector(RecordingSynth::events.begin(), RecordingSynth::events.begin() + 3), first);
    EXPECT_EQ(out.front(), "AudioUnitMIDISynth: The soundfont at file://" + BANK + " was successfully loaded.");
    // Program 5 is refused on both channels; each list goes on and ends with its success text.
    EXPECT_EQ(std::count(out.begin(), out.end(), "AudioUnitMIDISynth::ERROR: A patch could not be preloaded. -10851"), 2);
    // The rhythmic list is preloaded last, so its success line ends the output.
    EXPECT_EQ(out.back(), "AudioUnitMIDISynth::Sound patch(es) (rhythmic) was/where preloaded.");
    EXPECT_NE(std::find(out.begin(), out.end(), "AudioUnitMIDISynth::Sound patch(es) (melodic) was/where preloaded."),
              out.end());
}

TEST_F(AudioUnitMIDISynthFake, PreloadProtocol) {
    // The arguments map to bank MSB, bank LSB, program and channel: (1, 2, 3, 3) gives controller
    // 0 = 1, controller 32 = 2 and program 3, all on channel 3.
    auto out = printed([&] { synth->preloadPatch(1, 2, 3, 3); });
    const std::vector<std::array<std::uint32_t, 3>> sent{{0xB3, 0, 1}, {0xB3, 32, 2}, {0xC3, 3, 0}};
    EXPECT_EQ(RecordingSynth::events, sent);
    EXPECT_EQ(out, std::vector<std::string>{"AudioUnitMIDISynth::Sound patch 1, 2, 3 was preloaded."});
    // Preloading is switched on before the three events and off after them, recorded through the
    // fake's 4-byte flag branch.
    const std::vector<std::pair<AudioUnitPropertyID, std::string>> toggled{{4119, "1"}, {4119, "0"}};
    EXPECT_EQ(RecordingSynth::properties, toggled);

    // A failing single patch returns at once and leaves preloading on.
    RecordingSynth::properties.clear();
    out = printed([&] { synth->preloadPatch(0, 0, 5); });
    // The printed status is the one the fake returns when it refuses program 5.
    EXPECT_EQ(out, std::vector<std::string>{"AudioUnitMIDISynth::ERROR: A patch could not be preloaded. -10851"});
    EXPECT_EQ(RecordingSynth::properties, (std::vector<std::pair<AudioUnitPropertyID, std::string>>{{4119, "1"}}));

    // An empty list switches preloading on and off and sends nothing.
    RecordingSynth::events.clear();
    out = printed([&] { synth->preloadPatches(0, {}); });
    EXPECT_TRUE(RecordingSynth::events.empty());
    // With 0 as the first argument the closing line names the melodic list, and it is printed even
    // though nothing was sent.
    EXPECT_EQ(out, std::vector<std::string>{"AudioUnitMIDISynth::Sound patch(es) (melodic) was/where preloaded."});
}

TEST_F(AudioUnitMIDISynthFake, BanksAreLookedUpByNumber) {
    // A temporary resources folder holds one file, and the resources setting points at it for this
    // test only.
    moqtest::TempDir resources;
    resources.write("soundfont2.sf2", "bank");
    moqtest::ScopedEnv resourcesEnv(foundation::RESOURCES_DIR_SETTING, resources.str());
    struct Case {
        int number;
        std::string expected; // the path sent, or "" when nothing is found
    };
    // Only number 1 finds a file in the resources folder; 2 and 6 find nothing, print an error and
    // set no property; 3, -1, 10 and 0 all send BANK, the configured bank.
    const Case cases[] = {{1, (resources.path() / "soundfont2.sf2").string()}, {2, ""}, {6, ""},
                          {3, BANK}, {-1, BANK}, {10, BANK}, {0, BANK}};
    for (const auto& c : cases) {
        RecordingSynth::properties.clear();
        // properties is cleared for each case so that each load is judged on its own.
        const auto out = printed([&] { synth->loadSoundFont(c.number); });
        if (c.expected.empty()) {
            EXPECT_EQ(out, std::vector<std::string>{"AudioUnitMIDISynth::ERROR: The soundfont could not be found."});
            EXPECT_TRUE(RecordingSynth::properties.empty());
        } else {
            // ASSERT stops this case before the next line indexes an empty list.
            ASSERT_EQ(RecordingSynth::properties.size(), 1u) << c.number;
            EXPECT_EQ(RecordingSynth::properties[0].second, c.expected) << c.number;
        }
    }
}

TEST(AudioUnitMIDISynth, WithoutEngineOrSynthesizer) {
    // With no engine, create and destroy each print the engine error and no unit is made, so
    // contextName stays empty and midiSynth stays null.
    auto synth = AudioUnitMIDISynth::init(nullptr);
    auto out = printed([&] { synth->create("x"); synth->destroy(); });
    EXPECT_EQ(out, std::vector<std::string>(2, "AudioUnitMIDISynth::ERROR: Engine is nil."));
    EXPECT_EQ(synth->contextName(), "");
    EXPECT_EQ(synth->midiSynth(), nullptr);
    out = printed([&] {
        // loadSoundFont returns false, and both it and setVolume print the synthesizer error once
        // each.
        EXPECT_FALSE(synth->loadSoundFont(foundation::URL::fileURLWithPath(BANK)));
        synth->setVolume(0.5f);
    });
    EXPECT_EQ(out, std::vector<std::string>(2, "AudioUnitMIDISynth::ERROR: The synthesizer is nil."));
}

TEST(AudioUnitMIDISynth, TheSystemSynthesizerLoadsAndPreloadsWithoutErrors) {
    // The bank setting is cleared here, yet the success line checked below still names BANK.
    moqtest::ScopedEnv bankSetting(foundation::SOUND_BANK_SETTING, std::nullopt);
    auto engine = std::make_shared<AVAudioEngine>();
    auto synth = AudioUnitMIDISynth::init(engine);
    const auto out = printed([&] {
        synth->create("GM");
        synth->initialize();
        synth->setVolume(0.5f);
        synth->destroy();
        synth->destroy(); // nothing left to detach
    });
    for (const auto& line : out) {
        // Any line that holds ERROR, or that starts with "error " (the form a refused bank
        // prints), fails the test.
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        EXPECT_NE(line.rfind("error ", 0), 0u) << line;
    }
    EXPECT_NE(std::find(out.begin(), out.end(), "AudioUnitMIDISynth: The soundfont at file://" + BANK +
                                                    " was successfully loaded."),
              out.end());
    // After destroy there is no synthesizer left.
    EXPECT_EQ(synth->midiSynth(), nullptr);
}

// A bank given by its location: the synthesizer's answer decides the result and
// the line; a refused bank prints the status.
TEST(AudioUnitMIDISynth, TheSystemSynthesizerAnswersABankByItsLocation) {
    moqtest::ScopedEnv bankSetting(foundation::SOUND_BANK_SETTING, std::nullopt);
    moqtest::TempDir dir;
    const auto text = dir.write("not a bank.sf2", "just text");
    auto engine = std::make_shared<AVAudioEngine>();
    auto synth = AudioUnitMIDISynth::init(engine);
    printed([&] { synth->create("GM"); });
    struct Case {
        std::string path;
        bool loads;
        std::string line;
    };
    // A missing file and a text file named .sf2 are both refused; each prints "error" followed by
    // its status, not the ERROR form used elsewhere.
    const Case cases[] = {
        {BANK, true, "AudioUnitMIDISynth: The soundfont at file://" + BANK + " was successfully loaded."},
        {(dir.path() / "missing.sf2").string(), false, "error -43"},
        {text.string(), false, "error -10851"},
    };
    for (const Case& c : cases) {
        // loaded starts as the opposite of the expected result, so the check fails if the call
        // never assigns it.
        bool loaded = !c.loads;
        const auto out = printed([&] { loaded = synth->loadSoundFont(foundation::URL::fileURLWithPath(c.path)); });
        EXPECT_EQ(loaded, c.loads) << c.path;
        EXPECT_EQ(out, std::vector<std::string>{c.line}) << c.path;
    }
    // The output of destroy is captured and not checked.
    printed([&] { synth->destroy(); });
}
