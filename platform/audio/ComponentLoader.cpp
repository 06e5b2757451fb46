/*
 * Turns a manifest into a factory. Each time the factory is called, it resolves the manifest's
 * library inside its component folder and opens it, once per resolved path. It then looks up the
 * entry symbol, calls the entry with the platform interface version to obtain a principal, and
 * asks that principal for a unit. Any failure stores an error in outError whose message names the
 * library and the cause, with code -3000 unless the principal's factory supplied its own code. A
 * successful unit is handed the principal to keep.
 */
#include "platform/audio/ComponentLoader.h"

#include "platform/audio/AUAudioUnit.h"
#include "platform/audio/AUAudioUnitFactory.h"
#include "platform/audio/LibraryFile.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <mutex>

namespace {

namespace fs = std::filesystem;

NSError loadError(const std::string& library, const std::string& cause) {
    return NSError{NSOSStatusErrorDomain, kAudioComponentErr_InvalidComponent, library + ": " + cause};
}

// The library's full path, or empty with the cause when it lies outside its
// component folder (a link may point anywhere) or does not exist.
std::string resolveLibrary(const std::string& componentFolder, const std::string& relative, std::string& cause) {
    std::error_code ec;
    // canonical resolves links and requires the path to exist. The folder is canonicalised as
    // well, so the containment test below compares two resolved paths.
    const fs::path folder = fs::canonical(componentFolder, ec);
    if (ec) {
        cause = "the component folder is gone (" + ec.message() + ")";
        return {};
    }
    const fs::path library = fs::canonical(folder / relative, ec);
    if (ec) {
        cause = "cannot open the library (" + ec.message() + ")";
        return {};
    }
    // If the library escapes the folder, the relative path starts with "..". For example, folder
    // /c/x and library /c/y/lib.so give "../y/lib.so". An empty result means no relative path
    // exists.
    const auto inside = library.lexically_relative(folder);
    if (inside.empty() || *inside.begin() == "..") {
        cause = "the library lies outside its component folder";
        return {};
    }
    return library.string();
}

// Opened libraries by full path; they are never closed, as units and principals
// made by them may outlive every registry call.
void* openLibrary(const std::string& path, const std::string& entry, std::string& cause) {
    // The lock is held across openLibraryFile, so two threads cannot open the same path at once.
    static std::mutex mutex;
    static std::map<std::string, void*> opened;
    std::lock_guard lock(mutex);
    // A cached handle is returned without probing again, so the entry name is checked here only on
    // the first open of a path. The dlsym below still checks it each time.
    if (const auto it = opened.find(path); it != opened.end()) return it->second;
    std::fprintf(stderr, "AudioComponentRegistry: loading %s\n", path.c_str());
    void* handle = openLibraryFile(path, entry, cause);
    // Failures are not cached, so a later instantiation tries the library again.
    if (!handle) return nullptr;
    opened.emplace(path, handle);
    return handle;
}

std::shared_ptr<AUAudioUnit> loadAndCreate(const ComponentManifest& manifest, const std::string& componentFolder,
                                           const AudioComponentDescription& description, NSError* outError) {
    // This is the path as the manifest gives it. Errors use it when resolution fails, because no
    // resolved path exists then.
    const std::string named = (fs::path(componentFolder) / manifest.library).string();
    const auto failed = [&](const std::string& library, const std::string& cause) -> std::shared_ptr<AUAudioUnit> {
        if (outError) *outError = loadError(library, cause);
        return nullptr;
    };
    std::string cause;
    const std::string path = resolveLibrary(componentFolder, manifest.library, cause);
    if (path.empty()) return failed(named, cause);
    void* handle = openLibrary(path, manifest.entry, cause);
    if (!handle) return failed(path, cause);

    dlerror();
    void* symbol = dlsym(handle, manifest.entry.c_str());
    if (!symbol) return failed(path, "the library has no entry " + manifest.entry);
    const auto entry = reinterpret_cast<AudioComponentEntryPoint>(symbol);
    std::shared_ptr<AUAudioUnitFactory> principal;
    // The entry answers through the out-pointer. Leaving principal null is how it refuses this
    // interface version.
    entry(AU_PLATFORM_INTERFACE_VERSION, &principal);
    if (!principal)
        return failed(path, "the entry " + manifest.entry + " refused the platform interface version " +
                                std::to_string(AU_PLATFORM_INTERFACE_VERSION));

    NSError factoryError;
    auto unit = principal->createAudioUnit(description, &factoryError);
    if (!unit) {
        if (outError) {
            *outError = factoryError.code != 0 ? factoryError : NSError::osStatus(kAudioComponentErr_InvalidComponent);
            outError->message = path + ": the factory failed: " + factoryError.localizedDescription();
        }
        return nullptr;
    }
    // The unit holds the principal, so the principal lives at least as long as the unit.
    unit->setPrincipal(std::move(principal));
    return unit;
}

} // namespace

AudioComponentFactory manifestComponentFactory(const ComponentManifest& manifest, const std::string& componentFolder) {
    // The lambda captures copies of the manifest and the folder, so the factory stays usable after
    // the caller's manifest is gone. The instantiation options are ignored.
    return [manifest, componentFolder](const AudioComponentDescription& description, AudioComponentInstantiationOptions,
                                       NSError* outError) {
        return loadAndCreate(manifest, componentFolder, description, outError);
    };
}
