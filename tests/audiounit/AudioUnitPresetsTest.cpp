// Full state, factory and user presets and preset files on the real unit.

#include "tests/audiounit/UnitFixture.h"

#include "audiounit/MOQPreset.h"
#include "platform/foundation/AtomicFile.h"

#include <algorithm>

using namespace moqtest;
using foundation::PropertyList;
using foundation::PropertyListDictionary;

namespace {

// Looks for an exact match with a whole line, not a substring.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
} // namespace

// The preset tests work on the fixture's unit and its documents() folder. Preset files are written
// directly as XML property lists, either the unit's own state or a copy with another manufacturer.
class Presets : public UnitFixture {
protected:
    // A state of this unit with parameter 5 at `value` and the given link.
    PropertyListDictionary stateWith(AUValue value, const std::string& link) {
        // The parameter and the linked script are saved first and restored afterwards, so the only
        // trace the call leaves is the returned dictionary. Tests can then expect parameter 5 to
        // read 1.0, its untouched value.
        const AUValue before = unit->getParameter(5);
        const std::string script = unit->getScriptPath();
        unit->setParameter(5, value);
        unit->compileScript(link);
        auto state = *unit->fullState();
        unit->setParameter(5, before);
        unit->compileScript(script);
        return state;
    }
    // Creates the parent folders first, so a test can place a preset anywhere under documents().
    void writePreset(const std::string& relative, const PropertyListDictionary& state) {
        const auto path = documents() / relative;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(foundation::writeFileAtomically(foundation::URL::fileURLWithPath(path.string()),
                                                    *foundation::propertyListXMLData(PropertyList(state))));
    }
    // Replacing the manufacturer with another four-character code makes the unit's
    // component-description check fail.
    static PropertyListDictionary foreign(PropertyListDictionary state) {
        state.set("manufacturer", PropertyList(static_cast<std::int64_t>(fourCharCode("OTHR"))));
        return state;
    }
};

// Two reads in a row give equal states. The link is whatever script path is compiled at that
// moment, and compiling an empty path gives an empty link.
TEST_F(Presets, FullStateReadsTheTreeAndTheScript) {
    auto a = unit->fullState();
    auto b = unit->fullState();
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(*a->find("name")->string(), "MOQ Ornitone Preset");
    EXPECT_EQ(*a->find("number")->integer(), 0);
    EXPECT_EQ(*a->find("version")->integer(), 1);
    EXPECT_EQ(*a->find("link")->string(), unit->getScriptPath());
    unit->compileScript("");
    EXPECT_EQ(*unit->fullState()->find("link")->string(), "");
}

// A full state of this unit restores both the parameter and the linked script. Three refused
// states follow: one with a foreign manufacturer, one with no manufacturer and an absent state.
// Each logs the same mismatch line, and none of them changes the unit.
TEST_F(Presets, FullStateRoundTripAndForeignStateChangesNothing) {
    const std::string linked = script("linked.as", scriptWith(""));
    auto state = stateWith(0.25f, linked);
    EXPECT_EQ(unit->getParameter(5), 1.0f);

    unit->setFullState(state);
    EXPECT_EQ(unit->getParameter(5), 0.25f);
    EXPECT_EQ(unit->parameterTree()->parameterWithAddress(5)->value(), 0.25f);
    EXPECT_EQ(unit->getScriptPath(), linked);

    const std::string before = unit->getScriptPath();
    auto other = stateWith(0.75f, script("other.as", scriptWith("")));
    CaptureStdout capture;
    unit->setFullState(foreign(other));
    PropertyListDictionary noManufacturer = other;
    noManufacturer.remove("manufacturer");
    unit->setFullState(noManufacturer);
    unit->setFullState(std::nullopt);
    auto lines = drainLines(capture);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         P + "::fullState() : ERROR: The component description of the patch does not match."),
              3);
    EXPECT_EQ(unit->getParameter(5), 0.25f);
    EXPECT_EQ(unit->getScriptPath(), before);
}

