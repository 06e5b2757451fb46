// The registry with components from folders: search order against in-process
// entries, bad manifests skipped, a real plug-in library loaded and instantiated
// on the worker thread, every way loading can fail (damage that only a load in a
// process of its own shows among them), the view request, and the library's own
// resources folder.

#include "tests/common/CutLibrary.h"
#include "tests/common/TestSupport.h"

#include "platform/audio/AUAudioUnit.h"
#include "platform/audio/AVAudioUnitComponentManager.h"
#include "platform/audio/ComponentFolders.h"
#include "platform/audio/LibraryProbe.h"
#include "platform/engine/AVAudioUnit.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <dlfcn.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr OSType TYPE_FX = fourCharCode("aufx");
constexpr OSType MAKER = fourCharCode("MOQt");

class PlainUnit : public AUAudioUnit {};

OSType code(const std::string& text) {
    OSType value = 0;
    for (char c : text) value = (value << 8) | static_cast<unsigned char>(c);
    return value;
}

void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

struct Answer {
    std::shared_ptr<AUAudioUnit> unit;
    std::optional<NSError> error;
    std::thread::id thread;
    int calls = 0;
};

class ComponentRegistryTest : public ::testing::Test {
public:
    void SetUp() override { registry.restore({}); }
    void TearDown() override { registry.rescan(); }

    // A component folder "<name>.component" below `folder`, holding a copy of the
    // test plug-in library (a link would point outside the folder), a manifest
    // and a Resources folder.
    fs::path addComponent(const fs::path& folder, const std::string& name, const char* subtype,
                          const std::string& entry, const std::string& library = "libtestplugin.so") {
        const fs::path component = folder / (name + ".component");
        fs::create_directories(component / "Resources");
        fs::copy_file(MOQ_TEST_PLUGIN, component / "libtestplugin.so", fs::copy_options::overwrite_existing);
        foundation::PropertyListDictionary d;
        d.set("type", "aufx");
        d.set("subtype", subtype);
        d.set("manufacturer", "MOQt");
        d.set("flags", 0);
        d.set("name", "MOQ Test: " + name);
        d.set("version", 0x00020001);
        d.set("library", library);
        d.set("entry", entry);
        writeFile(component / "Info.plist", *foundation::propertyListXMLData(d));
        return component;
    }

    Answer instantiate(const char* subtype) {
        std::promise<Answer> done;
        auto answered = done.get_future();
        auto answer = std::make_shared<Answer>();
        AUAudioUnit::instantiateWithComponentDescription(
            {TYPE_FX, code(subtype), MAKER, 0, 0}, 0,
            [answer, &done](std::shared_ptr<AUAudioUnit> unit, const NSError* error) {
                answer->unit = std::move(unit);
                if (error) answer->error = *error;
                answer->thread = std::this_thread::get_id();
                if (++answer->calls == 1) done.set_value(*answer);
            });
        EXPECT_EQ(answered.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        return answered.get();
    }

    moqtest::TempDir first, second, cache;
    moqtest::ScopedEnv path{COMPONENT_PATH_SETTING, first.str() + ":" + second.str()};
    moqtest::ScopedEnv cacheEnv{"XDG_CACHE_HOME", cache.str()}; // the verdicts of trial loads
    ScopedAudioComponentRegistry saved;
    AudioComponentRegistry& registry = AudioComponentRegistry::shared();
};

} // namespace

