// The hosted-unit base on a fake unit registered in front of the built-ins:
// MIDI routing, create and destroy, the parameter listing, lookups and the
// observer, full-state files.

#include "tests/hosted/HostedTestSupport.h"

#include "hosted/AudioUnitBase.h"
#include "platform/engine/units/SystemAudioUnits.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using hostedtest::printed;

namespace {
// A stereo 44.1 kHz unit with one input and one output bus. It has a parameter at the root, a
// group main holding gain and a nested group inner holding mode. It reports a MIDI output name, so
// create() installs an output block for it.
class FakeUnit final : public AUAudioUnit {
public:
    FakeUnit() {
        auto bus = [] { return std::make_shared<AUAudioUnitBus>(AVAudioFormat::standardFormat(44100.0, 2)); };
        inputBusses()->replaceBusses({bus()});
        outputBusses()->replaceBusses({bus()});
        const auto rw = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable;
        // top has address 9 and is a direct child of the root. It does not appear in the level-0
        // listing the parameter test expects.
        auto top = AUParameterTree::createParameterWithIdentifier("top", "Top", 9, 0, 1, 0, std::nullopt, rw,
                                                                  std::nullopt, std::nullopt);
        // gain has address 0, range -40 to 40, unit kind 13 (printed as decibels) and unit name
        // dB. Its extra option bits are the ones the listing expects as the meter and display
        // rows, next to readable and writable.
        auto gain = AUParameterTree::createParameterWithIdentifier("gain", "Gain", 0, -40, 40, 13, std::string("dB"),
                                                                   rw | 0x00038000u, std::nullopt, std::nullopt);
        // mode has address 1 and no option bits, so its flag list is empty. Kind 22 prints as BPM,
        // and its two value strings print as a list.
        auto mode = AUParameterTree::createParameterWithIdentifier(
            "mode", "Mode", 1, 0, 1, 22, std::nullopt, 0, std::vector<std::string>{"a", "b"}, std::nullopt);
        auto inner = AUParameterTree::createGroupWithIdentifier("inner", "Inner", {mode});
        auto main = AUParameterTree::createGroupWithIdentifier("main", "Main", {gain, inner});
        setParameterTree(AUParameterTree::createTreeWithChildren({top, main}));
    }
    // A non-empty name list makes create() print each name and assign the handling block. That is
    // why the unit counts as a MIDI generator.
    std::vector<std::string> MIDIOutputNames() override { return {"out 1"}; }
};

// One parameter per unit kind (0 to 27), the first with every option bit set, the
// second with the three display rows that overlap, and number forms to print.
class KindsUnit final : public AUAudioUnit {
public:
    // Only an output bus. Parameter addresses equal their kind, so address k prints as unit type
    // k.
    KindsUnit() {
        outputBusses()->replaceBusses({std::make_shared<AUAudioUnitBus>(AVAudioFormat::standardFormat(44100.0, 2))});
        std::vector<std::shared_ptr<AUParameterNode>> children;
        for (AudioUnitParameterUnit kind = 0; kind <= 27; ++kind) {
            // Kind 0 sets every option bit, so every flag row must print. Kind 1 sets the bits
            // whose display rows overlap. All other kinds set none.
            const AudioUnitParameterOptions flags = kind == 0 ? 0xFFFFFFFFu : kind == 1 ? 0x00050000u : 0u;
            const float minValue = kind == 1 ? 0.012f : 0.0f;
            auto p = AUParameterTree::createParameterWithIdentifier("p" + std::to_string(kind), "P", kind, minValue,
                                                                    1.0f, kind, std::nullopt, flags, std::nullopt,
                                                                    std::nullopt);
            // The listing for address 1 must show this value, 0.25, and the minimum 0.012.
            if (kind == 1) p->setValue(0.25f);
            children.push_back(p);
        }
        // Only parameters inside a group are listed.
        setParameterTree(AUParameterTree::createTreeWithChildren(
            {AUParameterTree::createGroupWithIdentifier("all", "All", children)}));
    }
};

// Counts creations and records every MIDI message with the calling thread. It also records each
// parameter change and the thread that delivered the last one.
struct RecordingDelegate : AudioUnitBaseDelegate {
    struct Message {
        AUEventSampleTime time;
        std::uint8_t cable;
        NSInteger length;
        const std::uint8_t* data;
        std::thread::id thread;
    };
    int created = 0;
    std::vector<Message> messages;
    std::vector<std::pair<AUParameterAddress, AUValue>> changes;
    std::thread::id changeThread;

