// The unit's script operations: the default script, a preset's script link, handing
// a path to the kernel and reading the kernel's print queue.

#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"

#include "audiounit/DefaultScriptLocator.h"
#include "core/MOQ_Ornitone_ExtensionDSPKernelAdapter.h"

#include <filesystem>

void MOQ_Ornitone_Extension_AudioUnit::compileScript(const std::string& path) {
    kernelAdapter->loadScript(path.c_str()); // the adapter keeps its own copy
}

std::optional<std::string> MOQ_Ornitone_Extension_AudioUnit::getScript() { return kernelAdapter->getScript(); }

std::string MOQ_Ornitone_Extension_AudioUnit::getScriptPath() { return getScript().value_or(""); }

std::optional<foundation::URL> MOQ_Ornitone_Extension_AudioUnit::getScriptURL() {
    auto path = getScript();
    if (!path) return std::nullopt;
    return foundation::URL::fileURLWithPath(*path);
}

std::optional<std::string> MOQ_Ornitone_Extension_AudioUnit::popPrintedString() {
    return kernelAdapter->popPrintedString();
}

void MOQ_Ornitone_Extension_AudioUnit::loadDefaultScriptFromDocments() {
    if (auto path = DefaultScriptLocator::fromDocuments()) compileScript(*path);
}

void MOQ_Ornitone_Extension_AudioUnit::loadDefaultScriptFromResources() {
    if (auto path = DefaultScriptLocator::fromResources()) compileScript(*path);
}

// A link that is empty or names nothing falls back on the default script.
void MOQ_Ornitone_Extension_AudioUnit::updateScript(const std::string& link) {
    if (link.empty()) {
        loadDefaultScriptFromDocments();
        return;
    }
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(link, ec);
    if (ec) path = link;
    const std::string resolved = foundation::URL::fileURLWithPath(path.string()).path();
    if (std::filesystem::exists(resolved, ec))
        compileScript(resolved);
    else
        loadDefaultScriptFromDocments();
}