TEST_F(ComponentRegistryTest, InProcessEntriesComeFirstThenFoldersInOrderThenNames) {
    addComponent(second.path(), "Alpha", "alph", "TestPluginMain");
    addComponent(first.path(), "Zulu", "zulu", "TestPluginMain");
    addComponent(first.path(), "Bravo", "brav", "TestPluginMain");
    fs::create_directories(first.path() / "not a component");
    registry.rescan();
    registry.registerComponent({{TYPE_FX, fourCharCode("thru"), MAKER, 0, 0}, "Thru", "MOQ", 1,
                                audioComponentFactory<PlainUnit>()});

    const auto found = AVAudioUnitComponentManager::sharedAudioUnitComponentManager().componentsMatchingDescription(
        {TYPE_FX, 0, MAKER, 0, 0});
    std::vector<std::string> names;
    for (const auto& c : found) names.push_back(c.manufacturerName() + ": " + c.name());
    EXPECT_EQ(names, (std::vector<std::string>{"MOQ: Thru", "MOQ Test: Bravo", "MOQ Test: Zulu", "MOQ Test: Alpha"}));
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[1].version(), 0x00020001u);
    EXPECT_EQ(found[1].audioComponentDescription(), (AudioComponentDescription{TYPE_FX, fourCharCode("brav"), MAKER, 0, 0}));
    // Matching of folder components follows the same rules: flags under the mask.
    EXPECT_EQ(registry.count({TYPE_FX, 0, MAKER, 1, 1}), 0u);
    EXPECT_EQ(registry.count({0, fourCharCode("zulu"), 0, 0, 0}), 1u);
}

TEST_F(ComponentRegistryTest, BadManifestsAreSkippedWithOneLineEach) {
    addComponent(first.path(), "Good", "good", "TestPluginMain");
    addComponent(first.path(), "Escape", "escp", "TestPluginMain", "../Good.component/libtestplugin.so");
    writeFile(first.path() / "Garbage.component/Info.plist", "<plist>");
    fs::create_directories(first.path() / "Empty.component");

    ::testing::internal::CaptureStderr();
    registry.rescan();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(registry.count({TYPE_FX, 0, MAKER, 0, 0}), 1u);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
    EXPECT_THAT(err, HasSubstr((first.path() / "Escape.component/Info.plist").string() + ": the library path"));
    EXPECT_THAT(err, HasSubstr((first.path() / "Garbage.component/Info.plist").string() + ": not a property list"));
    EXPECT_THAT(err, HasSubstr((first.path() / "Empty.component/Info.plist").string() + ": no such file"));
}

TEST_F(ComponentRegistryTest, LoadsTheLibraryOnAWorkerThreadAndAnswersOnce) {
    addComponent(first.path(), "Good", "good", "TestPluginMain");
    registry.rescan();
    ::testing::internal::CaptureStderr();
    const Answer answer = instantiate("good");
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answer.unit) << (answer.error ? answer.error->localizedDescription() : "");
    EXPECT_FALSE(answer.error);
    EXPECT_NE(answer.thread, std::this_thread::get_id());
    EXPECT_EQ(answer.unit->contextName(), "made by the test plug-in");
    EXPECT_EQ(answer.unit->audioUnitName(), "Good");
    EXPECT_EQ(answer.unit->componentVersion(), 0x00020001u);
    // The loaded path is logged.
    EXPECT_THAT(err, HasSubstr("loading " + fs::canonical(first.path() / "Good.component/libtestplugin.so").string()));

    // The node form answers with an effect node around a unit of its own.
    std::promise<std::shared_ptr<AVAudioUnit>> nodeDone;
    AVAudioUnit::instantiateWithComponentDescription({TYPE_FX, fourCharCode("good"), MAKER, 0, 0}, 0,
                                                     [&](std::shared_ptr<AVAudioUnit> node, const NSError*) {
                                                         nodeDone.set_value(std::move(node));
                                                     });
    const auto node = nodeDone.get_future().get();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->className(), "AVAudioUnitEffect");
    EXPECT_NE(node->auAudioUnit(), answer.unit);
    EXPECT_EQ(node->name(), "Good");
}

