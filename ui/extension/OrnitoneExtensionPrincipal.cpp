/*
 * Loads the view library on demand and hands it the principal's unit and controller. viewEntry
 * opens each library path once under a process-wide lock and looks up the entry symbol.
 * callViewEntry runs that entry under the principal's own mutex, so createAudioUnit and
 * viewController are serialised over controller_. A unit made after the controller exists is
 * linked to that same controller.
 */
#include "ui/extension/OrnitoneExtensionPrincipal.h"

#include "ui/extension/ExtensionViewEntry.h"
#include "platform/audio/LibraryFile.h"

#include <dlfcn.h>
#include <filesystem>
#include <map>

namespace {

// The view library's entry, opening the library once per path; it stays loaded, as
// the controllers it made may outlive every principal (and Qt is never unloaded).
ExtensionViewEntryPoint viewEntry(const std::string& path, std::string& cause) {
    // These statics are shared by every principal, so a second principal with the same path reuses
    // the handle instead of opening the library again.
    static std::mutex mutex;
    static std::map<std::string, void*> opened;
    std::lock_guard lock(mutex);
    void* handle = nullptr;
    if (const auto it = opened.find(path); it != opened.end()) {
        handle = it->second;
    } else {
        handle = openLibraryFile(path, EXTENSION_VIEW_ENTRY, cause);
        if (!handle) return nullptr;
        opened.emplace(path, handle);
    }
    // The symbol is looked up on every call, even for a cached handle. When it is missing, a null
    // entry is returned with the cause set.
    void* symbol = dlsym(handle, EXTENSION_VIEW_ENTRY);
    if (!symbol) cause = std::string("the library has no entry ") + EXTENSION_VIEW_ENTRY;
    return reinterpret_cast<ExtensionViewEntryPoint>(symbol);
}

} // namespace

OrnitoneExtensionPrincipal::OrnitoneExtensionPrincipal(std::string viewLibrary) : viewLibrary_(std::move(viewLibrary)) {}

std::shared_ptr<AUAudioUnit> OrnitoneExtensionPrincipal::createAudioUnit(const AudioComponentDescription& description,
                                                                        NSError* outError) {
    auto unit = MOQ_Ornitone_Extension_AudioUnit::create(description, 0, outError);
    if (!unit) return nullptr;
    // The lock is taken only once a unit exists, so a failed create leaves unit_ and controller_
    // as they were.
    std::lock_guard lock(mutex_);
    unit_ = unit;
    // Relinks only when a controller already exists; otherwise the first view request links the
    // unit later through unit_.
    if (controller_) callViewEntry(unit);
    return unit; // the caller keeps it: the principal only refers to it
}

std::shared_ptr<AUViewControllerBase> OrnitoneExtensionPrincipal::viewController() {
    std::lock_guard lock(mutex_);
    // Once the host has released the last unit, unit_.lock() is null. The entry then gets an empty
    // unit and makes a controller linked to no unit.
    if (!controller_ && !callViewEntry(unit_.lock())) return nullptr;
    return controller_;
}

bool OrnitoneExtensionPrincipal::callViewEntry(const std::shared_ptr<ViewedAudioUnit>& unit) {
    std::string cause;
    // An empty path, left when besideOwnLibrary fails, skips loading entirely.
    const ExtensionViewEntryPoint entry = viewLibrary_.empty() ? nullptr : viewEntry(viewLibrary_, cause);
    if (viewLibrary_.empty()) cause = "the plug-in's folder is unknown";
    if (entry) {
        // controller_ is passed in, so a later call with an existing controller keeps it. An empty
        // result after the call means the entry did nothing.
        entry(EXTENSION_VIEW_INTERFACE_VERSION, &unit, &controller_);
        if (!controller_)
            cause = "the entry refused the view interface version " + std::to_string(EXTENSION_VIEW_INTERFACE_VERSION);
    }
    if (controller_) return true;
    reportViewControllerFailure("MOQ Ornitone: the view could not be loaded from " +
                                (viewLibrary_.empty() ? std::string(EXTENSION_VIEW_LIBRARY) : viewLibrary_) + ": " + cause);
    return false;
}

std::string besideOwnLibrary(const std::string& name) {
    Dl_info info{};
    // dladdr on this function's own address names the file that holds it, so the path follows the
    // plug-in library to wherever the host found it.
    if (!dladdr(reinterpret_cast<const void*>(&besideOwnLibrary), &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    std::error_code ec;
    // canonical resolves links, so the sibling is sought beside the real file rather than beside a
    // link to it.
    const auto library = std::filesystem::canonical(info.dli_fname, ec);
    if (ec) return {};
    return (library.parent_path() / name).string();
}