    void onAudioUnitCreated(AudioUnitBase&) override { ++created; }
    void onAudioUnitMIDIMessage(AudioUnitBase&, AUEventSampleTime t, std::uint8_t cable, NSInteger length,
                                const std::uint8_t* data) override {
        // Keeps the caller's data pointer, not a copy. The tests compare it by identity and never
        // read through it after the buffer has gone.
        messages.push_back({t, cable, length, data, std::this_thread::get_id()});
    }
    void onAudioUnitParameterChanged(AudioUnitBase&, AUParameterAddress a, AUValue v) override {
        changes.emplace_back(a, v);
        // Records the thread so the test can check that notifications arrive on the thread that
        // drains the main run loop.
        changeThread = std::this_thread::get_id();
    }
};

class AudioUnitBaseTest : public ::testing::Test {
public:
    void SetUp() override {
        registerSystemAudioUnits(); // before the registry is saved: it registers once per process
        saved.emplace();
        AudioComponentRegistry::shared().registerComponent(
            {{fourCharCode("aufx"), fourCharCode("fake"), fourCharCode("test"), 0, 0}, "Fake", "Test", 1,
             audioComponentFactory<FakeUnit>()},
            true);
        // The base is built on the fixture's engine, and the delegate is set before any test runs.
        // Creation and MIDI messages therefore reach the recorder.
        base = AudioUnitBase::init(engine);
        base->setDelegate(delegate);
    }
    void TearDown() override {
        // destroy() comes first, then the drain, so queued main-loop work has run before the saved
        // registry is released.
        base->destroy();
        dispatch::RunLoop::main().drain();
        saved.reset();
    }

    std::optional<ScopedAudioComponentRegistry> saved;
    std::shared_ptr<AVAudioEngine> engine = std::make_shared<AVAudioEngine>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<AudioUnitBase> base;
};
} // namespace

TEST_F(AudioUnitBaseTest, MIDIRouting) {
    const std::uint8_t low[1] = {0x7F}, noteOff[3] = {0x80, 60, 0}, clock[1] = {0xF8};
    const auto quiet = printed([&] {
        // Only two of these five calls reach the delegate: the note-off at time 7 on cable 2, and
        // the one-byte clock at time 8. A lone byte without the status bit is not delivered, and
        // neither is a zero length or null data. Every call still returns noErr.
        EXPECT_EQ(base->midi(5, 1, 1, low), noErr);
        EXPECT_EQ(base->midi(5, 1, 0, noteOff), noErr);     // no bytes: nothing read
        EXPECT_EQ(base->midi(5, 1, 3, nullptr), noErr);
        EXPECT_EQ(base->midi(7, 2, 3, noteOff), noErr);
        EXPECT_EQ(base->midi(8, 0, 1, clock), noErr);
    });
    EXPECT_TRUE(quiet.empty());
    ASSERT_EQ(delegate->messages.size(), 2u);
    EXPECT_EQ(delegate->messages[0].time, 7);
    EXPECT_EQ(delegate->messages[0].cable, 2);
    EXPECT_EQ(delegate->messages[0].length, 3);
    EXPECT_EQ(delegate->messages[0].data, noteOff); // the same pointer
    EXPECT_EQ(delegate->messages[1].data, clock);

    base->setDelegate(nullptr);
    // Each undelivered call prints the warning once, so two calls give two lines.
    const auto warned = printed([&] { base->midi(0, 0, 3, noteOff); base->midi(0, 0, 3, noteOff); });
    EXPECT_EQ(warned, std::vector<std::string>(2, "WARNING: No delegate defined for Audio Unit MIDI messages."));

    // midi_static forwards to the object initialised last.
    base->setDelegate(delegate);
    // A second init makes that object the target of midi_static and externalAudioUnit(). The zero
    // byte is dropped and the note-off arrives, so the second delegate gets 1 message and the
    // first stays at 2.
    auto second = AudioUnitBase::init(engine);
    auto secondDelegate = std::make_shared<RecordingDelegate>();
    second->setDelegate(secondDelegate);
    const std::uint8_t zero[1] = {0};
    EXPECT_EQ(midi_static(0, 0, 1, zero), noErr);
    EXPECT_EQ(midi_static(0, 0, 3, noteOff), noErr);
    EXPECT_EQ(secondDelegate->messages.size(), 1u);
    EXPECT_EQ(delegate->messages.size(), 2u);
    EXPECT_EQ(externalAudioUnit(), second);
}

