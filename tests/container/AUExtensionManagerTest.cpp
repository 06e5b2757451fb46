// Discovery: the search, the chosen component, the printed description, the
// instantiation's outcomes and what reaches the delegate.

#include "tests/container/ContainerFixtures.h"

#include "container/AUExtensionManager.h"
#include "platform/audio/AudioComponent.h"
#include "platform/dispatch/GlobalQueue.h"

#include <atomic>

using containertest::ContainerTest;
using containertest::HalvingEffect;
using containertest::splitLines;

namespace {

// The description shared by every registered test plug-in. registerPlugIn replaces only
// componentFlags, so its flags of 2 are what the printout shows as "flags: 0x00000002".
const AudioComponentDescription PLUGIN{fourCharCode("aumf"), fourCharCode("mqOr"), fourCharCode("QLMR"), 2, 0};

// Logs each delegate call in the order it arrives, so a test can check both which calls came and
// their sequence. done is set only by onEngineInitialized and is read through load() by the wait
// in discover.
class RecordingManagerDelegate final : public AUExtensionManagerDelegate {
public:
    void onFoundComponent(std::shared_ptr<AVAudioUnit> unit) override {
        found = unit;
        calls.push_back("found");
    }
    void onEngineInitialized() override {
        calls.push_back("initialized");
        done = true;
    }
    std::shared_ptr<AVAudioUnit> found;
    std::vector<std::string> calls;
    std::atomic<bool> done{false};
};

class ManagerTest : public ContainerTest {
public:
    // Adds a copy of PLUGIN under the given name. With fails set, the factory stores
    // kAudioComponentErr_InvalidComponent in the error and returns no unit, which produces the
    // instantiation-failure path while the component still stays listed.
    void registerPlugIn(const char* name, std::uint32_t flags, bool fails = false) {
        AudioComponentDescription d = PLUGIN;
        d.componentFlags = flags;
        AudioComponentFactory factory = audioComponentFactory<HalvingEffect>();
        if (fails)
            factory = [](const AudioComponentDescription&, AudioComponentInstantiationOptions, NSError* e) -> std::shared_ptr<AUAudioUnit> {
                if (e) *e = NSError::osStatus(kAudioComponentErr_InvalidComponent);
                return nullptr;
            };
        AudioComponentRegistry::shared().registerComponent({d, name, "QLMR", 0x10000, factory});
    }
    // Runs discovery to its end: the delegate told, or the search's own last line.
    std::vector<std::string> discover(const std::shared_ptr<RecordingManagerDelegate>& delegate,
                                      std::shared_ptr<AUExtensionManager>& manager, const std::string& lastLine) {
        moqtest::CaptureStdout capture;
        // Creating the manager starts discovery. The player is given loop number 1 for its first
        // pick, and falls back to 1 once the queue is empty.
        manager = AUExtensionManager::make(delegate, makePlayer({1}));
        // An empty lastLine means success is expected, so this waits up to 60 seconds for
        // onEngineInitialized. Otherwise nothing signals the end and the queues are simply
        // drained.
        if (lastLine.empty()) {
            runUntil([&] { return delegate->done.load(); }, std::chrono::seconds(60));
        } else {
            // A search that ends early tells nobody: let the global queue and the
            // main run loop hand its steps to each other until both are idle.
            for (int round = 0; round < 8; ++round) {
                dispatch::globalWaitIdle();
                dispatch::RunLoop::main().drain();
            }
        }
        // The lines cover everything printed since the capture began, including whatever make
        // printed at once.
        auto lines = splitLines(capture.finish());
        if (!lastLine.empty()) {
            // With no output at all, "" is compared against lastLine. The check fails there
            // instead of calling back() on an empty vector.
            EXPECT_EQ(lines.empty() ? std::string{} : lines.back(), lastLine);
        }
        return lines;
    }