TEST_F(ComponentRegistryTest, EveryLoadFailureEndsInAnErrorNamingTheLibraryAndTheCause) {
    addComponent(first.path(), "Gone", "gone", "TestPluginMain", "libmissing.so");
    addComponent(first.path(), "NoEntry", "noen", "NoSuchEntry");
    addComponent(first.path(), "Future", "futr", "TestPluginNextVersionMain");
    addComponent(first.path(), "Failing", "fail", "TestPluginFailingMain");
    const fs::path linked = addComponent(first.path(), "Linked", "link", "TestPluginMain", "liblinked.so");
    fs::create_symlink(MOQ_TEST_PLUGIN, linked / "liblinked.so");
    addComponent(first.path(), "Broken", "brok", "TestPluginMain", "libbroken.so");
    writeFile(first.path() / "Broken.component/libbroken.so", "not an ELF file");
    // Cut short inside its loaded segments, as a full disk leaves a copy: mapped as it
    // is, the first touch of a missing page would end the process.
    const fs::path cut = addComponent(first.path(), "Short", "shrt", "TestPluginMain", "libshort.so") / "libshort.so";
    std::uintmax_t cutBytes = 0;
    ASSERT_NO_FATAL_FAILURE(moqtest::copyCutLibrary(MOQ_TEST_PLUGIN, cut, &cutBytes));
    // Whole, but with a loaded segment's sizes that the loader would fault on.
    const struct {
        const char* name;
        const char* subtype;
        moqtest::SegmentDamage damage;
    } damaged[] = {{"Memsz", "mems", moqtest::SegmentDamage::SmallerInMemoryThanInTheFile},
                   {"Ovflw", "ovfl", moqtest::SegmentDamage::EndPastAnyFile}};
    for (const auto& d : damaged) {
        const fs::path folder = addComponent(first.path(), d.name, d.subtype, "TestPluginMain", "libdamaged.so");
        ASSERT_NO_FATAL_FAILURE(moqtest::copyLibraryWithDamagedSegment(MOQ_TEST_PLUGIN, folder / "libdamaged.so", d.damage));
    }
    // Opening a pipe would wait for a writer.
    const fs::path pipe = addComponent(first.path(), "Pipe", "pipe", "TestPluginMain", "libpipe.so") / "libpipe.so";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    registry.rescan();

    const auto library = [&](const char* component, const char* file) {
        return (first.path() / component / file).string();
    };
    struct Case {
        const char* subtype;
        std::string library;
        std::string cause;
    };
    const Case cases[] = {
        {"gone", library("Gone.component", "libmissing.so"), "cannot open the library"},
        {"noen", library("NoEntry.component", "libtestplugin.so"), "the library has no entry NoSuchEntry"},
        {"futr", library("Future.component", "libtestplugin.so"),
         "the entry TestPluginNextVersionMain refused the platform interface version 2"},
        {"fail", library("Failing.component", "libtestplugin.so"),
         "the factory failed: the test unit refuses to be made"},
        {"link", library("Linked.component", "liblinked.so"), "the library lies outside its component folder"},
        {"brok", library("Broken.component", "libbroken.so"), "file too short"},
        {"shrt", library("Short.component", "libshort.so"),
         "the file is cut short: it holds " + std::to_string(cutBytes) + " bytes"},
        {"mems", library("Memsz.component", "libdamaged.so"), "its program headers are damaged"},
        {"ovfl", library("Ovflw.component", "libdamaged.so"), "its program headers are damaged"},
        {"pipe", library("Pipe.component", "libpipe.so"), "it is no regular file"},
    };
    std::vector<Answer> answers;
    ::testing::internal::CaptureStderr();
    for (const auto& c : cases) answers.push_back(instantiate(c.subtype));
    ::testing::internal::GetCapturedStderr();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_FALSE(answers[i].unit) << c.subtype;
        ASSERT_TRUE(answers[i].error) << c.subtype;
        EXPECT_THAT(answers[i].error->localizedDescription(), HasSubstr(c.library)) << c.subtype;
        EXPECT_THAT(answers[i].error->localizedDescription(), HasSubstr(c.cause)) << c.subtype;
        // Named once, though the system's loader starts its own text with the path.
        const std::string described = answers[i].error->localizedDescription();
        EXPECT_EQ(described.find(c.library), described.rfind(c.library)) << described;
    }
    // The factory's own code is kept.
    EXPECT_EQ(instantiate("fail").error->code, -10875);
    // Nothing matches: the invalid-component error.
    EXPECT_EQ(instantiate("none").error->code, kAudioComponentErr_InvalidComponent);
}