TEST_F(AudioUnitBaseTest, CreateInstallsTheOutputBlockAndDestroyDetaches) {
    // With a nil engine, create() and destroy() each print one error and do nothing else.
    auto noEngine = AudioUnitBase::init(nullptr);
    auto out = printed([&] { noEngine->create("x"); noEngine->destroy(); });
    EXPECT_EQ(out, (std::vector<std::string>{"AudioUnitBase::create(): ERROR: Engine is nil.",
                                             "AudioUnitBase::destroy(): ERROR: Engine is nil."}));
    EXPECT_TRUE(printed([&] { base->destroy(); }).empty()); // never created: silent

    // create() attaches the unit under the given context name and calls onAudioUnitCreated once.
    // It prints each MIDI output name before its own line about the handling block.
    out = printed([&] { base->create("hosted fake"); });
    ASSERT_NE(base->audioUnit(), nullptr);
    EXPECT_EQ(base->audioUnit()->contextName(), "hosted fake");
    EXPECT_TRUE(engine->isAttached(base->avAudioUnit().get()));
    EXPECT_EQ(delegate->created, 1);
    EXPECT_EQ(out.at(0), " - 'out 1'");
    EXPECT_EQ(out.at(1), "AudioUnitBase:create(): The audio unit reports MIDI output names. Assigning a handling block.");
    EXPECT_TRUE(base->isMIDIGenerator());
    // FakeUnit reports output names only, so it generates MIDI but does not count as a receiver.
    EXPECT_FALSE(base->isMIDIReceiver());

    // The unit's output block reaches the delegate on the unit's own thread.
    const std::uint8_t noteOn[3] = {0x90, 64, 100};
    std::thread::id sender;
    // The output block calls the delegate synchronously on the calling thread. The message is
    // already recorded when join() returns, with that thread's id.
    std::thread([&] {
        sender = std::this_thread::get_id();
        base->audioUnit()->MIDIOutputEventBlock()(11, 0, 3, noteOn);
    }).join();
    ASSERT_EQ(delegate->messages.size(), 1u);
    EXPECT_EQ(delegate->messages[0].thread, sender);

    const auto node = base->avAudioUnit();
    base->destroy();
    EXPECT_EQ(base->avAudioUnit(), nullptr);
    EXPECT_FALSE(engine->isAttached(node.get()));
    // avAudioUnit() follows the current node by its type, so the mixer node, which is not an
    // AVAudioUnit, reads as null.
    base->setAudioNode(engine->mainMixerNode()); // not an AVAudioUnit
    EXPECT_EQ(base->avAudioUnit(), nullptr);
}

