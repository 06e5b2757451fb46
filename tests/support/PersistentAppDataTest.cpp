/*
 * Checks PersistentAppData, which reads and writes typed values through UserDefaults in one of
 * three storages: the standard store, a shared suite, and a combined view that writes to the
 * standard store and also searches the suite. A fixture points HOME at a temporary folder and
 * unsets XDG_CONFIG_HOME so that store files land under that home, and it clears the cached stores
 * before and after each test. The tests cover round trips through fresh instances, missing keys,
 * conversions, frame dictionaries, dumps, reading an older XML file and refusing values the file
 * cannot hold.
 */
#include "support/PersistentAppData.h"

#include "tests/common/TestSupport.h"
#include "platform/dispatch/RunLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using foundation::PropertyList;
using foundation::PropertyListArray;
using foundation::PropertyListData;
using foundation::PropertyListDate;
using foundation::PropertyListDictionary;

namespace {
// Stores under a temporary home; every test starts with nothing loaded.
class DefaultsFixture : public ::testing::Test {
protected:
    moqtest::TempDir home;
    moqtest::ScopedEnv homeEnv{"HOME", home.str()};
    // With XDG_CONFIG_HOME unset, the store falls back to HOME/.config, which storeFile expects.
    moqtest::ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
    // Clearing the cached stores makes each test start from its files alone.
    void SetUp() override { UserDefaults::resetStandardUserDefaults(); }
    void TearDown() override { UserDefaults::resetStandardUserDefaults(); }
    std::filesystem::path storeFile(const std::string& name) const {
        return home.path() / ".config" / "MOQ Ornitone" / (name + ".plist");
    }
};

const PropertyListDate kWhen = PropertyListDate::fromTimePoint(std::chrono::system_clock::time_point(std::chrono::seconds(1704467045)));

// Builds a dictionary PropertyList from key–value pairs, keeping expected values short.
PropertyList dictionary(std::initializer_list<std::pair<std::string, PropertyList>> entries) {
    PropertyListDictionary dict;
    for (const auto& [key, value] : entries) dict.set(key, value);
    return PropertyList(std::move(dict));
}
} // namespace

TEST_F(DefaultsFixture, EveryTypeSurvivesANewInstanceInBothStores) {
    // The object mixes an array of a string, an integer and a real with a date, raw bytes and a
    // boolean, covering each property-list kind inside a dictionary.
    const PropertyList object = dictionary(
        {{"list", PropertyListArray{PropertyList("a"), PropertyList(std::int64_t{-7}), PropertyList(2.5)}},
         {"when", PropertyList(kWhen)},
         {"bytes", PropertyList(PropertyListData{0, 1, 255})},
         {"flag", PropertyList(true)}});
    // Each storage is written by one instance inside a block and read by another after the caches
    // are cleared, so every value must come back from the files.
    for (Storage storage : {Storage::defaults, Storage::shared}) {
        {
            PersistentAppData data;
            data.setString("text", "Grüße 'x'", storage);
            data.setInteger("int", -123456789012LL, storage);
            data.setFloat("float", 0.1f, storage);
            data.setBool("bool", true, storage);
            data.setURL("url", URL::fileURLWithPath("/tmp/a b.as"), storage);
            data.setObject("object", object, storage);
        }
        UserDefaults::resetStandardUserDefaults(); // forget everything but the files
        PersistentAppData data;
        EXPECT_EQ(data.getString("text", storage), "Grüße 'x'");
        EXPECT_EQ(data.getInteger("int", storage), -123456789012LL);
        // 0.1f is compared exactly, so the stored float must round back to the same value.
        EXPECT_EQ(data.getFloat("float", storage), 0.1f);
        EXPECT_TRUE(data.getBool("bool", storage));
        EXPECT_EQ(data.getUrl("url", storage), URL::fileURLWithPath("/tmp/a b.as"));
        EXPECT_EQ(data.getObject("object", storage), object);
    }
    // The shared suite and the standard domain each get their own file.
    EXPECT_TRUE(std::filesystem::exists(storeFile("group.com.qelmarin.audio")));
    EXPECT_TRUE(std::filesystem::exists(storeFile(UserDefaults::standardDomainName)));
}