TEST_F(Presets, AStateThenHostValuesReachTheScriptInOrderAfterTheInitialValues) {
    // As a host hands over a script: in a state of the unit's own values, then sets
    // parameters. Only changes reach the script, and the host's come last.
    const std::string printing = script("printing.as", "void onCreate() {}\nvoid onMIDIEvents() {}\n"
                                                       "void onParameterEvents() {\n"
                                                       "  array<ParameterEvent>@ p = au.getParameterEvents();\n"
                                                       "  for (uint i = 0; i < p.length(); i++)\n"
                                                       "    au.print('P ' + p[i].address + ' ' + p[i].value);\n"
                                                       "}\nvoid onProcess() {}\n");
    // Resources are allocated first, so that the renders below run the script and deliver
    // parameter events to it.
    ASSERT_TRUE(unit->allocateRenderResources());
    auto state = *unit->fullState();
    state.set("link", printing);
    unit->setFullState(state);
    const auto tree = unit->parameterTree();
    tree->parameterWithAddress(5)->setValue(0.25f);
    tree->parameterWithAddress(127)->setValue(0.0f);
    tree->parameterWithAddress(5)->setValue(0.75f);

    CaptureStdout capture;
    // Three buffers of 256 frames at consecutive sample times: the first builds the linked script
    // and delivers the events.
    for (int buffer = 0; buffer < 3; ++buffer) ASSERT_EQ(render(buffer * 256.0, 256), noErr);
    std::vector<std::string> events;
    for (const auto& line : drainLines(capture))
        if (line.find("P ") != std::string::npos) events.push_back(line.substr(line.find("P ")));
    std::vector<std::string> expected;
    // First all 128 initial values, each 1, then the host's three changes in the order they were
    // made; parameter 5 appears twice.
    for (int a = 0; a < 128; ++a) expected.push_back("P " + std::to_string(a) + " 1");
    expected.insert(expected.end(), {"P 5 0.25", "P 127 0", "P 5 0.75"});
    EXPECT_EQ(events, expected);
}

// With no factory folder, the list is empty, an error line comes first and the folder is not
// created. Once files exist, only names ending in .aupreset count, in any letter case, so
// notes.txt is left out. The presets are numbered from 0, with the extension removed from the
// name.
TEST_F(Presets, FactoryListCountsPresetFilesOnly) {
    CaptureStdout capture;
    EXPECT_TRUE(unit->factoryPresets().empty());
    auto lines = drainLines(capture);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind(P + "::factoryPresets : ERROR: Creating factory preset list failed: ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(documents() / "Presets/Factory"));

    auto state = *unit->fullState();
    writePreset("Presets/Factory/A.aupreset", state);
    writePreset("Presets/Factory/notes.txt", state);
    writePreset("Presets/Factory/C.AUPRESET", state);
    auto presets = unit->factoryPresets();
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0], (AUAudioUnitPreset{0, "A"}));
    EXPECT_EQ(presets[1], (AUAudioUnitPreset{1, "C"}));
}

TEST_F(Presets, FactoryListIsNumberedByFileNameWhateverTheFolderOrder) {
    // Hosts store the numbers: they must not follow the order the file system lists.
    const auto state = *unit->fullState();
    // The files are written in an order that is neither sorted nor reversed, so a match can come
    // only from numbering by name.
    for (const char* name : {"Zeta", "Gamma", "Omega", "Beta", "Mid", "Alpha"})
        writePreset(std::string("Presets/Factory/") + name + ".aupreset", state);
    const std::vector<AUAudioUnitPreset> expected = {{0, "Alpha"}, {1, "Beta"}, {2, "Gamma"},
                                                     {3, "Mid"},   {4, "Omega"}, {5, "Zeta"}};
    EXPECT_EQ(unit->factoryPresets(), expected);
}

TEST_F(Presets, AnUnreachablePresetsFolderAnswersFailureWithoutThrowing) {
    // A link that points at itself cannot be examined (stat fails with a loop error).
    std::filesystem::create_directories(documents());
    // The link named Presets points at "Presets" in its own folder, so it points at itself.
    std::filesystem::create_symlink("Presets", documents() / "Presets");
    CaptureStdout capture;
    NSError error;
    // Every preset operation has to report failure through its result or a log line, and none may
    // throw.
    EXPECT_NO_THROW({
        EXPECT_TRUE(unit->factoryPresets().empty());
        unit->setCurrentPreset(AUAudioUnitPreset{-1, "Live"});
        EXPECT_FALSE(unit->currentPreset());
        EXPECT_FALSE(unit->presetStateFor(AUAudioUnitPreset{-1, "Live"}, &error));
        unit->savePresetFile("Live");
        unit->saveFactoryPreset("Live");
        EXPECT_FALSE(unit->loadPresetFile(std::string("Live.aupreset")));
        EXPECT_FALSE(unit->ensureDirectoryExists(foundation::URL::fileURLWithPath((documents() / "Presets").string())));
    });
    // Only presetStateFor fills error; -66742 is the code it reports when the preset cannot be
    // read.
    EXPECT_EQ(error, NSError::osStatus(-66742));
    auto lines = drainLines(capture);
    // The line is matched by its prefix because the reason that follows it varies; this message
    // carries a different class name from the unit's other lines.
    const std::string created = "MOQQuillon_AudioUnit::ensureDirectoryExists() : ERROR: Creating required directory '" +
                                (documents() / "Presets").string();
    EXPECT_GE(std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.rfind(created, 0) == 0; }), 1);
    EXPECT_TRUE(has(lines, P + "::factoryPresets : Could not create required preset folders."));
    EXPECT_TRUE(has(lines, P + "::savePresetFile() : ERROR: Could not create folder."));
    EXPECT_TRUE(has(lines, P + "::saveFactoryPreset() : ERROR: Could not create folder."));
    EXPECT_TRUE(has(lines, P + "::loadPresetFile() : ERROR: Could not create folder."));
}

