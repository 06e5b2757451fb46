/*
 * Tests MOQPreset, the preset document read from and written to property-list files, and the
 * preset file-name check. A document builds its patch (groups of parameters plus name, link and
 * component description) from a parameter tree or a property-list dictionary, and writes it back
 * to a dictionary or a file. Reading reports every parameter to a process-wide delegate.
 * PresetFixture installs a recording delegate and a temporary folder per test. The tests compare
 * dictionaries, log lines and delegate reports, including for malformed and oversized input.
 */
#include "tests/audiounit/AudioUnitTestSupport.h"
#include "audiounit/MOQPreset.h"
#include "audiounit/PresetFileName.h"

#include "platform/audio/AUParameterTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using foundation::PropertyList;
using foundation::PropertyListDictionary;
using foundation::URL;

namespace {
// One delegate report: group id, identifier, address and value, compared field by field.
struct Found {
    std::int64_t group;
    std::string identifier;
    AUParameterAddress address;
    AUValue value;
    bool operator==(const Found&) const = default;
};

// Keeps reports in the order the document makes them.
class RecordingDelegate : public MOQPresetDelegate {
public:
    std::vector<Found> found;
    void onFoundParameter(std::int64_t g, const std::string& id, AUParameterAddress a, AUValue v) override {
        found.push_back({g, id, a, v});
    }
};

// Installs a recording delegate for one test and removes it afterwards.
struct PresetFixture : ::testing::Test {
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    moqtest::TempDir dir;
    // The delegate is process-wide, so each test installs its own and clears it on exit; otherwise
    // reports would carry over into the next test's list.
    PresetFixture() { MOQPreset::setDelegate(delegate); }
    ~PresetFixture() override { MOQPreset::setDelegate(nullptr); }
    URL url(const std::string& name) const { return URL::fileURLWithPath((dir.path() / name).string()); }
};

// The description that test files are checked against. Its last two fields are flags, which
// checkDescription ignores.
const AudioComponentDescription kUnit{fourCharCode("aumf"), fourCharCode("mqOr"), fourCharCode("QLMR"), 0, 0};

// Builds a root holding one group, kGlobalParameters, with the addresses in the given order and
// each value set to address / 10, so 5 gives 0.5. The unsorted order lets the tests see the
// document sort by address.
std::shared_ptr<AUParameterTree> treeWithAddresses(std::vector<AUParameterAddress> addresses) {
    std::vector<std::shared_ptr<AUParameterNode>> params;
    for (auto a : addresses) {
        auto p = AUParameterTree::createParameterWithIdentifier("kParameter" + std::to_string(a), "P", a, 0, 1, 0,
                                                               std::nullopt, 0, std::nullopt, std::nullopt);
        p->setValue(static_cast<AUValue>(a) / 10);
        params.push_back(p);
    }
    return AUParameterTree::createTreeWithChildren(
        {AUParameterTree::createGroupWithIdentifier("kGlobalParameters", "G", params)});
}

// Returns keys in the dictionary's own iteration order, so comparisons also check the order in
// which entries were set.
std::vector<std::string> keys(const PropertyListDictionary& d) {
    std::vector<std::string> k;
    for (const auto& e : d) k.push_back(e.first);
    return k;
}
} // namespace

// A new document writes nine keys in a fixed order: version 1, type 0, name "Preset", empty data,
// count 0 and an empty link.
TEST_F(PresetFixture, NewDocumentWritesTheDocumentedDefaults) {
    MOQPreset doc;
    auto d = doc.getDictionary();
    EXPECT_EQ(keys(d), (std::vector<std::string>{"version", "type", "manufacturer", "subtype", "number", "name",
                                                 "data", "count", "link"}));
    EXPECT_EQ(*d.find("version")->integer(), 1);
    EXPECT_EQ(*d.find("manufacturer")->integer(), 0x514C4D52);
    EXPECT_EQ(*d.find("type")->integer(), 0);
    EXPECT_EQ(*d.find("name")->string(), "Preset");
    EXPECT_TRUE(d.find("data")->data()->empty());
    EXPECT_EQ(*d.find("count")->integer(), 0);
    EXPECT_EQ(*d.find("link")->string(), "");
}