TEST_F(DefaultsFixture, MissingKeysGiveNeutralValuesAndTheDefaultStoreIsStandard) {
    PersistentAppData data;
    // Missing keys read as zero, false or an empty optional rather than failing.
    EXPECT_EQ(data.getInteger("none"), 0);
    EXPECT_EQ(data.getFloat("none"), 0.0f);
    EXPECT_FALSE(data.getBool("none"));
    EXPECT_FALSE(data.getString("none"));
    EXPECT_FALSE(data.getUrl("none"));
    EXPECT_FALSE(data.getObject("none"));
    // Without a storage argument the value goes to the standard store only, so the suite does not
    // see it.
    data.setInteger("n", 5);
    EXPECT_EQ(data.getInteger("n", Storage::defaults), 5);
    EXPECT_EQ(data.getInteger("n", Storage::shared), 0);
}

TEST_F(DefaultsFixture, CombinedIsTheStandardStoreSearchingTheSuite) {
    PersistentAppData data;
    // Writing through combined stores the value in the standard store.
    data.setString("both", "mine", Storage::combined);
    EXPECT_EQ(data.getString("both", Storage::defaults), "mine");
    data.setString("suiteOnly", "theirs", Storage::shared);
    data.setString("both", "theirs", Storage::shared);
    // Reads from the standard store also find keys that only the suite holds; for a key held in
    // both, the standard store's value wins.
    EXPECT_EQ(data.getString("suiteOnly", Storage::defaults), "theirs");
    EXPECT_EQ(data.getString("suiteOnly", Storage::combined), "theirs");
    EXPECT_EQ(data.getString("both", Storage::combined), "mine");
    EXPECT_FALSE(UserDefaults(UserDefaults::standardDomainName).objectForKey("suiteOnly")); // no search list
}

TEST_F(DefaultsFixture, AbsentValuesRemoveKeysAndTypedReadsConvert) {
    PersistentAppData data;
    data.setObject("o", PropertyList(1));
    // Setting an absent value removes the key instead of storing a null.
    data.setObject("o", std::nullopt);
    data.setURL("u", URL::fileURLWithPath("/x"));
    data.setURL("u", std::nullopt);
    EXPECT_FALSE(data.getObject("o"));
    EXPECT_FALSE(data.getUrl("u"));

    data.setString("s", "42");
    data.setInteger("i", 42);
    data.setObject("list", PropertyList(PropertyListArray{}));
    // Typed reads convert: '42' reads as the integer 42, 42 reads as '42', and a nonzero integer
    // reads as true. An array converts to neither a string nor an integer.
    EXPECT_EQ(data.getInteger("s"), 42);
    EXPECT_EQ(data.getString("i"), "42");
    EXPECT_TRUE(data.getBool("i"));
    EXPECT_FALSE(data.getString("list"));
    EXPECT_EQ(data.getInteger("list"), 0);
}

TEST_F(DefaultsFixture, FramesAndDictionaries) {
    // A negative width is normalized: x 10 with width -30 gives left -20 and width 30, while top
    // stays 20 and height 40.
    const auto dict = PersistentAppData::frameToDictionary(PersistentAppData::CGRect{10, 20, -30, 40});
    EXPECT_EQ(dict, (std::map<std::string, float>{{"left", -20}, {"top", 20}, {"width", 30}, {"height", 40}}));

    auto& data = PersistentAppData::sharedInstance();
    data.setObject("frame", dictionary({{"left", PropertyList(5.0)}}));
    data.setObject("odd", dictionary({{"Left", PropertyList(5)}, {"top ", PropertyList(1)}}));
    data.setObject("mixed", dictionary({{"left", PropertyList("5")}}));
    data.setString("text", "frame");
    // A dictionary holding only left gives x 5; the other fields take their defaults of y 0 and
    // width and height 100.
    auto frame = PersistentAppData::dictionaryToFrame("frame");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->x, 5);
    EXPECT_EQ(frame->y, 0);
    EXPECT_EQ(frame->width, 100);
    EXPECT_EQ(frame->height, 100);
    // Keys must match exactly, so 'Left' and 'top ' are ignored, yet a frame still comes back with
    // default values.
    auto odd = PersistentAppData::dictionaryToFrame("odd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->x, 0);
    // No frame comes back for a missing key, a value that is not a dictionary, or a dictionary
    // whose left is a string.
    EXPECT_FALSE(PersistentAppData::dictionaryToFrame("missing"));
    EXPECT_FALSE(PersistentAppData::dictionaryToFrame("text"));
    EXPECT_FALSE(PersistentAppData::dictionaryToFrame("mixed"));
    // Raw value 1 maps to the shared storage, and 3 maps to no storage.
    EXPECT_FALSE(storageFromRawValue(3));
    EXPECT_EQ(storageFromRawValue(1), Storage::shared);
}

