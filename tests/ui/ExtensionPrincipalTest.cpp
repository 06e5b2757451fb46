// The plug-in's principal, linked here as the plug-in library links it: it makes
// units, and opens the real view library from the build only when a view is
// asked for; a view library that is missing, foreign, cut short or damaged gives no
// view and a line that says why.

#include "tests/common/CutLibrary.h"
#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/UIViewController.h"
#include "ui/extension/ExtensionViewEntry.h"
#include "ui/extension/OrnitoneExtensionPrincipal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

const std::string DID_SET = "AU Diagnostics: AUAudioUnit::didSet()";

AudioComponentDescription ornitone() { return {fourCharCode("aumf"), fourCharCode("mqOr"), fourCharCode("QLMR"), 0, 0}; }

std::size_t count(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    std::size_t n = 0;
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
}

// On a thread of its own, as a host's loading worker calls the principal.
template <typename F> auto onWorker(F&& f) {
    decltype(f()) result;
    std::thread([&] { result = f(); }).join();
    return result;
}

void settle() {
    moqtest::processPendingEvents();
    dispatch::RunLoop::main().drain();
    moqtest::processPendingEvents();
}

class ExtensionPrincipal : public ::testing::Test {
protected:
    moqtest::TempDir home;
    moqtest::ScopedEnv homeEnv{"HOME", home.str()};
    moqtest::ScopedEnv xdgEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
    const fs::path component = fs::canonical(MOQ_EXTENSION_COMPONENT);
    void SetUp() override { fs::create_directories(home.path() / "Documents"); }
    void TearDown() override { settle(); }
};

TEST_F(ExtensionPrincipal, OpensTheViewLibraryOnlyOnTheFirstViewRequestAndLinksItsUnits) {
    const std::string viewLibrary = (component / EXTENSION_VIEW_LIBRARY).string();
    OrnitoneExtensionPrincipal principal(viewLibrary);
    moqtest::CaptureStdout out;
    const auto unit = onWorker([&] { return principal.createAudioUnit(ornitone()); });
    ASSERT_TRUE(unit);
    settle();
    EXPECT_FALSE(moqtest::mapsFileNamed(EXTENSION_VIEW_LIBRARY)) << "a unit alone opens no view code";

    const auto view = onWorker([&] { return principal.viewController(); });
    ASSERT_TRUE(view);
    std::string mapped;
    ASSERT_TRUE(moqtest::mapsFileNamed(EXTENSION_VIEW_LIBRARY, &mapped));
    EXPECT_EQ(fs::canonical(mapped), fs::canonical(viewLibrary));
    EXPECT_EQ(onWorker([&] { return principal.viewController(); }), view) << "one controller per principal";
    const auto controller = std::dynamic_pointer_cast<AUViewController>(view);
    ASSERT_TRUE(controller);
    controller->view()->show();
    settle();

    // A unit the principal fails to make leaves the controller alone; the next one it makes is linked.
    NSError error;
    EXPECT_EQ(principal.createAudioUnit(AudioComponentDescription{}, &error), nullptr);
    EXPECT_NE(error.code, 0);
    settle();
    const auto before = count(out.sofar(), DID_SET);
    const auto second = onWorker([&] { return principal.createAudioUnit(ornitone()); });
    ASSERT_TRUE(second);
    settle();
    const std::string log = out.finish();
    EXPECT_EQ(before, 1u) << log;
    EXPECT_EQ(count(log, DID_SET), 2u) << log;
    EXPECT_EQ(count(log, "AudioUnitViewController::connectParameters() : Connected parameters to the plugins "
                        "interface."),
              2u)
        << log;
    controller->view()->hide();
}

TEST_F(ExtensionPrincipal, AMissingForeignCutOrDamagedViewLibraryGivesNoViewAndSaysWhy) {
    struct Case {
        std::string library;
        std::string cause;
    };
    const fs::path pipe = home.path() / "pipe" / EXTENSION_VIEW_LIBRARY;
    fs::create_directories(pipe.parent_path());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path cut = home.path() / "cut" / EXTENSION_VIEW_LIBRARY;
    std::uintmax_t cutBytes = 0;
    ASSERT_NO_FATAL_FAILURE(moqtest::copyCutLibrary(component / EXTENSION_VIEW_LIBRARY, cut, &cutBytes));
    // Whole, with zeros from its last loaded segment on: loading it here would fault.
    const fs::path zeroed = home.path() / "zeroed" / EXTENSION_VIEW_LIBRARY;
    moqtest::LoadedBytes loaded;
    ASSERT_NO_FATAL_FAILURE(moqtest::readLoadedBytes(component / EXTENSION_VIEW_LIBRARY, loaded));
    ASSERT_NO_FATAL_FAILURE(
        moqtest::copyLibraryWithZeroTail(component / EXTENSION_VIEW_LIBRARY, zeroed, loaded.lastSegmentBegin));
    std::string platformLibrary;
    ASSERT_TRUE(moqtest::mapsFileNamed("libmoqplatform.so", &platformLibrary));
    const Case cases[] = {
        {(home.path() / EXTENSION_VIEW_LIBRARY).string(), "cannot open the library (No such file or directory)"},
        {pipe.string(), "it is no regular file"}, // opening it would wait for a writer
        {home.write("garbage/" + std::string(EXTENSION_VIEW_LIBRARY), std::string(100, 'x')).string(),
         "invalid ELF header"},
        // Cut short inside its loaded segments: mapped, it would end the program.
        {cut.string(), "the file is cut short: it holds " + std::to_string(cutBytes) + " bytes"},
        {zeroed.string(), "the library is damaged: loading it in a process of its own ended with "},
        // A library without the view's entry: the platform's, which this program maps already.
        {platformLibrary, "has no entry MOQ_Ornitone_ExtensionViewMain"},
        {"", "the plug-in's folder is unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        auto principal = std::make_shared<OrnitoneExtensionPrincipal>(c.library);
        const auto unit = principal->createAudioUnit(ornitone());
        ASSERT_TRUE(unit);
        unit->setPrincipal(principal); // as the loader does
        for (int request = 0; request < 2; ++request) { // each request tries again
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(principal->viewController(), nullptr);
            const std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_THAT(said, HasSubstr("MOQ Ornitone: the view could not be loaded from "));
            EXPECT_THAT(said, HasSubstr(c.cause));
            if (!c.library.empty()) {
                EXPECT_EQ(said.find(c.library), said.rfind(c.library)) << "named once";
            }
        }
        // A host's view request hands on the same line as the answer's reason.
        ::testing::internal::CaptureStderr();
        std::promise<std::pair<bool, std::string>> answer;
        unit->requestViewController(AUViewControllerFailureCompletion(
            [&answer](std::shared_ptr<AUViewControllerBase> view, const std::string& failure) {
                answer.set_value({view != nullptr, failure});
            }));
        const auto [viewed, failure] = answer.get_future().get();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(viewed);
        EXPECT_EQ(failure + "\n", said);
        EXPECT_THAT(failure, HasSubstr(c.cause));
    }
}

} // namespace