// makeFrom stores a group's parameters sorted by address, so 5, 2, 9 become param 0 to 2 with
// addresses 2, 5, 9. Only the load reports to the delegate; if building from the tree reported
// too, the list would hold six entries.
TEST_F(PresetFixture, TreeToFileAndBackKeepsEverythingInOrder) {
    MOQPreset doc;
    doc.setDescription(kUnit, 1, "MOQ Ornitone Preset");
    doc.makeFrom(treeWithAddresses({5, 2, 9}));
    doc.patch()->link = "/scripts/a.as";
    auto written = doc.getDictionary();
    auto group = written.find("group 0")->dictionary();
    ASSERT_TRUE(group);
    EXPECT_EQ(keys(*group), (std::vector<std::string>{"identifier", "count", "param 0", "param 1", "param 2"}));
    EXPECT_EQ(*group->find("param 0")->dictionary()->find("address")->integer(), 2);
    EXPECT_EQ(*group->find("param 2")->dictionary()->find("address")->integer(), 9);

    doc.save(url("A.aupreset"));
    auto text = moqtest::readFile(dir.path() / "A.aupreset");
    // The manufacturer is stored as an XML integer (1363955026 is 0x514C4D52 in decimal), and
    // parameter values as reals.
    EXPECT_NE(text.find("<key>manufacturer</key>\n\t<integer>1363955026</integer>"), std::string::npos) << text;
    EXPECT_NE(text.find("<real>"), std::string::npos);

    MOQPreset back;
    back.load(url("A.aupreset"));
    EXPECT_TRUE(back.checkDescription(kUnit));
    auto read = back.getDictionary();
    // The reloaded dictionary equals the written one and keeps its key order.
    EXPECT_EQ(read, written);
    EXPECT_EQ(keys(read), keys(written));
    EXPECT_EQ(delegate->found, (std::vector<Found>{{0, "kParameter2", 2, 0.2f}, {0, "kParameter5", 5, 0.5f},
                                                   {0, "kParameter9", 9, 0.9f}}));
}

// Keys may come in any order, and "mygroupX" still counts as a group, with id 12 taken from the
// number ending its identifier. A real address of 3.9 becomes 3, a missing identifier becomes
// "parameter", and an empty entry gets address 0 and value 0. Parameters are reported in file
// order and stored sorted by address.
TEST_F(PresetFixture, ReadsAHandWrittenPresetFile) {
    dir.write("hand.aupreset", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>name</key><string>By hand</string>
  <key>count</key><integer>3</integer>
  <key>mygroupX</key>
  <dict>
    <key>param</key><dict><key>address</key><real>3.9</real><key>value</key><integer>1</integer></dict>
    <key>param 1</key><dict><key>identifier</key><string>k</string><key>address</key><integer>1</integer><key>value</key><real>0.5</real></dict>
    <key>identifier</key><string>my group 12</string>
    <key>param 2</key><dict/>
  </dict>
  <key>type</key><integer>1635085670</integer>
  <key>subtype</key><integer>1836142450</integer>
  <key>manufacturer</key><integer>1363955026</integer>
  <key>link</key><string>/x/y.as</string>
</dict>
</plist>
)");
    MOQPreset doc;
    doc.componentDescription.componentFlags = 7; // flags are never read nor compared
    doc.load(url("hand.aupreset"));
    // checkDescription passes, so the type, subtype and manufacturer integers read from the file
    // equal kUnit's.
    EXPECT_TRUE(doc.checkDescription(kUnit));
    EXPECT_EQ(doc.patch()->name, "By hand");
    EXPECT_EQ(doc.patch()->link, "/x/y.as");
    ASSERT_EQ(doc.patch()->groups.size(), 1u);
    const auto& g = *doc.patch()->groups[0];
    EXPECT_EQ(g.id, 12);
    ASSERT_EQ(g.params.size(), 3u);
    EXPECT_EQ(g.params[0]->address, 0u); // the empty entry: defaults, sorted first
    EXPECT_EQ(g.params[0]->identifier, "parameter");
    EXPECT_EQ(g.params[2]->address, 3u);
    EXPECT_EQ(delegate->found, (std::vector<Found>{{12, "parameter", 3, 1.0f}, {12, "k", 1, 0.5f},
                                                   {12, "parameter", 0, 0.0f}}));
}

