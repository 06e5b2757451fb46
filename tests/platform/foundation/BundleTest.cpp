// The main bundle's resource lookup and the built-in sound bank it answers for
// "gs_instruments.dls" while the resources hold no such file.

#include "tests/common/TestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"

#include <gtest/gtest.h>

using foundation::Bundle;
using foundation::URL;

namespace {
class BundleTest : public ::testing::Test {
public:
    void SetUp() override { foundation::setResourcesDirectoryOverride(URL::fileURLWithPath(resources.str())); }
    void TearDown() override { foundation::setResourcesDirectoryOverride(std::nullopt); }

    moqtest::TempDir resources;
    moqtest::TempDir banks;
};
} // namespace

TEST_F(BundleTest, SoundBankSettingAndResourceLookup) {
    const auto own = banks.write("own.sf2", "RIFF....sfbk");
    struct Case {
        const char* what;
        std::optional<std::string> setting;
        std::string expected;
    };
    const Case cases[] = {
        {"unset: the default bank in the system's folder", std::nullopt, "/usr/share/sounds/sf2/TimGM6mb.sf2"},
        {"empty: the default", std::string(), "/usr/share/sounds/sf2/TimGM6mb.sf2"},
        {"a bare name: the system's folder", std::string("FluidR3_GM.sf2"), "/usr/share/sounds/sf2/FluidR3_GM.sf2"},
        {"a path", own.string(), own.string()},
    };
    for (const auto& c : cases) {
        moqtest::ScopedEnv env(foundation::SOUND_BANK_SETTING, c.setting);
        EXPECT_EQ(foundation::systemSoundBankURL().path(), c.expected) << c.what;
    }

    moqtest::ScopedEnv env(foundation::SOUND_BANK_SETTING, own.string());
    const auto bundle = Bundle::mainBundle();
    EXPECT_EQ(bundle.URLForResource("gs_instruments", "dls"), URL::fileURLWithPath(own.string()));
    EXPECT_FALSE(bundle.URLForResource("soundfont2", "sf2"));

    // A file in the resources wins over the setting.
    const auto shipped = resources.write("gs_instruments.dls", "bank");
    resources.write("soundfont2.sf2", "bank");
    EXPECT_EQ(bundle.URLForResource("gs_instruments", "dls"), URL::fileURLWithPath(shipped.string()));
    EXPECT_TRUE(bundle.URLForResource("soundfont2", "sf2"));
    EXPECT_FALSE(bundle.URLForResource("../soundfont2", "sf2"));
    EXPECT_FALSE(bundle.URLForResource("soundfont2", "sf2/.."));
    EXPECT_FALSE(bundle.URLForResource("", "sf2"));

    // A setting that names no file gives no bank.
    std::filesystem::remove(shipped);
    moqtest::ScopedEnv missing(foundation::SOUND_BANK_SETTING, (banks.path() / "missing.sf2").string());
    EXPECT_FALSE(Bundle::mainBundle().URLForResource("gs_instruments", "dls"));
}