TEST_F(AudioUnitBaseTest, ParameterListingLookupsAndObserver) {
    auto out = printed([&] { base->create("fx"); });
    // The strings must match the printout byte for byte, spelling included. The level-0 listing
    // starts on the line after this header.
    const auto from = std::find(out.begin(), out.end(), "AudioUnitBase::makeParameters(): Retriving parameters from the audio unit (fx): ");
    ASSERT_NE(from, out.end());
    // 32 lines: the level header, 18 for gain, 12 for mode and the "-> main" line. Gain's 18 are a
    // blank line, the printParameter line, five field lines up to the flag header, six flag rows
    // and five closing lines. Mode's 12 are the same without flag rows.
    const std::vector<std::string> listing(from + 1, from + 1 + 32);
    const std::vector<std::string> expected{
        "AudioUnitBase::extractParameters(): Extracting the parameter tree for fx, level 0: ",
        "",
        "\tAudioUnitBase::printParameter(): Folllowing AU parameter fx was found... ",
        "\t- address: 0",
        "\t- displayName: Gain",
        "\t- value: 0.0",
        "\t- options: AudioUnitParameterOptions(rawValue: " + std::to_string(0xC0038000u) + ")",
        "\t- The flag value includes the following flags... ",
        " - flag_MeterReadOnly",
        "\t - flag_DisplaySquareRoot",
        "\t - flag_DisplaySquared",
        "\t - flag_DisplayCubed",
        "\t - flag_IsReadable",
        "\t - flag_IsWritable",
        "\t- maxValue: 40.0",
        "\t- minValue: -40.0",
        "\t- unit: (type 13) decibels",
        "\t- unitName: dB",
        "\t- valueStrings: []",
        "",
        "\tAudioUnitBase::printParameter(): Folllowing AU parameter fx was found... ",
        "\t- address: 1",
        "\t- displayName: Mode",
        "\t- value: 0.0",
        "\t- options: AudioUnitParameterOptions(rawValue: 0)",
        "\t- The flag value includes the following flags... ",
        "\t- maxValue: 1.0",
        "\t- minValue: 0.0",
        "\t- unit: (type 22) BPM",
        "\t- unitName: ",
        "\t- valueStrings: [\"a\", \"b\"]",
        "-> main",
    };
    EXPECT_EQ(listing, expected);
    // After "-> main" the listing recurses, and the next level's header is indented by one tab.
    EXPECT_EQ(*(from + 33), "\tAudioUnitBase::extractParameters(): Extracting the parameter tree for fx, level 1: ");
    EXPECT_NE(std::find(out.begin(), out.end(), "AudioUnitBase::makeParameters(): Connected parameters to the observer (fx)."),
              out.end());

    out = printed([&] {
        // Unknown addresses, 5 and the negative -1, read as 0.0 and change nothing. Each call
        // prints one error, so four lines come out in call order.
        EXPECT_EQ(base->getParameter(5), 0.0f);
        base->setParameter(5, 0.5f);
        base->setParameter(-1, 0.5f);
        EXPECT_EQ(base->getParameter(-1), 0.0f);
    });
    EXPECT_EQ(out, (std::vector<std::string>{
                       "AudioUnitBase::getParameter(): ERROR: The parameter address 5 is not therein fx.",
                       "AudioUnitBase::setParameter(): ERROR: The parameter address 5 is not there in fx.",
                       "AudioUnitBase::setParameter(): ERROR: The parameter address -1 is not there in fx.",
                       "AudioUnitBase::getParameter(): ERROR: The parameter address -1 is not therein fx."}));

    // One notification per change, on the main run loop; two after a second makeParameters().
    std::thread([&] { base->setParameter(0, 3.0f); }).join();
    // The change is made off the main thread. Its notification is queued on the main run loop, so
    // nothing arrives before the drain.
    EXPECT_TRUE(delegate->changes.empty());
    dispatch::RunLoop::main().drain();
    ASSERT_EQ(delegate->changes.size(), 1u);
    EXPECT_EQ(delegate->changes[0], (std::pair<AUParameterAddress, AUValue>{0, 3.0f}));
    EXPECT_EQ(delegate->changeThread, std::this_thread::get_id());
    EXPECT_EQ(base->getParameter(0), 3.0f);
    // A second makeParameters() connects the observer again, so one change now gives two
    // notifications: 1 + 2 = 3 in total.
    printed([&] { base->makeParameters(); });
    base->setParameter(1, 1.0f);
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(delegate->changes.size(), 3u);
}

// Without create() there is no unit. makeParameters() prints an empty name in "()", and lookups
// report an uninitialised tree.
TEST_F(AudioUnitBaseTest, WithoutATreeLookupsSayNotInitialized) {
    auto out = printed([&] {
        base->makeParameters();
        EXPECT_EQ(base->getParameter(0), 0.0f);
        base->setParameter(0, 1.0f);
    });
    EXPECT_EQ(out, (std::vector<std::string>{"AudioUnitBase::makeParameters(): ERROR: The audio unit () is nil.",
                                             "AudioUnitBase::getParameter(): ERROR: The parameter tree is not initialized.",
                                             "AudioUnitBase::setParameter(): ERROR: The parameter tree is not initialized."}));
}