// Each bad entry costs one log line and is dropped. A negative address, a NaN value, a string
// address, a value beyond float range, a non-dictionary "param x", a type too wide, an integer
// name, an integer group and a version of 1e30 make nine. p4's integer identifier is the tenth,
// but p4 itself is kept with the default identifier.
TEST_F(PresetFixture, BadEntriesAreSkippedWithOneLineEach) {
    PropertyListDictionary p0, p1, p2, p3, p4, group, root;
    p0.set("address", PropertyList(-1.0));
    p0.set("value", PropertyList(0.5));
    p1.set("address", PropertyList(1));
    p1.set("value", PropertyList(std::nan("")));
    p2.set("address", PropertyList("two"));
    p3.set("address", PropertyList(3));
    p3.set("value", PropertyList(1e300));
    p4.set("address", PropertyList(4));
    p4.set("identifier", PropertyList(4));
    group.set("identifier", PropertyList("g"));
    for (auto* p : {&p0, &p1, &p2, &p3, &p4})
        group.set("param " + std::to_string(p - &p0), PropertyList(*p));
    group.set("param x", PropertyList("not a dictionary"));
    root.set("type", PropertyList(std::int64_t{1} << 40));
    root.set("name", PropertyList(5));
    root.set("group 0", PropertyList(group));
    root.set("group 1", PropertyList(3));
    root.set("version", PropertyList(1e30));

    moqtest::CaptureStdout capture;
    MOQPreset doc;
    doc.makeFrom(std::optional<PropertyListDictionary>(root));
    auto lines = moqtest::drainLines(capture);
    EXPECT_EQ(lines.size(), 10u);
    for (const auto& l : lines) EXPECT_EQ(l.rfind("MOQPreset::fromDictionary() : ERROR: Skipping the entry '", 0), 0u) << l;
    // Rejected root entries leave the defaults in place: type 0, name "Preset", version 1.
    EXPECT_EQ(doc.patch()->type, 0u);
    EXPECT_EQ(doc.patch()->name, "Preset");
    EXPECT_EQ(doc.patch()->version, 1);
    ASSERT_EQ(doc.patch()->groups.size(), 1u);
    ASSERT_EQ(doc.patch()->groups[0]->params.size(), 1u); // only p4 (its identifier skipped)
    EXPECT_EQ(delegate->found, (std::vector<Found>{{0, "parameter", 4, 0.0f}}));
}