// Values are clamped to the range 0 to 1: 5.0 becomes 1.0, -3.0 becomes 0.0 and 0.5 stays. Entries
// whose value is not a number or whose address is negative are skipped, each with its own line.
TEST_F(Presets, PresetValuesAreClampedAndUnusableEntriesSkippedWithALine) {
    auto state = *unit->fullState();
    auto& group = *state.find("group 0")->dictionary();
    auto setParam = [&](const std::string& key, PropertyList address, PropertyList value) {
        PropertyListDictionary p;
        p.set("address", std::move(address));
        p.set("identifier", PropertyList("x"));
        p.set("value", std::move(value));
        group.set(key, PropertyList(std::move(p)));
    };
    setParam("param 1", PropertyList(1), PropertyList(5.0));        // above the range
    setParam("param 2", PropertyList(2), PropertyList(-3.0));       // below it
    setParam("param 3", PropertyList(3), PropertyList(0.5));        // inside it
    setParam("param 4", PropertyList(4), PropertyList("loud"));     // no number
    setParam("param 9", PropertyList(std::int64_t{-1}), PropertyList(0.25)); // a negative address
    // Parameter 4 is set beforehand so the test can show that skipping its entry leaves it at
    // 0.75.
    unit->setParameter(4, 0.75f);

    CaptureStdout capture;
    unit->setFullState(state);
    auto lines = drainLines(capture);
    EXPECT_EQ(unit->getParameter(1), 1.0f);
    // The clamped value reaches the parameter tree as well as the kernel's read.
    EXPECT_EQ(unit->parameterTree()->parameterWithAddress(1)->value(), 1.0f);
    EXPECT_EQ(unit->getParameter(2), 0.0f);
    EXPECT_EQ(unit->getParameter(3), 0.5f);
    EXPECT_EQ(unit->getParameter(4), 0.75f);
    EXPECT_TRUE(has(lines, "MOQPreset::fromDictionary() : ERROR: Skipping the entry 'group 0/param 4': the value is "
                           "not a finite number."));
    EXPECT_TRUE(has(lines, "MOQPreset::fromDictionary() : ERROR: Skipping the entry 'group 0/param 9': the address is "
                           "not a number in range."));
}

TEST_F(Presets, SelectingPresets) {
    const std::string linked = script("linked.as", scriptWith(""));
    writePreset("Presets/Factory/Warm.aupreset", stateWith(0.5f, linked));
    writePreset("Presets/Factory/Alien.aupreset", foreign(stateWith(0.125f, linked)));

    CaptureStdout capture;
    // Before the factory list has ever been read, every factory number is invalid, so nothing is
    // applied and no preset becomes current.
    unit->setCurrentPreset(AUAudioUnitPreset{0, "Warm"}); // the list was never read
    EXPECT_FALSE(unit->currentPreset());
    ASSERT_EQ(unit->factoryPresets().size(), 2u);
    unit->setCurrentPreset(AUAudioUnitPreset{1, "Alien"});
    EXPECT_EQ(unit->getParameter(5), 1.0f); // a foreign preset changes nothing
    EXPECT_FALSE(unit->currentPreset());
    // A negative number selects a user preset by its name. A missing file is logged, a name
    // containing a path step is refused, and this path creates the User folder.
    unit->setCurrentPreset(AUAudioUnitPreset{-1, "Missing"});
    unit->setCurrentPreset(AUAudioUnitPreset{-1, "../Factory/Warm"});
    auto lines = drainLines(capture);
    EXPECT_TRUE(has(lines, P + "::factoryPresets : ERROR: The preset number 0 is invalid."));
    EXPECT_TRUE(has(lines, P + "::currentPreset() : ERROR: The component description of the patch does not match."));
    EXPECT_TRUE(has(lines, P + "::currentPreset() : ERROR: The preset file 'Missing.aupreset' does not exist."));
    EXPECT_TRUE(has(lines, P + "::currentPreset() : ERROR: The name '../Factory/Warm' cannot be used as a file name."));
    EXPECT_TRUE(std::filesystem::is_directory(documents() / "Presets/User"));
    EXPECT_EQ(unit->getParameter(5), 1.0f);

    // A matching factory preset applies its parameter and its linked script and becomes the
    // current preset.
    unit->setCurrentPreset(AUAudioUnitPreset{0, "Warm"});
    EXPECT_EQ(unit->getParameter(5), 0.5f);
    EXPECT_EQ(unit->getScriptPath(), linked);
    EXPECT_EQ(unit->currentPreset(), (AUAudioUnitPreset{0, "Warm"}));
    // Clearing the current preset keeps the values it applied.
    unit->setCurrentPreset(std::nullopt);
    EXPECT_FALSE(unit->currentPreset());
    EXPECT_EQ(unit->getParameter(5), 0.5f);
}