TEST_F(AudioUnitBaseTest, FullStateFiles) {
    moqtest::TempDir dir;
    const auto file = foundation::URL::fileURLWithPath((dir.path() / "state.fullstate").string());
    // Before create() both calls report a nil unit and touch no file.
    auto out = printed([&] { base->saveFullState(file); base->loadFullState(file); });
    EXPECT_EQ(out, (std::vector<std::string>{"AudioUnitBase::saveFullState(): ERROR: The audio unit () is nil.",
                                             "AudioUnitBase::loadFullState(): ERROR: The audio unit () is nil."}));
    printed([&] { base->create("fx"); });

    // The dictionary holds one entry of each property-list type: non-ASCII text, integer, real,
    // boolean, data, date and a mixed array.
    foundation::PropertyListDictionary state;
    state.set("text", "Grüße");
    state.set("integer", std::int64_t{-7});
    state.set("real", 0.25);
    state.set("flag", true);
    state.set("data", foundation::PropertyListData{0, 1, 2});
    state.set("date", foundation::PropertyListDate{86400.0});
    state.set("list", foundation::PropertyListArray{1, "two"});
    // A silent save, a cleared state and a silent load must give back an equal dictionary. This is
    // a round trip through the file.
    base->audioUnit()->setFullState(state);
    EXPECT_TRUE(printed([&] { base->saveFullState(file); }).empty());
    base->audioUnit()->setFullState(std::nullopt);
    EXPECT_TRUE(printed([&] { base->loadFullState(file); }).empty());
    EXPECT_EQ(base->audioUnit()->fullState(), state);

    // Each bad file must print exactly one line and leave the unit's state as it was. out[i]
    // follows the order of the loads below.
    const auto missing = dir.path() / "missing.fullstate";
    const auto text = dir.write("text.fullstate", "just text");
    const auto array = dir.write("array.fullstate", *foundation::propertyListXMLData(foundation::PropertyListArray{1}));
    const auto empty = dir.write("empty.fullstate", "");
    // A pipe would block the loading thread; a file over the limit (sparse) is refused unread.
    const auto pipe = dir.path() / "pipe.fullstate";
    // A named pipe with no writer would block a reader, so the load must refuse it as not readable
    // instead of opening it for reading.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto huge = dir.write("huge.fullstate", "");
    // 3 << 30 is 3,221,225,472 bytes, far past the 16 MB limit. truncate() extends the file
    // without writing data, so the refusal must come from the size alone.
    ASSERT_EQ(::truncate(huge.c_str(), 3ll << 30), 0);
    out = printed([&] {
        base->loadFullState(foundation::URL::fileURLWithPath(missing.string()));
        base->loadFullState(foundation::URL::fileURLWithPath(text.string()));
        base->loadFullState(foundation::URL::fileURLWithPath(array.string()));
        base->loadFullState(foundation::URL::fileURLWithPath(empty.string()));
        base->loadFullState(foundation::URL::fileURLWithPath(pipe.string()));
        base->loadFullState(foundation::URL::fileURLWithPath(huge.string()));
    });
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[4], "AudioUnitBase::loadFullState(): ERROR: The file is not readable.");
    EXPECT_EQ(out[5], "AudioUnitBase::loadFullState(): FEHLER: Die Datei konnte nicht eingelesen werden: "
                      "the property list is larger than 16 MB, Format: XML");
    EXPECT_EQ(out[0], "AudioUnitBase::loadFullState(): ERROR: The path " + missing.string() +
                          " for loading presets does not exist.");
    // rfind(prefix, 0) == 0 tests for a prefix only. The parser's own message after it is not
    // pinned.
    EXPECT_EQ(out[1].rfind("AudioUnitBase::loadFullState(): FEHLER: Die Datei konnte nicht eingelesen werden: ", 0), 0u);
    EXPECT_EQ(out[2], "AudioUnitBase::loadFullState(): ERROR: The file does not hold a dictionary.");
    EXPECT_EQ(out[3].rfind("AudioUnitBase::loadFullState(): FEHLER: Die Datei konnte nicht eingelesen werden: ", 0), 0u);
    EXPECT_EQ(base->audioUnit()->fullState(), state); // unchanged by every refusal

    // A failed write keeps the earlier file.
    const auto before = moqtest::readFile(file.path());
    // Saving into a folder that does not exist prints one line and leaves the earlier file's bytes
    // untouched.
    const auto folder = foundation::URL::fileURLWithPath((dir.path() / "no such folder" / "x.fullstate").string());
    out = printed([&] { base->saveFullState(folder); });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].rfind("AudioUnitBase::saveFullState(): FEHLER: Die Daten konnten nicht gespeichert werden. (", 0), 0u);
    EXPECT_EQ(moqtest::readFile(file.path()), before);
    // So does a file made read-only, though its folder would let a new one replace it.
    std::filesystem::permissions(file.path(), std::filesystem::perms::owner_read);
    out = printed([&] { base->saveFullState(file); });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "AudioUnitBase::saveFullState(): FEHLER: Die Daten konnten nicht gespeichert werden. (" +
                          file.path() + " may not be written: Permission denied)");
    EXPECT_EQ(moqtest::readFile(file.path()), before);
}