// Every failure prints one line and leaves the document as it was, so the name stays "kept". A
// missing path, a folder and a pipe are refused before any reading. Empty text, text that is no
// property list, and a list whose root is an array reach the parser, whose message ends with the
// format.
TEST_F(PresetFixture, EveryReadFailurePrintsItsLineAndLeavesTheDocument) {
    dir.write("empty.aupreset", "");
    dir.write("junk.aupreset", "junk that is no property list");
    dir.write("array.aupreset", R"(<?xml version="1.0"?><plist version="1.0"><array><integer>1</integer></array></plist>)");
    std::filesystem::create_directory(dir.path() / "folder.aupreset");
    // Opening a pipe would wait for a writer for ever.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.aupreset").c_str(), 0600), 0);
    const std::string d = dir.str();
    struct Case { std::string file, expectedPrefix; };
    const Case cases[] = {
        {"missing.aupreset", "MOQPreset::loadFromFile() : ERROR: The path " + d + "/missing.aupreset does not exist."},
        {"folder.aupreset", "MOQPreset::loadFromFile() : ERROR: The file is not readable."},
        {"pipe.aupreset", "MOQPreset::loadFromFile() : ERROR: The file is not readable."},
        {"empty.aupreset", "MOQPreset::loadFromFile() : ERROR: Could not read the file '" + d + "/empty.aupreset': "},
        {"junk.aupreset", "MOQPreset::loadFromFile() : ERROR: Could not read the file '" + d + "/junk.aupreset': "},
        {"array.aupreset", "MOQPreset::loadFromFile() : ERROR: Could not read the file '" + d + "/array.aupreset': "},
    };
    for (const auto& c : cases) {
        moqtest::CaptureStdout capture;
        MOQPreset doc;
        doc.patch()->name = "kept";
        doc.load(url(c.file));
        auto lines = moqtest::drainLines(capture);
        ASSERT_EQ(lines.size(), 1u) << c.file;
        EXPECT_EQ(lines[0].rfind(c.expectedPrefix, 0), 0u) << lines[0];
        if (c.file != "missing.aupreset" && c.file != "folder.aupreset" && c.file != "pipe.aupreset") {
            EXPECT_NE(lines[0].find(", Format: XML"), std::string::npos) << lines[0];
        }
        EXPECT_EQ(doc.patch()->name, "kept");
        EXPECT_FALSE(doc.checkDescription(kUnit)); // all-zero description: a foreign component
    }
    EXPECT_TRUE(delegate->found.empty());
}

// Each file must be refused with one exact line naming the limit and the format. This must happen
// within 512 KiB of stack and before any entry reaches the document or the delegate. The big file
// holds 17 << 20 bytes of spaces, that is 17 MiB, above the 16 MB limit.
TEST_F(PresetFixture, CraftedFilesAreRefusedOnASmallStackBeforeAnythingIsApplied) {
    const char* source = std::getenv("MOQ_SOURCE_DIR");
    ASSERT_TRUE(source);
    const auto corpus = std::filesystem::path(source) / "fuzz/corpus/preset";
    // Larger than any property list may be; it must not even be read whole.
    const auto big = dir.write("big.aupreset", "<plist version=\"1.0\"><dict>" + std::string(17 << 20, ' ') + "</dict></plist>");
    struct Case { std::filesystem::path file; std::string reason, format; };
    const Case cases[] = {
        {corpus / "deep_xml.aupreset", "the property list is nested too deeply", "XML"},
        {corpus / "deep_xml_dict.aupreset", "the property list is nested too deeply", "XML"},
        {corpus / "deep_binary.aupreset", "the property list is nested too deeply", "binary"},
        {corpus / "shared_binary.aupreset", "the property list holds too many objects", "binary"},
        {corpus / "cycle_binary.aupreset", "the property list refers to itself", "binary"},
        {big, "the property list is larger than 16 MB", "XML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        moqtest::CaptureStdout capture;
        MOQPreset doc;
        doc.patch()->name = "kept";
        moqtest::runOnStack(512 * 1024, [&] { doc.load(URL::fileURLWithPath(c.file.string())); });
        auto lines = moqtest::drainLines(capture);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "MOQPreset::loadFromFile() : ERROR: Could not read the file '" + c.file.string() + "': " +
                                c.reason + ", Format: " + c.format);
        EXPECT_EQ(doc.patch()->name, "kept");
        EXPECT_FALSE(doc.checkDescription(kUnit));
    }
    EXPECT_TRUE(delegate->found.empty());

    // Many keys are no attack: every entry is read and reported, in linear time.
    moqtest::CaptureStdout capture;
    // The corpus file with 2000 parameters in one group loads silently, and each parameter reaches
    // the document and the delegate once.
    MOQPreset wide;
    moqtest::runOnStack(512 * 1024, [&] { wide.load(URL::fileURLWithPath((corpus / "many_keys.aupreset").string())); });
    EXPECT_TRUE(moqtest::drainLines(capture).empty());
    EXPECT_TRUE(wide.checkDescription(kUnit));
    ASSERT_EQ(wide.patch()->groups.size(), 1u);
    EXPECT_EQ(wide.patch()->groups[0]->params.size(), 2000u);
    EXPECT_EQ(delegate->found.size(), 2000u);
}

