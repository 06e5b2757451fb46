// Which folder a bundle is, the resource lookup and the built-in sound bank it
// answers for "gs_instruments.dls" while the resources hold no such file.

#include "tests/common/TestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"

#include <dlfcn.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

using foundation::Bundle;
using foundation::URL;

namespace {
// Each test gets two new temporary folders, and the resources setting points at the first one for
// as long as the fixture lives.
class BundleTest : public ::testing::Test {
public:
    moqtest::TempDir resources;
    moqtest::TempDir banks;
    // Members are built in declaration order, so this initialiser reads resources only after that
    // folder exists. Moving this line above resources would read a member that is not yet built.
    moqtest::ScopedEnv resourcesEnv{foundation::RESOURCES_DIR_SETTING, resources.str()};
};
} // namespace

// The sound bank setting chooses a file: unset or empty gives the system default, a bare name is
// looked up in the system's sound folder, and a path is taken as it stands. A lookup for
// gs_instruments.dls falls back to that bank only while the resources folder has no such file.
TEST_F(BundleTest, SoundBankSettingAndResourceLookup) {
    // The bank must exist on disk, because the last step shows that a setting naming no file gives
    // no bank.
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
        // A nullopt value leaves the variable unset, which the first case tells apart from the
        // empty string in the second case.
        moqtest::ScopedEnv env(foundation::SOUND_BANK_SETTING, c.setting);
        EXPECT_EQ(foundation::systemSoundBankURL().path(), c.expected) << c.what;
    }

    // From here the setting names own.sf2. While the resources folder is still empty, the lookup
    // for gs_instruments.dls answers with that file.
    moqtest::ScopedEnv env(foundation::SOUND_BANK_SETTING, own.string());
    const auto bundle = Bundle::main();
    EXPECT_EQ(bundle.URLForResource("gs_instruments", "dls"), URL::fileURLWithPath(own.string()));
    // Only gs_instruments.dls gets the bank fallback, so another missing resource gives nothing.
    EXPECT_FALSE(bundle.URLForResource("soundfont2", "sf2"));

    // A file in the resources wins over the setting.
    const auto shipped = resources.write("gs_instruments.dls", "bank");
    resources.write("soundfont2.sf2", "bank");
    EXPECT_EQ(bundle.URLForResource("gs_instruments", "dls"), URL::fileURLWithPath(shipped.string()));
    EXPECT_TRUE(bundle.URLForResource("soundfont2", "sf2"));
    // A name or an extension that climbs out of the folder is refused, and so is an empty name,
    // even though soundfont2.sf2 now exists.
    EXPECT_FALSE(bundle.URLForResource("../soundfont2", "sf2"));
    EXPECT_FALSE(bundle.URLForResource("soundfont2", "sf2/.."));
    EXPECT_FALSE(bundle.URLForResource("", "sf2"));

    // A setting that names no file gives no bank.
    std::filesystem::remove(shipped);
    // With the shipped file removed, the lookup falls back to the setting again, and the setting
    // now names a file that does not exist.
    moqtest::ScopedEnv missing(foundation::SOUND_BANK_SETTING, (banks.path() / "missing.sf2").string());
    EXPECT_FALSE(Bundle::main().URLForResource("gs_instruments", "dls"));
}