// Damage at the library's full length that its headers do not show: loaded in this
// process, each would end it in the system's loader (a fault, or the loader's own exit).
// Segments swapped are left out: whether they fault depends on where the process's
// other mappings fell, so a trial load can pass them and a test of them would not hold.
TEST_F(ComponentRegistryTest, ALibraryWhoseLoadFaultsIsRefusedAndTheProcessGoesOn) {
    moqtest::LoadedBytes loaded;
    ASSERT_NO_FATAL_FAILURE(moqtest::readLoadedBytes(MOQ_TEST_PLUGIN, loaded));
    const struct {
        const char* name;
        std::function<void(const fs::path&)> damage;
    } damaged[] = {
        {"zlst", [&](const fs::path& to) { moqtest::copyLibraryWithZeroTail(MOQ_TEST_PLUGIN, to, loaded.lastSegmentBegin); }},
        {"zmid", [&](const fs::path& to) {
             moqtest::copyLibraryWithZeroTail(MOQ_TEST_PLUGIN, to, loaded.begin + (loaded.end - loaded.begin) / 2);
         }},
        {"dyn0", [](const fs::path& to) {
             moqtest::copyLibraryWithDamagedSegment(MOQ_TEST_PLUGIN, to, moqtest::SegmentDamage::DynamicSectionOnSecondSegment);
         }},
        {"over", [](const fs::path& to) {
             moqtest::copyLibraryWithDamagedSegment(MOQ_TEST_PLUGIN, to, moqtest::SegmentDamage::SecondOverFirst);
         }},
    };
    for (const auto& d : damaged) {
        const fs::path folder = addComponent(first.path(), d.name, d.name, "TestPluginMain", "libdamaged.so");
        ASSERT_NO_FATAL_FAILURE(d.damage(folder / "libdamaged.so")) << d.name;
    }
    addComponent(first.path(), "Good", "good", "TestPluginMain");
    registry.rescan();
    std::vector<Answer> answers;
    ::testing::internal::CaptureStderr();
    for (const auto& d : damaged) answers.push_back(instantiate(d.name));
    const Answer good = instantiate("good");
    ::testing::internal::GetCapturedStderr();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const char* name = damaged[i].name;
        EXPECT_FALSE(answers[i].unit) << name;
        ASSERT_TRUE(answers[i].error) << name;
        EXPECT_THAT(answers[i].error->localizedDescription(),
                    HasSubstr((first.path() / (std::string(name) + ".component") / "libdamaged.so").string() +
                              ": the library is damaged: loading it in a process of its own ended with "))
            << name;
    }
    EXPECT_TRUE(good.unit) << (good.error ? good.error->localizedDescription() : "");
}