// A preset for another subtype is written and read without error but fails against kUnit. It still
// matches its own three codes with any flags, 9 and 9 here.
TEST_F(PresetFixture, ForeignComponentAndSaveFailures) {
    MOQPreset foreign;
    foreign.setDescription({fourCharCode("aumf"), fourCharCode("othr"), fourCharCode("QLMR"), 0, 0}, 1, "x");
    foreign.save(url("foreign.aupreset"));
    MOQPreset read;
    read.load(url("foreign.aupreset"));
    EXPECT_FALSE(read.checkDescription(kUnit));
    EXPECT_TRUE(read.checkDescription({fourCharCode("aumf"), fourCharCode("othr"), fourCharCode("QLMR"), 9, 9}));

    moqtest::CaptureStdout capture;
    // A missing folder makes save print the path and a reason in parentheses. A name holding a NUL
    // byte cannot be serialized, so no file is written.
    foreign.save(url("no/such/folder/x.aupreset"));
    foreign.patch()->name = std::string("nul\0name", 8);
    foreign.save(url("nul.aupreset"));
    auto lines = moqtest::drainLines(capture);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("MOQPreset::loadFromFile() : ERROR: Could not save the file '" + dir.str() +
                                 "/no/such/folder/x.aupreset'. (", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "MOQPreset::loadFromFile() : ERROR: Could not serialize.");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "nul.aupreset"));
}

// Only one of the three calls prints, giving the no-children line. None of them creates a group,
// not even the tree holding a parameter directly at its root.
TEST_F(PresetFixture, MakeFromAbsentTreeOrState) {
    moqtest::CaptureStdout capture;
    MOQPreset doc;
    doc.makeFrom(std::shared_ptr<AUParameterGroup>());
    doc.makeFrom(std::optional<PropertyListDictionary>());
    auto rootOnly = AUParameterTree::createTreeWithChildren({AUParameterTree::createParameterWithIdentifier(
        "p", "P", 0, 0, 1, 0, std::nullopt, 0, std::nullopt, std::nullopt)});
    doc.makeFrom(std::static_pointer_cast<AUParameterGroup>(rootOnly));
    EXPECT_EQ(moqtest::drainLines(capture),
              (std::vector<std::string>{"MOQPreset::makeFrom() : The parameter group has no children."}));
    EXPECT_TRUE(doc.patch()->groups.empty());
}

// Names that are empty, "." or "..", or that contain a slash or a NUL byte, are refused, while
// "..hidden" and names with spaces pass. checkPresetFileName prints the refusal prefixed with the
// caller's operation name and returns false.
TEST(PresetFileName, RefusesNamesThatLeaveTheFolder) {
    for (std::string bad : {std::string(""), std::string("."), std::string(".."), std::string("a/b"),
                            std::string("../x"), std::string("a\0b", 3)})
        EXPECT_FALSE(isAcceptablePresetFileName(bad)) << bad;
    for (std::string good : {"Live", "Live.aupreset", "..hidden", "a b"})
        EXPECT_TRUE(isAcceptablePresetFileName(good)) << good;
    moqtest::CaptureStdout capture;
    EXPECT_FALSE(checkPresetFileName("../x", "Op"));
    EXPECT_EQ(moqtest::drainLines(capture),
              (std::vector<std::string>{"Op : ERROR: The name '../x' cannot be used as a file name."}));
}
