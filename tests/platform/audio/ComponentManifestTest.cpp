// Component manifests and the folders they are read from: what a manifest must
// hold before its library may be opened, and where the registry looks.

#include "tests/common/TestSupport.h"

#include "platform/audio/ComponentFolders.h"
#include "platform/audio/ComponentManifest.h"
#include "platform/foundation/PropertyList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using foundation::PropertyList;
using foundation::PropertyListDictionary;
using ::testing::HasSubstr;

namespace {

// A dictionary readComponentManifest accepts. Each refusal case below changes one of its keys.
PropertyListDictionary goodManifest() {
    PropertyListDictionary d;
    d.set("type", "aumf");
    d.set("subtype", "mqOr");
    d.set("manufacturer", "QLMR");
    d.set("flags", 2);
    d.set("name", "QLMR: MOQ Ornitone Extension");
    d.set("version", 65536);
    d.set("library", "libMOQ_Ornitone_Extension.so");
    d.set("entry", "MOQ_Ornitone_ExtensionMain");
    return d;
}

// Serialises a property list to XML text, which is the form readComponentManifest is fed.
std::string xml(const PropertyList& value) { return *foundation::propertyListXMLData(value); }

// Reads a sample manifest from the fuzz corpus in the source tree named by MOQ_SOURCE_DIR.
std::string seed(const char* name) {
    return moqtest::readFile(std::filesystem::path(std::getenv("MOQ_SOURCE_DIR")) / "fuzz/corpus/manifest" / name);
}

} // namespace

TEST(ComponentManifest, ReadsEveryFieldFromXMLAndBinaryLists) {
    // An XML list and a binary list must give the same fields.
    for (const std::string& bytes : {xml(goodManifest()), seed("valid_binary.plist")}) {
        std::string why;
        const auto manifest = readComponentManifest(bytes, &why);
        ASSERT_TRUE(manifest) << why;
        // Each four-character text is packed with its first character in the top byte, so "aumf"
        // becomes 0x61756D66. The version 65536 is 0x00010000.
        EXPECT_EQ(manifest->description, (AudioComponentDescription{0x61756D66, 0x6D714F72, 0x514C4D52, 2, 0}));
        EXPECT_EQ(manifest->version, 0x00010000u);
        EXPECT_EQ(manifest->library, "libMOQ_Ornitone_Extension.so");
        EXPECT_EQ(manifest->entry, "MOQ_Ornitone_ExtensionMain");
        std::string manufacturer, name;
        // The name "QLMR: MOQ Ornitone Extension" is split at ": " into the manufacturer and the
        // name.
        splitComponentName(*manifest, manufacturer, name);
        EXPECT_EQ(manufacturer, "QLMR");
        EXPECT_EQ(name, "MOQ Ornitone Extension");
    }
}