// The property-list peer writes the saved state in the binary format; loading that
// file hands the unit the same dictionary as the XML one did.
TEST_F(AudioUnitBaseTest, FullStateInTheBinaryFormatLoadsLikeXML) {
    moqtest::TempDir dir;
    printed([&] { base->create("fx"); });
    foundation::PropertyListDictionary state;
    state.set("text", "Grüße");
    state.set("integer", std::int64_t{-7});
    state.set("real", 0.25);
    state.set("flag", false);
    state.set("data", foundation::PropertyListData{0, 255});
    state.set("date", foundation::PropertyListDate{86400.0});
    foundation::PropertyListDictionary inner;
    inner.set("list", foundation::PropertyListArray{1, "two", 3.5});
    state.set("inner", inner);
    base->audioUnit()->setFullState(state);
    const auto xml = dir.path() / "state.fullstate";
    const auto binary = dir.path() / "state.binary";
    EXPECT_TRUE(printed([&] { base->saveFullState(foundation::URL::fileURLWithPath(xml.string())); }).empty());

    const std::string convert = "/usr/bin/python3 -c 'import plistlib,sys; "
                                "plistlib.dump(plistlib.load(open(sys.argv[1],\"rb\")), open(sys.argv[2],\"wb\"), "
                                "fmt=plistlib.FMT_BINARY)' '" + xml.string() + "' '" + binary.string() + "'";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    ASSERT_EQ(moqtest::readFile(binary).rfind("bplist00", 0), 0u);

    base->audioUnit()->setFullState(std::nullopt);
    EXPECT_TRUE(printed([&] { base->loadFullState(foundation::URL::fileURLWithPath(binary.string())); }).empty());
    EXPECT_EQ(base->audioUnit()->fullState(), state);
}