TEST_F(DefaultsFixture, DumpoutPrintsTheThreeStores) {
    PersistentAppData data;
    data.setInteger("own", 1);
    data.setString("group", "g", Storage::shared);
    moqtest::CaptureStdout out;
    data.dumpout();
    // The standard section lists the suite's key as well as its own, since it searches the suite;
    // each entry is followed by a blank line.
    EXPECT_EQ(out.finish(), "PersistentAppData::dumpout() : UserDefaults.standard : \n"
                            "group = g \n\nown = 1 \n\n"
                            "PersistentAppData::dumpout() : UserDefaults.shared : \n"
                            "group = g \n\n"
                            "PersistentAppData::dumpout() : UserDefaults.combined : \n"
                            "group = g \n\nown = 1 \n\n");
}

// An XML file as earlier versions wrote it: keys sorted, negative integers in
// their signed form, dates to the second.
TEST_F(DefaultsFixture, FilesOfEarlierVersionsStillRead) {
    std::filesystem::create_directories(storeFile(UserDefaults::standardDomainName).parent_path());
    // A hand-written store in the older XML form: the real has more digits than a float holds, the
    // bytes are base64, and the date has no fractional part.
    std::ofstream(storeFile(UserDefaults::standardDomainName))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>bool</key>\n\t<true/>\n"
           "\t<key>float</key>\n\t<real>0.100000001490116</real>\n"
           "\t<key>int</key>\n\t<integer>-123456789012</integer>\n"
           "\t<key>object</key>\n\t<dict>\n"
           "\t\t<key>bytes</key>\n\t\t<data>\n\t\tAAH/\n\t\t</data>\n"
           "\t\t<key>when</key>\n\t\t<date>2024-01-05T15:04:05Z</date>\n"
           "\t</dict>\n"
           "\t<key>text</key>\n\t<string>Gr\xC3\xBC\xC3\x9F" "e</string>\n"
           "</dict>\n</plist>\n";
    PersistentAppData data;
    EXPECT_TRUE(data.getBool("bool"));
    // FLOAT_EQ tolerates the small difference left by the 15-digit real.
    EXPECT_FLOAT_EQ(data.getFloat("float"), 0.1f);
    EXPECT_EQ(data.getInteger("int"), -123456789012LL);
    EXPECT_EQ(data.getString("text"), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(data.getObject("object"),
              dictionary({{"bytes", PropertyList(PropertyListData{0, 1, 255})}, {"when", PropertyList(kWhen)}}));

    // Written back as XML with the values it held.
    data.setInteger("int", -1);
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(moqtest::readFile(storeFile(UserDefaults::standardDomainName)).rfind("<?xml", 0), 0u);
    EXPECT_EQ(data.getInteger("int"), -1);
    EXPECT_EQ(data.getString("text"), "Gr\xC3\xBC\xC3\x9F" "e");
}

TEST_F(DefaultsFixture, ValuesTheFileCannotHoldAreRefusedAndTheRestIsKept) {
    PersistentAppData data;
    data.setString("kept", "yes");
    moqtest::CaptureStdout out;
    data.setString("nul", std::string("a\0b", 3));
    // A date the writer cannot encode.
    data.setObject("when", PropertyList(PropertyListDate{1e12}));
    // Draining the main run loop lets the pending save run, so its error lines reach the captured
    // output.
    dispatch::RunLoop::main().drain();
    const std::string log = out.finish();
    EXPECT_NE(log.find("UserDefaults : ERROR: Could not store the values of '" + UserDefaults::standardDomainName +
                       "': a text holds a NUL character"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("a date lies outside the range that can be written"), std::string::npos) << log;
    // The refused values are not kept, while the earlier value and later writes survive a reload
    // from the file.
    EXPECT_FALSE(data.getString("nul"));
    EXPECT_FALSE(data.getObject("when"));
    data.setString("later", "stored");
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(data.getString("kept"), "yes");
    EXPECT_EQ(data.getString("later"), "stored");
}