    ScopedAudioComponentRegistry registry;
};

TEST_F(ManagerTest, FirstOfSeveralMatchesIsConnectedAndHandedToTheDelegate) {
    // Empties the shared registry, so the search matches only the two plug-ins registered below.
    AudioComponentRegistry::shared().restore({});
    registerPlugIn("First", 2);
    registerPlugIn("Second", 2);
    auto delegate = std::make_shared<RecordingManagerDelegate>();
    std::shared_ptr<AUExtensionManager> manager;
    const auto lines = discover(delegate, manager, "");
    ASSERT_TRUE(delegate->done.load());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"found", "initialized"}));
    ASSERT_EQ(manager->availableAudioUnits().size(), 2u);
    // Both matches are listed in registration order. The checks below show that "First", the front
    // entry, is the one connected and handed to the delegate.
    EXPECT_EQ(manager->availableAudioUnits()[0]->name, "First");
    ASSERT_TRUE(delegate->found);
    EXPECT_EQ(delegate->found->auAudioUnit(), manager->audioUnit());
    EXPECT_EQ(manager->audioUnit()->contextName(), std::optional<std::string>("running in distribution host"));
    EXPECT_EQ(manager->auEngine()->activeAVAudioUnit(), delegate->found);

    const std::vector<std::string> head{
        "NOTE: WE ARE IN AUDIO UNIT RELEASE MODE. ENSURE THE STORYBOARD CONNECTIONS ARE VALID!",
        "AUExtensionManager: Loaded component has following properties.",
        "",
        "Process Name: " + std::string(program_invocation_short_name) + " PID: " + std::to_string(getpid()),
        "",
        "AUExtension (",
        "type: aumf",
        "subtype: mqOr",
        "manufacturer: QLMR",
        "flags: 0x00000002",
        ")",
        "AUExtensionManager: Audio unit was found, making connections now ...",
        "AUEnginePlayer: A new audio unit will be connected.",
    };
    // Asserted first, so that lines.begin() + head.size() stays inside the vector.
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    const auto performed = std::find(lines.begin(), lines.end(), "AUExtensionManager: Performed audio unit connection.");
    EXPECT_NE(performed, lines.end());
    // The unit is kept, so the parameter hook-up finds it: no warning.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "WARNING: Audio unit is nil (yet?)."), 0);
}

TEST_F(ManagerTest, DiscoveryEndsEarlyWithoutTellingTheDelegate) {
    struct Case {
        const char* what;
        bool registerOne;
        bool failing;
        std::vector<std::string> tail;
    };
    // tail holds each case's expected closing lines. Its last entry is passed to discover as the
    // line the search must end on.
    const Case cases[] = {
        {"no match", false, false, {"ERROR: There were no audio units found."}},
        {"instantiation fails", true, true,
         {"AudioComponentDescription(componentType: aumf, componentSubType: mqOr, componentManufacturer: QLMR, "
          "componentFlags: 2, componentFlagsMask: 0)",
          "Error: Could not instantiate audio unit."}},
    };
    for (const auto& c : cases) {
        // Resets the registry for each case, so a plug-in registered in one case never carries
        // into the next.
        AudioComponentRegistry::shared().restore({});
        if (c.registerOne) registerPlugIn("Broken", 2, c.failing);
        auto delegate = std::make_shared<RecordingManagerDelegate>();
        std::shared_ptr<AUExtensionManager> manager;
        const auto lines = discover(delegate, manager, c.tail.back());
        EXPECT_TRUE(delegate->calls.empty()) << c.what;
        ASSERT_GE(lines.size(), c.tail.size()) << c.what;
        // Takes the last tail.size() lines. The size is cast to a signed type for the iterator
        // arithmetic.
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(c.tail.size()), lines.end()), c.tail) << c.what;
        // The closing line must appear exactly once, which shows the search did not report its end
        // twice.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.tail.back()), 1) << c.what;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "AUExtensionManager: Audio unit was found, making connections now ..."), 0)
            << c.what;
        // A failed instantiation still leaves the matched component in the list, so the count is 1
        // for that case and 0 for no match.
        EXPECT_EQ(manager->availableAudioUnits().size(), c.registerOne ? 1u : 0u) << c.what;
        // Playback goes on without a plug-in.
        EXPECT_TRUE(manager->togglePlayback()) << c.what;
        // Cleaning up and draining before the next case lets queued work finish before a new
        // manager and capture begin.
        manager->cleanup();
        dispatch::RunLoop::main().drain();
    }
}

TEST_F(ManagerTest, WithoutAUnitPresetsAreEmptyAndTheHookUpWarns) {
    AudioComponentRegistry::shared().restore({});
    auto delegate = std::make_shared<RecordingManagerDelegate>();
    std::shared_ptr<AUExtensionManager> manager;
    discover(delegate, manager, "ERROR: There were no audio units found.");
    EXPECT_TRUE(manager->presets().empty());
    EXPECT_FALSE(manager->currentPreset());
    manager->setCurrentPreset(std::nullopt); // changes nothing, fails nothing
    // A fresh capture starts after discover has finished its own, so only the hook-up's output is
    // compared.
    moqtest::CaptureStdout capture;
    manager->connectParametersToControls();
    EXPECT_EQ(capture.finish(), "WARNING: Audio unit is nil (yet?).\n");
}

TEST(ComponentFlagsText, AlternativeHexForm) {
    EXPECT_EQ(componentFlagsText(2), "0x00000002");
    // Zero prints as ten zeros with no "0x", the same output printf's %#010x gives, since the #
    // flag adds its prefix only to nonzero values.
    EXPECT_EQ(componentFlagsText(0), "0000000000");
    EXPECT_EQ(componentFlagsText(0xdeadbeef), "0xdeadbeef");
}

} // namespace