// Saving into a folder the user may not write to fails with the write line and
// keeps the file that was there. Root may write anywhere, so the save runs in a
// child process that has given up root.
TEST_F(AudioUnitBaseTest, SavingIntoAReadOnlyFolderKeepsTheEarlierFile) {
    // Saves version 1, locks the folder, then tries to save version 2 from a child process. The
    // file must still hold version 1, and no second entry may appear.
    moqtest::TempDir dir;
    printed([&] { base->create("fx"); });
    foundation::PropertyListDictionary state;
    state.set("version", std::int64_t{1});
    base->audioUnit()->setFullState(state);
    const auto folder = dir.path() / "read-only";
    std::filesystem::create_directory(folder);
    const auto file = foundation::URL::fileURLWithPath((folder / "state.fullstate").string());
    ASSERT_TRUE(printed([&] { base->saveFullState(file); }).empty());
    const std::string before = moqtest::readFile(file.path());
    // Group and others get read and search on the temporary folder, so a child running as another
    // user can reach the file inside it.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec);
    // Read and search only, for everyone. No user but root can create, replace or rename entries
    // in this folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    state.set("version", std::int64_t{2});
    base->audioUnit()->setFullState(state);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child inherits base and its state from the fork. It drops root by setting the group
    // before the user, since a process that is no longer root cannot change its group. It exits 3
    // if dropping fails, 0 on the expected refusal and 1 otherwise. _exit skips the test
    // framework's teardown in the child.
    if (child == 0) {
        const uid_t nobody = 65534;
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(3);
        const auto out = printed([&] { base->saveFullState(file); });
        const bool refused = out.size() == 1 &&
                             out[0].rfind("AudioUnitBase::saveFullState(): FEHLER: Die Daten konnten nicht "
                                          "gespeichert werden. (", 0) == 0;
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Write access is restored before any assertion can return early, so the temporary folder can
    // still be removed.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(moqtest::readFile(file.path()), before);
    // Exactly one entry means the failed save left no extra file behind in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// The parameter printout's tables: every unit kind's name, every option row in its
// order (rows whose bits overlap each match on their own), and the number forms.
TEST(AudioUnitBasePrintout, UnitNamesFlagRowsAndNumberForms) {
    registerSystemAudioUnits();
    ScopedAudioComponentRegistry saved;
    AudioComponentRegistry::shared().registerComponent(
        {{fourCharCode("aufx"), fourCharCode("kind"), fourCharCode("test"), 0, 0}, "Kinds", "Test", 1,
         audioComponentFactory<KindsUnit>()},
        true);
    auto base = AudioUnitBase::init(std::make_shared<AVAudioEngine>());
    // The unit is destroyed right after create(). Only the printed listing is examined.
    const auto out = printed([&] { base->create("k"); });
    base->destroy();

    // Indexed by kind. Kind 27 expects the fallback name for a kind with no table entry.
    const char* const names[] = {"generic", "indexed", "boolean", "percent", "seconds", "sampleFrames", "phase",
                                 "rate", "hertz", "cents", "relativeSemiTones", "midiNoteNumber", "midiController",
                                 "decibels", "linearGain", "degrees", "equalPowerCrossfade", "mixerFaderCurve1", "pan",
                                 "meters", "absoluteCents", "octaves", "BPM", "beats", "milliseconds", "ratio",
                                 "customUnit", "unknown parameter kind"};
    std::vector<std::string> expectedUnits;
    for (int kind = 0; kind <= 27; ++kind)
        expectedUnits.push_back("\t- unit: (type " + std::to_string(kind) + ") " + names[kind]);
    std::vector<std::string> units;
    // Collects every unit line in order: one per parameter, 28 in all, kinds 0 to 27.
    for (const auto& line : out)
        if (line.rfind("\t- unit: ", 0) == 0) units.push_back(line);
    EXPECT_EQ(units, expectedUnits);

    // The flag lines of a parameter: from the flag header to its maxValue line.
    const auto flagsOf = [&](AUParameterAddress address) {
        // Finds the address line, then the first flag header after it. The rows up to the maxValue
        // line are returned, or an empty list if no header follows.
        auto at = std::find(out.begin(), out.end(), "\t- address: " + std::to_string(address));
        at = std::find(at, out.end(), "\t- The flag value includes the following flags... ");
        const auto end = std::find_if(at, out.end(), [](const std::string& l) { return l.rfind("\t- maxValue", 0) == 0; });
        return at == out.end() ? std::vector<std::string>{} : std::vector<std::string>(at + 1, end);
    };
    const std::vector<std::string> allRows{
        "\t - flag_CFNameRelease", "\t - flag_OmitFromPresets", "\t - flag_PlotHistory", " - flag_MeterReadOnly",
        "\t - flag_DisplayMask", "\t - flag_DisplaySquareRoot", "\t - flag_DisplaySquared", "\t - flag_DisplayCubed",
        "\t - flag_DisplayCubeRoot", "\t - flag_DisplayExponential", "\t - flag_HasClump",
        "\t - flag_ValuesHaveStrings", "\t - flag_DisplayLogarithmic", "\t - flag_IsHighResolution",
        "\t - flag_NonRealTime", "\t - flag_CanRamp", "\t - flag_ExpertMode", "\t - flag_HasCFNameString",
        "\t - flag_IsGlobalMeta", "\t - flag_IsElementMeta", "\t - flag_IsReadable", "\t - flag_IsWritable"};
    // All option bits set print all 22 rows, in table order, with the same indentation as in the
    // expected listing.
    EXPECT_EQ(flagsOf(0), allRows);
    // Kind 2 has no option bits, so its header is followed directly by maxValue.
    EXPECT_TRUE(flagsOf(2).empty());

    // 0x00050000: square root and cube root by their own bits, exponential by both;
    // neither the mask nor cubed, which need bits it lacks.
    const auto second = std::find(out.begin(), out.end(), "\t- address: 1");
    // Ten lines from the address line run through minValue.
    ASSERT_GE(std::distance(second, out.end()), 10);
    EXPECT_EQ(std::vector<std::string>(second, second + 10),
              (std::vector<std::string>{"\t- address: 1", "\t- displayName: P", "\t- value: 0.25",
                                        "\t- options: AudioUnitParameterOptions(rawValue: 327680)",
                                        "\t- The flag value includes the following flags... ",
                                        "\t - flag_DisplaySquareRoot", "\t - flag_DisplayCubeRoot",
                                        "\t - flag_DisplayExponential", "\t- maxValue: 1.0", "\t- minValue: 0.012"}));
    // The all-ones option value must print in decimal, as 4294967295.
    EXPECT_NE(std::find(out.begin(), out.end(),
                        "\t- options: AudioUnitParameterOptions(rawValue: " + std::to_string(0xFFFFFFFFu) + ")"),
              out.end());
}
