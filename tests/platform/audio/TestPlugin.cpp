// A small plug-in library for the registry tests: a principal that makes a plain
// effect unit and, when asked, one view controller, plus entries whose view
// throws, that refuse the host's version or whose principal fails, a way to
// ask which resources folder the library sees as its own, and, when asked, a
// process started as it loads.
// Built with hidden symbols: only what is marked below is exported.

#include "platform/audio/AUAudioUnit.h"
#include "platform/audio/AUAudioUnitFactory.h"
#include "platform/foundation/Bundle.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#define TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class TestPluginUnit : public AUAudioUnit {};
class TestPluginView : public AUViewControllerBase {};

class TestPluginPrincipal : public AUAudioUnitFactory {
public:
    TestPluginPrincipal(bool fails, bool viewThrows) : fails_(fails), viewThrows_(viewThrows) {}
    std::shared_ptr<AUAudioUnit> createAudioUnit(const AudioComponentDescription& description,
                                                 NSError* outError) override {
        if (fails_) {
            if (outError) *outError = NSError{NSOSStatusErrorDomain, -10875, "the test unit refuses to be made"};
            return nullptr;
        }
        auto unit = std::make_shared<TestPluginUnit>();
        if (!unit->initWithComponentDescription(description, 0, outError)) return nullptr;
        unit->setContextName("made by the test plug-in");
        return unit;
    }

    std::shared_ptr<AUViewControllerBase> viewController() override {
        if (viewThrows_) throw std::runtime_error("the test view refuses to be made");
        if (!view_) view_ = std::make_shared<TestPluginView>();
        return view_;
    }

private:
    bool fails_;
    bool viewThrows_;
    std::shared_ptr<AUViewControllerBase> view_;
};

void makePrincipal(std::uint32_t version, std::uint32_t accepted, bool fails,
                   std::shared_ptr<AUAudioUnitFactory>* principal, bool viewThrows = false) {
    if (version != accepted || !principal) return;
    *principal = std::make_shared<TestPluginPrincipal>(fails, viewThrows);
}

std::string resourceFolder;

// With MOQ_TEST_PLUGIN_HELPER_UNTIL set, loading starts a process that keeps the
// loading process's descriptors (its standard output too) until that file exists
// or its folder is gone, as a library that starts a helper as it loads does; two
// minutes at most.
__attribute__((constructor)) void startHelperWhenAsked() {
    const char* until = std::getenv("MOQ_TEST_PLUGIN_HELPER_UNTIL");
    if (!until || ::fork() != 0) return;
    std::string folder = until;
    folder.erase(folder.find_last_of('/') + 1);
    for (int wait = 0; wait < 1200 && ::access(until, F_OK) != 0 && ::access(folder.c_str(), F_OK) == 0; ++wait)
        ::usleep(100 * 1000);
    ::_exit(0);
}

} // namespace

TEST_PLUGIN_EXPORT void TestPluginMain(std::uint32_t version, std::shared_ptr<AUAudioUnitFactory>* principal) {
    makePrincipal(version, AU_PLATFORM_INTERFACE_VERSION, false, principal);
}

TEST_PLUGIN_EXPORT void TestPluginNextVersionMain(std::uint32_t version,
                                                  std::shared_ptr<AUAudioUnitFactory>* principal) {
    makePrincipal(version, AU_PLATFORM_INTERFACE_VERSION + 1, false, principal);
}

TEST_PLUGIN_EXPORT void TestPluginThrowingViewMain(std::uint32_t version,
                                                  std::shared_ptr<AUAudioUnitFactory>* principal) {
    makePrincipal(version, AU_PLATFORM_INTERFACE_VERSION, false, principal, true);
}

TEST_PLUGIN_EXPORT void TestPluginFailingMain(std::uint32_t version, std::shared_ptr<AUAudioUnitFactory>* principal) {
    makePrincipal(version, AU_PLATFORM_INTERFACE_VERSION, true, principal);
}

// The resources folder of the bundle this library's code belongs to ("" for none).
TEST_PLUGIN_EXPORT const char* TestPluginResourceFolder() {
    const auto url = foundation::ownBundle().resourceURL();
    resourceFolder = url ? url->path() : std::string();
    return resourceFolder.c_str();
}