// A library is tried apart once per version of its file; a failure is never kept.
TEST_F(ComponentRegistryTest, ALibraryIsTriedApartOncePerVersionOfItsFile) {
    const fs::path library = first.path() / "libtried.so";
    fs::copy_file(MOQ_TEST_PLUGIN, library);
    const auto probe = [&](const fs::path& path) {
        struct stat file {};
        EXPECT_EQ(::stat(path.c_str(), &file), 0) << path;
        return probeLibraryApart(path.string(), file, "TestPluginMain");
    };
    LibraryProbeVerdict verdict = probe(library);
    EXPECT_EQ(verdict.cause, "");
    EXPECT_TRUE(verdict.probed) << "a library not seen before is tried";
    EXPECT_EQ(libraryProbeCacheFile(), (cache.path() / "moqplatform/loadable-libraries").string());
    verdict = probe(library);
    EXPECT_EQ(verdict.cause, "");
    EXPECT_FALSE(verdict.probed) << "the same version is not tried again";

    // The same bytes written anew are a new version of the file.
    writeFile(library, moqtest::readFile(MOQ_TEST_PLUGIN));
    verdict = probe(library);
    EXPECT_EQ(verdict.cause, "");
    EXPECT_TRUE(verdict.probed) << "a changed file is tried again";
    // Another file of the same bytes is another library.
    const fs::path other = first.path() / "libother.so";
    fs::copy_file(library, other);
    EXPECT_TRUE(probe(other).probed);

    // A damaged library is tried at every load: only success is kept.
    const fs::path damaged = first.path() / "libzeros.so";
    moqtest::LoadedBytes loaded;
    ASSERT_NO_FATAL_FAILURE(moqtest::readLoadedBytes(MOQ_TEST_PLUGIN, loaded));
    ASSERT_NO_FATAL_FAILURE(moqtest::copyLibraryWithZeroTail(MOQ_TEST_PLUGIN, damaged, loaded.lastSegmentBegin));
    for (int load = 0; load < 2; ++load) {
        verdict = probe(damaged);
        EXPECT_THAT(verdict.cause, HasSubstr("the library is damaged: loading it in a process of its own ended with "));
        EXPECT_TRUE(verdict.probed);
    }
    // What the loader refuses comes with its own text.
    const fs::path text = first.path() / "libtext.so";
    writeFile(text, "not an ELF file");
    verdict = probe(text);
    EXPECT_THAT(verdict.cause, HasSubstr("libtext.so"));
    EXPECT_THAT(verdict.cause, Not(HasSubstr("damaged")));
}

// A library that starts a process of its own as it loads, which keeps the trial
// load's output open, loads: the trial ends when its process does.
TEST_F(ComponentRegistryTest, ALibraryThatStartsAProcessAsItLoadsPassesItsTrial) {
    const fs::path library = first.path() / "libhelper.so";
    fs::copy_file(MOQ_TEST_PLUGIN, library);
    const fs::path until = first.path() / "helper-may-end";
    LibraryProbeVerdict verdict;
    {
        moqtest::ScopedEnv helper{"MOQ_TEST_PLUGIN_HELPER_UNTIL", until.string()};
        struct stat file {};
        EXPECT_EQ(::stat(library.c_str(), &file), 0);
        verdict = probeLibraryApart(library.string(), file, "TestPluginMain");
    }
    writeFile(until, "");
    EXPECT_EQ(verdict.cause, "");
    EXPECT_TRUE(verdict.probed);
}

// A host that ignores SIGCHLD, as it may have been started, still learns how the
// trial load ended, and keeps ignoring SIGCHLD.
TEST_F(ComponentRegistryTest, AHostThatIgnoresEndedChildrenStillHasItsLibrariesTried) {
    const fs::path library = first.path() / "libignored.so";
    fs::copy_file(MOQ_TEST_PLUGIN, library);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &before), 0);
    struct stat file {};
    EXPECT_EQ(::stat(library.c_str(), &file), 0);
    const LibraryProbeVerdict verdict = probeLibraryApart(library.string(), file, "TestPluginMain");
    struct sigaction after {};
    ::sigaction(SIGCHLD, &before, &after);
    EXPECT_EQ(verdict.cause, "");
    EXPECT_TRUE(verdict.probed);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
}