// While the resources setting is set, the main bundle, any address in the program and a null
// address all resolve to it. Without the setting, the program finds no folder. An address in the
// shared library looks for Resources beside that library's own file instead.
TEST(BundleFolders, ProgramAndLibraryBundlesComeFromTheirOwnBinaries) {
    const auto executable = std::filesystem::read_symlink("/proc/self/exe");
    {
        moqtest::ScopedEnv env(foundation::RESOURCES_DIR_SETTING, "/from/env");
        EXPECT_EQ(Bundle::main().resourceURL(), URL::fileURLWithPath("/from/env"));
        // Code in the program asks for the program's bundle.
        EXPECT_EQ(foundation::ownBundle().resourceURL(), URL::fileURLWithPath("/from/env"));
        // The static gives forAddress an address that lies inside the program's own image.
        static const int inProgram = 0;
        EXPECT_EQ(Bundle::forAddress(&inProgram).resourceURL(), URL::fileURLWithPath("/from/env"));
        EXPECT_EQ(Bundle::forAddress(nullptr).resourceURL(), URL::fileURLWithPath("/from/env"));
    }
    // With the setting gone, only folders found beside the binaries can answer.
    moqtest::ScopedEnv none(foundation::RESOURCES_DIR_SETTING, std::nullopt);
    // The test program has neither "Resources" beside it nor a share folder.
    EXPECT_FALSE(Bundle::main().resourceURL());

    // An address in the shared platform library is that library's, not the program's.
    Dl_info info{};
    // dladdr names the file that holds systemSoundBankURL. The rest of the test needs that file to
    // be a shared library apart from the executable, which the next two lines assert.
    ASSERT_TRUE(dladdr(reinterpret_cast<const void*>(&foundation::systemSoundBankURL), &info));
    const auto library = std::filesystem::canonical(info.dli_fname);
    ASSERT_NE(library, std::filesystem::canonical(executable));
    const std::filesystem::path resources = library.parent_path() / "Resources";
    EXPECT_FALSE(Bundle::forAddress(reinterpret_cast<const void*>(&foundation::systemSoundBankURL)).resourceURL());
    // The folder is removed again before the result is checked, so nothing is left beside the
    // library even if the expectation fails.
    std::filesystem::create_directory(resources);
    const auto found = Bundle::forAddress(reinterpret_cast<const void*>(&foundation::systemSoundBankURL)).resourceURL();
    std::filesystem::remove(resources);
    EXPECT_EQ(found, URL::fileURLWithPath(resources.string()));
}

// forProgram first looks for Resources beside the program and then for share/<program
// name>/Resources under the parent of the program's folder. The folder name's case matters, and a
// share folder belonging to another program is ignored.
TEST(BundleFolders, ProgramFindsItsResourcesInABuildTreeAndWhenInstalled) {
    // Each case lays out a tree under its own folder; the program is "<tree>/bin/MOQ_Ornitone".
    struct Case {
        const char* what;
        std::vector<std::string> files;
        const char* expected; // folder of "manual.pdf" under the tree; null: no bundle
    };
    const Case cases[] = {
        {"installed", {"share/MOQ_Ornitone/Resources/manual.pdf"}, "share/MOQ_Ornitone/Resources"},
        {"build tree", {"bin/Resources/manual.pdf"}, "bin/Resources"},
        {"both: the one beside wins", {"bin/Resources/manual.pdf", "share/MOQ_Ornitone/Resources/manual.pdf"},
         "bin/Resources"},
        {"another program's share folder", {"share/moq-host/Resources/manual.pdf"}, nullptr},
        {"a lower-case folder is not the program's", {"bin/resources/manual.pdf"}, nullptr},
        {"nothing", {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh tree, so files written for one case never reach the next.
        moqtest::TempDir tree;
        tree.write("bin/MOQ_Ornitone", "");
        for (const auto& f : c.files) tree.write(f, "%PDF-1.4\n");
        const auto bundle = Bundle::forProgram(tree.path() / "bin" / "MOQ_Ornitone");
        if (!c.expected) {
            EXPECT_FALSE(bundle.resourceURL());
            EXPECT_FALSE(bundle.URLForResource("manual", "pdf"));
            continue;
        }
        const auto folder = (tree.path() / c.expected).string();
        EXPECT_EQ(bundle.resourceURL(), URL::fileURLWithPath(folder));
        EXPECT_EQ(bundle.URLForResource("manual", "pdf"), URL::fileURLWithPath(folder + "/manual.pdf"));
    }
}
