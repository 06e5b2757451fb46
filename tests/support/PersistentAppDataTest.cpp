#include "PersistentAppData.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
// Stores under a temporary home; every test starts with nothing loaded.
class DefaultsFixture : public ::testing::Test {
protected:
    moqtest::TempDir home;
    moqtest::ScopedEnv homeEnv{"HOME", home.str()};
    moqtest::ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
    void SetUp() override { UserDefaults::resetStandardUserDefaults(); }
    void TearDown() override { UserDefaults::resetStandardUserDefaults(); }
    std::filesystem::path storeFile(const std::string& name) const {
        return home.path() / ".config" / "MOQ Ornitone" / (name + ".plist");
    }
};

const Date kWhen = Date(std::chrono::seconds(1704467045));
} // namespace

TEST_F(DefaultsFixture, EveryTypeSurvivesANewInstanceInBothStores) {
    const DefaultsValue object(DefaultsValue::Dictionary{
        {"list", DefaultsValue::Array{DefaultsValue("a"), DefaultsValue(std::int64_t{-7}), DefaultsValue(2.5)}},
        {"when", DefaultsValue(kWhen)},
        {"bytes", DefaultsValue(DefaultsValue::Data{0, 1, 255})},
        {"flag", DefaultsValue(true)}});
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
        EXPECT_EQ(data.getFloat("float", storage), 0.1f);
        EXPECT_TRUE(data.getBool("bool", storage));
        EXPECT_EQ(data.getUrl("url", storage), URL::fileURLWithPath("/tmp/a b.as"));
        EXPECT_EQ(data.getObject("object", storage), object);
    }
    EXPECT_TRUE(std::filesystem::exists(storeFile("group.com.qelmarin.audio")));
    EXPECT_TRUE(std::filesystem::exists(storeFile(UserDefaults::standardDomainName)));
}

TEST_F(DefaultsFixture, MissingKeysGiveNeutralValuesAndTheDefaultStoreIsStandard) {
    PersistentAppData data;
    EXPECT_EQ(data.getInteger("none"), 0);
    EXPECT_EQ(data.getFloat("none"), 0.0f);
    EXPECT_FALSE(data.getBool("none"));
    EXPECT_FALSE(data.getString("none"));
    EXPECT_FALSE(data.getUrl("none"));
    EXPECT_FALSE(data.getObject("none"));
    data.setInteger("n", 5);
    EXPECT_EQ(data.getInteger("n", Storage::defaults), 5);
    EXPECT_EQ(data.getInteger("n", Storage::shared), 0);
}

TEST_F(DefaultsFixture, CombinedIsTheStandardStoreSearchingTheSuite) {
    PersistentAppData data;
    data.setString("both", "mine", Storage::combined);
    EXPECT_EQ(data.getString("both", Storage::defaults), "mine");
    data.setString("suiteOnly", "theirs", Storage::shared);
    data.setString("both", "theirs", Storage::shared);
    EXPECT_EQ(data.getString("suiteOnly", Storage::defaults), "theirs");
    EXPECT_EQ(data.getString("suiteOnly", Storage::combined), "theirs");
    EXPECT_EQ(data.getString("both", Storage::combined), "mine");
    EXPECT_FALSE(UserDefaults(UserDefaults::standardDomainName).objectForKey("suiteOnly")); // no search list
}

TEST_F(DefaultsFixture, AbsentValuesRemoveKeysAndTypedReadsConvert) {
    PersistentAppData data;
    data.setObject("o", DefaultsValue(1));
    data.setObject("o", std::nullopt);
    data.setURL("u", URL::fileURLWithPath("/x"));
    data.setURL("u", std::nullopt);
    EXPECT_FALSE(data.getObject("o"));
    EXPECT_FALSE(data.getUrl("u"));

    data.setString("s", "42");
    data.setInteger("i", 42);
    data.setObject("list", DefaultsValue(DefaultsValue::Array{}));
    EXPECT_EQ(data.getInteger("s"), 42);
    EXPECT_EQ(data.getString("i"), "42");
    EXPECT_TRUE(data.getBool("i"));
    EXPECT_FALSE(data.getString("list"));
    EXPECT_EQ(data.getInteger("list"), 0);
}

TEST_F(DefaultsFixture, FramesAndDictionaries) {
    const auto dict = PersistentAppData::frameToDictionary(CGRect{10, 20, -30, 40});
    EXPECT_EQ(dict, (std::map<std::string, float>{{"left", -20}, {"top", 20}, {"width", 30}, {"height", 40}}));

    auto& data = PersistentAppData::sharedInstance();
    data.setObject("frame", DefaultsValue(DefaultsValue::Dictionary{{"left", DefaultsValue(5.0)}}));
    data.setObject("odd", DefaultsValue(DefaultsValue::Dictionary{{"Left", DefaultsValue(5)}, {"top ", DefaultsValue(1)}}));
    data.setObject("mixed", DefaultsValue(DefaultsValue::Dictionary{{"left", DefaultsValue("5")}}));
    data.setString("text", "frame");
    auto frame = PersistentAppData::dictionaryToFrame("frame");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->x, 5);
    EXPECT_EQ(frame->y, 0);
    EXPECT_EQ(frame->width, 100);
    EXPECT_EQ(frame->height, 100);
    auto odd = PersistentAppData::dictionaryToFrame("odd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->x, 0);
    EXPECT_FALSE(PersistentAppData::dictionaryToFrame("missing"));
    EXPECT_FALSE(PersistentAppData::dictionaryToFrame("text"));
    EXPECT_FALSE(PersistentAppData::dictionaryToFrame("mixed"));
    EXPECT_FALSE(storageFromRawValue(3));
    EXPECT_EQ(storageFromRawValue(1), Storage::shared);
}

TEST_F(DefaultsFixture, DumpoutPrintsTheThreeStores) {
    PersistentAppData data;
    data.setInteger("own", 1);
    data.setString("group", "g", Storage::shared);
    moqtest::CaptureStdout out;
    data.dumpout();
    EXPECT_EQ(out.finish(), "PersistentAppData::dumpout() : UserDefaults.standard : \n"
                            "group = g \n\nown = 1 \n\n"
                            "PersistentAppData::dumpout() : UserDefaults.shared : \n"
                            "group = g \n\n"
                            "PersistentAppData::dumpout() : UserDefaults.combined : \n"
                            "group = g \n\nown = 1 \n\n");
}