// A unit whose constructor throws ends the request with an error, not the worker
// thread (and the process) with it: a lack of memory or threads as its errno.
TEST_F(ComponentRegistryTest, AUnitThatThrowsWhileItIsMadeEndsTheRequestWithAnError) {
    struct Case {
        const char* subtype;
        std::function<void()> fail;
        std::string domain;
        std::int64_t code;
        std::string text;
    };
    const Case cases[] = {
        {"memo", [] { throw std::bad_alloc(); }, NSPOSIXErrorDomain, ENOMEM, "out of memory"},
        {"thrd", [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
         NSPOSIXErrorDomain, EAGAIN, "Resource temporarily unavailable"},
        {"logi", [] { throw std::logic_error("no such mode"); }, NSOSStatusErrorDomain, kAudioComponentErr_InvalidComponent,
         "no such mode"},
        {"othr", [] { throw 7; }, NSOSStatusErrorDomain, kAudioComponentErr_InvalidComponent, "unknown type"},
    };
    for (const Case& c : cases)
        registry.registerComponent({{TYPE_FX, code(c.subtype), MAKER, 0, 0}, c.subtype, "MOQ", 1,
                                    [fail = c.fail](const AudioComponentDescription&, AudioComponentInstantiationOptions,
                                                    NSError*) -> std::shared_ptr<AUAudioUnit> {
                                        fail();
                                        return nullptr;
                                    }});
    for (const Case& c : cases) {
        const Answer answer = instantiate(c.subtype);
        EXPECT_FALSE(answer.unit) << c.subtype;
        ASSERT_TRUE(answer.error) << c.subtype;
        EXPECT_EQ(answer.error->domain, c.domain) << c.subtype;
        EXPECT_EQ(answer.error->code, c.code) << c.subtype;
        EXPECT_THAT(answer.error->localizedDescription(), HasSubstr(c.text)) << c.subtype;
    }
    // The worker goes on taking requests.
    registry.registerComponent({{TYPE_FX, fourCharCode("thru"), MAKER, 0, 0}, "Thru", "MOQ", 1,
                                audioComponentFactory<PlainUnit>()});
    EXPECT_TRUE(instantiate("thru").unit);
}

TEST_F(ComponentRegistryTest, ViewRequestAnswersOnceWithThePrincipalsViewOrNull) {
    addComponent(first.path(), "Good", "good", "TestPluginMain");
    registry.rescan();
    ::testing::internal::CaptureStderr();
    const Answer answer = instantiate("good");
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answer.unit);

    const auto request = [](AUAudioUnit& unit) {
        std::promise<std::pair<std::shared_ptr<AUViewControllerBase>, std::thread::id>> done;
        unit.requestViewController([&](std::shared_ptr<AUViewControllerBase> view) {
            done.set_value({std::move(view), std::this_thread::get_id()});
        });
        return done.get_future().get();
    };
    const auto [view, thread] = request(*answer.unit);
    ASSERT_TRUE(view);
    EXPECT_NE(thread, std::this_thread::get_id());
    // The principal made it once and keeps it.
    EXPECT_EQ(request(*answer.unit).first, view);

    PlainUnit inProcess;
    EXPECT_FALSE(request(inProcess).first);

    // A plug-in whose view throws: no view, a line saying why, and the worker goes on.
    addComponent(first.path(), "Throwing", "thrw", "TestPluginThrowingViewMain");
    registry.rescan();
    ::testing::internal::CaptureStderr();
    const Answer throwing = instantiate("thrw");
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(throwing.unit);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(request(*throwing.unit).first);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("AUAudioUnit: the view controller could not be made: the test view refuses to be made"));
    EXPECT_EQ(request(*answer.unit).first, view);
}

TEST_F(ComponentRegistryTest, TheLoadedLibraryHasItsOwnResourcesFolder) {
    const fs::path component = addComponent(first.path(), "Good", "good", "TestPluginMain");
    registry.rescan();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(instantiate("good").unit);
    ::testing::internal::GetCapturedStderr();

    void* handle = dlopen(fs::canonical(component / "libtestplugin.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_TRUE(handle) << "the registry keeps the library loaded";
    const auto folderOf = reinterpret_cast<const char* (*)()>(dlsym(handle, "TestPluginResourceFolder"));
    ASSERT_TRUE(folderOf);
    const std::string pluginFolder = folderOf();
    dlclose(handle); // our own reference only
    EXPECT_EQ(pluginFolder, fs::canonical(component / "Resources").string());
    // The test program keeps its own.
    EXPECT_EQ(foundation::ownBundle().resourceURL(), foundation::Bundle::main().resourceURL());
    EXPECT_NE(foundation::ownBundle().resourceURL()->path(), pluginFolder);
}