TEST(ComponentManifest, RefusesWhatCannotBeLoadedSafely) {
    struct Case {
        const char* what;
        std::function<void(PropertyListDictionary&)> change;
        const char* reason;
    };
    // Taken together, the cases say the following. The four codes must be texts of exactly four
    // printable characters. Version and flags must be whole numbers inside the unsigned 32-bit
    // range, so both 2^32 and -1 fail. The library must be relative and must not climb out through
    // ".." parts. The entry must be a C name, and the name must not be empty.
    const Case cases[] = {
        {"missing entry", [](auto& d) { d.remove("entry"); }, "\"entry\" is missing"},
        {"missing library", [](auto& d) { d.remove("library"); }, "\"library\" is missing"},
        {"three-character code", [](auto& d) { d.set("subtype", "mqO"); }, "\"subtype\" must have four characters"},
        {"code as a number", [](auto& d) { d.set("type", 0x61756D66); }, "\"type\" is not a text"},
        {"unprintable code", [](auto& d) { d.set("manufacturer", "QL\x01R"); }, "not printable"},
        {"version beyond 32 bits", [](auto& d) { d.set("version", std::int64_t{1} << 32); }, "\"version\" lies outside"},
        {"negative flags", [](auto& d) { d.set("flags", -1); }, "\"flags\" lies outside"},
        {"version as text", [](auto& d) { d.set("version", "1.0"); }, "\"version\" is not a whole number"},
        {"absolute library", [](auto& d) { d.set("library", "/usr/lib/libevil.so"); }, "is absolute"},
        {"library above the folder", [](auto& d) { d.set("library", "lib/../../evil.so"); }, "leaves the component folder"},
        {"library is ..", [](auto& d) { d.set("library", ".."); }, "leaves the component folder"},
        {"entry with spaces", [](auto& d) { d.set("entry", "main; rm"); }, "is not a C name"},
        {"entry starting with a digit", [](auto& d) { d.set("entry", "1main"); }, "is not a C name"},
        {"empty name", [](auto& d) { d.set("name", ""); }, "\"name\" is empty"},
    };
    for (const auto& c : cases) {
        auto d = goodManifest();
        c.change(d);
        std::string why;
        EXPECT_FALSE(readComponentManifest(xml(d), &why)) << c.what;
        // The reason only has to contain the listed text, so each case pins the part of the
        // message that names its cause.
        EXPECT_THAT(why, HasSubstr(c.reason)) << c.what;
    }
    // A library path with ".." inside a name is not a way up.
    auto d = goodManifest();
    // "..hidden" is an ordinary folder name rather than a ".." part, so the manifest is accepted.
    d.set("library", "lib/..hidden/x.so");
    EXPECT_TRUE(readComponentManifest(xml(d)));

    std::string why;
    // A well-formed list whose top level is an array is still refused.
    EXPECT_FALSE(readComponentManifest(xml(PropertyList(foundation::PropertyListArray{})), &why));
    EXPECT_EQ(why, "the manifest is not a dictionary");
    EXPECT_FALSE(readComponentManifest("not a list at all", &why));
    EXPECT_THAT(why, HasSubstr("not a property list"));
    // One byte over COMPONENT_MANIFEST_MAX_BYTES is refused on size.
    EXPECT_FALSE(readComponentManifest(std::string(COMPONENT_MANIFEST_MAX_BYTES + 1, ' '), &why));
    EXPECT_THAT(why, HasSubstr("larger than"));
}

TEST(ComponentFolders, OverrideAloneElseTheProgramsTreeThenTheUsersDataFolder) {
    {
        // Every entry that is not read is named once, with its reason; the others keep their order.
        moqtest::TempDir dir;
        const std::string a = dir.str() + "/a/components", b = dir.str() + "/b/components";
        std::filesystem::create_directories(a);
        std::filesystem::create_directories(b);
        const std::string file = dir.write("file", "x").string();
        // The entries are separated by ':' and include an empty one, a relative one, and b reached
        // through "x/../components". A missing folder and a plain file follow. Since b/x does not
        // exist, that entry can only match b after lexical normalisation.
        moqtest::ScopedEnv path(COMPONENT_PATH_SETTING, a + "::relative/folder:" + dir.str() + "/b/x/../components:" +
                                                            dir.str() + "/missing:" + file);
        std::vector<std::string> unused;
        // The two usable folders keep their order. The four refusals are listed in entry order,
        // one reason each.
        EXPECT_EQ(audioComponentFolders(&unused), (std::vector<std::string>{a, b}));
        EXPECT_EQ(unused, (std::vector<std::string>{
                              "MOQ_COMPONENT_PATH entry '' is not used: it is empty",
                              "MOQ_COMPONENT_PATH entry 'relative/folder' is not used: it is a relative folder, and "
                              "only absolute ones are read",
                              "MOQ_COMPONENT_PATH entry '" + dir.str() + "/missing' is not used: no such folder",
                              "MOQ_COMPONENT_PATH entry '" + file + "' is not used: it is no folder"}));
    }
    // Without the override, the folders come from beside the program and from the user's data
    // folder.
    moqtest::ScopedEnv path(COMPONENT_PATH_SETTING, std::nullopt);
    const auto executable = std::filesystem::read_symlink("/proc/self/exe");
    // The program's own folder is lib/moqplatform/components, next to the folder holding the
    // executable, normalised.
    const std::string own = (executable.parent_path() / "../lib/moqplatform/components").lexically_normal().string();
    struct Case {
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::vector<std::string> expected;
    };
    // XDG_DATA_HOME is used only when it is absolute. When it is relative or unset,
    // HOME/.local/share is used, and with neither set only the program's folder remains.
    const Case cases[] = {
        {"/data", "/home/u", {own, "/data/moqplatform/components"}},
        {std::nullopt, "/home/u", {own, "/home/u/.local/share/moqplatform/components"}},
        {"relative", "/home/u", {own, "/home/u/.local/share/moqplatform/components"}},
        {std::nullopt, std::nullopt, {own}},
    };
    for (const auto& c : cases) {
        moqtest::ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        moqtest::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(audioComponentFolders(), c.expected) << c.dataHome.value_or("(unset)");
    }
}