// The user preset is read and returned, but neither its values nor the current preset change. A
// missing name gives error -66742.
TEST_F(Presets, PresetStateReadsTheUserFolderWithoutApplying) {
    writePreset("Presets/User/Mine.aupreset", stateWith(0.5f, ""));
    NSError error;
    auto state = unit->presetStateFor(AUAudioUnitPreset{3, "Mine"}, &error);
    ASSERT_TRUE(state);
    EXPECT_EQ(unit->getParameter(5), 1.0f);
    EXPECT_FALSE(unit->currentPreset());
    EXPECT_FALSE(unit->presetStateFor(AUAudioUnitPreset{-2, "Nope"}, &error));
    EXPECT_EQ(error, NSError::osStatus(-66742));
}

// Both saves write the unit's live state. The factory save writes to Factory/Live, a name without
// the extension, which the factory list does not count.
TEST_F(Presets, PresetFilesSaveAndLoad) {
    unit->setParameter(7, 0.3f);
    unit->savePresetFile("Live");
    unit->saveFactoryPreset("Live");
    const auto user = documents() / "Presets/User/Live.aupreset";
    ASSERT_TRUE(std::filesystem::exists(user));
    EXPECT_TRUE(std::filesystem::exists(documents() / "Presets/Factory/Live"));
    EXPECT_NE(readFile(user).find("MOQ Ornitone Preset"), std::string::npos);

    unit->setParameter(7, 0.9f);
    EXPECT_TRUE(unit->loadPresetFile(foundation::URL::fileURLWithPath(user.string())));
    EXPECT_EQ(unit->getParameter(7), 0.3f);
    // A bare file name is looked up in the User folder.
    EXPECT_TRUE(unit->loadPresetFile(std::string("Live.aupreset")));

    writePreset("Presets/User/Alien.aupreset", foreign(stateWith(0.6f, "")));
    CaptureStdout capture;
    // A foreign preset and a missing file both return false. A name that would leave the User
    // folder is refused before anything is written, and parameter 7 keeps the value it was loaded
    // with.
    EXPECT_FALSE(unit->loadPresetFile(std::string("Alien.aupreset")));
    EXPECT_FALSE(unit->loadPresetFile(std::string("Nothing.aupreset")));
    unit->savePresetFile("../escape");
    auto lines = drainLines(capture);
    EXPECT_EQ(unit->getParameter(7), 0.3f);
    EXPECT_TRUE(has(lines, "MOQQuillon_AudioUnit::loadPresetFile() : ERROR: The component description of the loaded "
                           "preset does not match."));
    EXPECT_TRUE(has(lines, P + "::savePresetFile() : ERROR: The name '../escape' cannot be used as a file name."));
    EXPECT_FALSE(std::filesystem::exists(documents() / "Presets/escape.aupreset"));
}

// Each unit applies only the states it is given: a state set on one unit does not move the other's
// parameter, in either direction.
TEST_F(Presets, AReadReachesOnlyTheUnitThatMadeIt) {
    auto other = Unit::create(unitDescription());
    ASSERT_TRUE(other);
    auto state = stateWith(0.4f, "");
    other->setFullState(state);
    EXPECT_EQ(other->getParameter(5), 0.4f);
    EXPECT_EQ(unit->getParameter(5), 1.0f);
    unit->setFullState(stateWith(0.2f, ""));
    EXPECT_EQ(other->getParameter(5), 0.4f);
}

// Addresses outside 0 to 127 are ignored when set and read as 0. dumpParameters prints the group
// name and then one indented line for each of the 128 parameters; with a null tree it prints
// nothing, which gives 129 lines in all.
TEST_F(Presets, ParameterOperations) {
    unit->setParameter(5, 0.25f);
    EXPECT_EQ(unit->parameterTree()->parameterWithAddress(5)->value(), 0.25f);
    unit->setParameter(128, 0.5f);
    unit->setParameter(-1, 0.5f);
    EXPECT_EQ(unit->getParameter(128), 0.0f);
    EXPECT_EQ(unit->getParameter(-1), 0.0f);
    CaptureStdout capture;
    unit->dumpParameters("", unit->parameterTree(), 0);
    unit->dumpParameters("", nullptr, 0);
    auto lines = drainLines(capture);
    ASSERT_EQ(lines.size(), 129u);
    EXPECT_EQ(lines[0], "MOQ Ornitone Global");
    EXPECT_EQ(lines[128], " Parameter 127");
}
