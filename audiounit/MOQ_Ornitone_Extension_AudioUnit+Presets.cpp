// Full state, factory and user presets, and the preset files of the plug-in window.
//
// Every document is first read with nobody listening and its component checked;
// only a document of this component is then read again with this unit as its
// listener. So a foreign or unreadable preset changes nothing, and the parameters
// of a read reach only the unit that made it.

#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"

#include "support/Extensions.h"
#include "audiounit/MOQPreset.h"
#include "audiounit/PresetFileName.h"
#include "platform/foundation/Folders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>

using foundation::PropertyListDictionary;
using foundation::URL;

namespace {
// The name every document written here gets through setDescription.
const std::string kPresetName = "MOQ Ornitone Preset";
const std::string kExtension = ".aupreset";

// Reads without telling any listener.
void readSilently(MOQPreset& document, const std::optional<PropertyListDictionary>& state) {
    // A null listener in an open scope drops every parameter the read reports, so the unit's
    // values stay untouched while the document is checked.
    MOQPreset::ListenerScope nobody(nullptr);
    document.makeFrom(state);
}

void loadSilently(MOQPreset& document, const URL& url) {
    MOQPreset::ListenerScope nobody(nullptr);
    document.load(url);
}

bool urlExistsAt(const URL& url) {
    std::error_code ec;
    return std::filesystem::exists(url.path(), ec);
}

// Lets extensions be compared without regard to case: ".AuPreset" becomes ".AUPRESET".
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}
} // namespace

// The throwaway document is read with this unit as the listener, so each parameter it holds goes
// to onFoundParameter; the document itself is then discarded.
void MOQ_Ornitone_Extension_AudioUnit::applyParameters(const PropertyListDictionary& state) {
    MOQPreset document;
    MOQPreset::ListenerScope listener(this);
    document.makeFrom(state);
}

void MOQ_Ornitone_Extension_AudioUnit::onFoundParameter(std::int64_t, const std::string&, AUParameterAddress address,
                                                        AUValue value) {
    // No parameter of the tree has a larger address.
    if (address > static_cast<AUParameterAddress>(std::numeric_limits<std::int32_t>::max())) return;
    // An address the tree does not know is skipped, so a state holding extra parameters sets only
    // those that exist.
    auto param = parameterTree()->parameterWithAddress(address);
    if (!param) return;
    // A file may hold any number; the parameter takes only what its range allows.
    value = std::clamp(value, param->minValue(), param->maxValue());
    // Only a change reaches the script, and once (through the tree's observer): a
    // state that repeats the values the unit holds would otherwise fill the script's
    // event slots and crowd out the changes a host makes right after it.
    if (param->value() != value) param->setValue(value); // NaN counts as a change
}

// ---- full state ----------------------------------------------------------------------------

std::optional<PropertyListDictionary> MOQ_Ornitone_Extension_AudioUnit::fullState() {
    // Built from the live parameter tree plus the current script path; a copy is kept in
    // _fullState under stateMutex.
    MOQPreset document;
    document.setDescription(componentDescription(), 1, kPresetName);
    document.makeFrom(std::static_pointer_cast<AUParameterGroup>(parameterTree()));
    document.patch()->link = getScriptPath();
    PropertyListDictionary state = document.getDictionary();
    std::lock_guard lock(stateMutex);
    _fullState = state;
    return state;
}

void MOQ_Ornitone_Extension_AudioUnit::setFullState(std::optional<PropertyListDictionary> state) {
    MOQPreset document;
    readSilently(document, state);
    // A null state is refused before the check, so the check never runs on a document read from
    // nothing.
    if (!state || !document.checkDescription(componentDescription())) {
        debugprint(kPrefix + "::fullState() : ERROR: The component description of the patch does not match.");
        return;
    }
    applyParameters(*state);
    updateScript(document.patch()->link);
    // _fullState takes the dictionary the document rebuilds from what it read, not the state as
    // given.
    PropertyListDictionary read = document.getDictionary();
    std::lock_guard lock(stateMutex);
    _fullState = std::move(read);
}

bool MOQ_Ornitone_Extension_AudioUnit::supportsUserPresets() {
    debugprint(kPrefix + "::supportsUserPresets: true");
    return true;
}

// ---- factory presets and the current preset ------------------------------------------------

std::vector<AUAudioUnitPreset> MOQ_Ornitone_Extension_AudioUnit::factoryPresets() {
    std::vector<AUAudioUnitPreset> found;
    std::error_code ec;
    auto documents = foundation::documentsDirectory();
    // A missing Documents folder becomes an error, so the listing is skipped and the same failure
    // path runs.
    if (!documents) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    const std::string folder = documents ? documents->appendingPathComponent("Presets/Factory").path() : "";
    std::vector<std::filesystem::path> files;
    std::filesystem::directory_iterator entries;
    if (!ec) entries = std::filesystem::directory_iterator(folder, ec);
    // increment(ec) keeps a read error from throwing. Any error ends the loop, and below it
    // discards even the files found so far.
    for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
        std::error_code entryError;
        const auto& path = entries->path();
        // An entry whose existence check fails is skipped without ending the listing: "a.AUPreset"
        // is listed, "a.aupreset.bak" is not.
        if (entries->exists(entryError) && upper(path.extension().string()) == ".AUPRESET") files.push_back(path);
    }
    if (ec) {
        debugprint(kPrefix + "::factoryPresets : ERROR: Creating factory preset list failed: " + ec.message());
        files.clear();
    }
    // Hosts store preset numbers, so the numbering follows the file names, not the
    // order in which the file system happens to list them; numbered among the preset
    // files only, so that every number lies below the count of listed presets.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    // Numbers are positions in the sorted list. With files "B.aupreset" and "a.aupreset", "B"
    // becomes 0 and "a" becomes 1, since bytes compare uppercase before lowercase.
    for (const auto& path : files) found.push_back({static_cast<NSInteger>(found.size()), path.stem().string()});
    std::lock_guard lock(stateMutex);
    // Kept so setCurrentPreset can check a factory number against the count.
    presets = found;
    return found;
}

std::optional<AUAudioUnitPreset> MOQ_Ornitone_Extension_AudioUnit::currentPreset() {
    std::lock_guard lock(stateMutex);
    return _currentPreset;
}

void MOQ_Ornitone_Extension_AudioUnit::setCurrentPreset(std::optional<AUAudioUnitPreset> preset) {
    // A null preset only clears the current one; no state changes.
    if (!preset) {
        std::lock_guard lock(stateMutex);
        _currentPreset.reset();
        return;
    }
    // A number of zero or more marks a factory preset and must lie below the count of the last
    // factoryPresets call; with 3 listed, number 3 is refused. A negative number marks a user
    // preset and is not range-checked.
    if (preset->number >= 0) {
        std::size_t count;
        {
            std::lock_guard lock(stateMutex);
            count = presets.size();
        }
        if (static_cast<std::uint64_t>(preset->number) >= count) {
            debugprint(kPrefix + "::factoryPresets : ERROR: The preset number " + std::to_string(preset->number) +
                       " is invalid.");
            return;
        }
    }
    if (!checkPresetFileName(preset->name, kPrefix + "::currentPreset()")) return;
    // The preset is found by name in Factory or User and applied at once. An empty result, from a
    // missing or foreign file, leaves the current preset and state unchanged.
    PropertyListDictionary state = findPreset(preset->number >= 0 ? "Factory" : "User", preset->name, true);
    if (state.empty()) return;
    std::lock_guard lock(stateMutex);
    _fullState = std::move(state);
    _currentPreset = std::move(preset);
}

std::optional<PropertyListDictionary> MOQ_Ornitone_Extension_AudioUnit::presetStateFor(const AUAudioUnitPreset& preset,
                                                                                      NSError* outError) {
    PropertyListDictionary state;
    // Only the User folder is searched, and with loading false the file is read without touching
    // the unit's parameters or script.
    if (checkPresetFileName(preset.name, kPrefix + "::presetState()")) state = findPreset("User", preset.name, false);
    if (state.empty()) {
        // outError may be null; when given, it receives the preset-not-found status.
        if (outError) *outError = NSError::osStatus(kAudioUnitErr_PresetNotFound);
        return std::nullopt;
    }
    return state;
}

std::optional<URL> MOQ_Ornitone_Extension_AudioUnit::presetFolder(const std::string& kind) {
    auto documents = foundation::documentsDirectory();
    if (!documents) return std::nullopt;
    // The folder is created on demand, so the first save into a kind makes it.
    URL folder = documents->appendingPathComponent("Presets/" + kind);
    if (!ensureDirectoryExists(folder)) return std::nullopt;
    return folder;
}

PropertyListDictionary MOQ_Ornitone_Extension_AudioUnit::findPreset(const std::string& subdir, const std::string& name,
                                                                    bool loading) {
    auto folder = presetFolder(subdir);
    if (!folder) {
        debugprint(kPrefix + "::factoryPresets : Could not create required preset folders.");
        return {};
    }
    URL file = folder->appendingPathComponent(name + kExtension);
    // A preset named "Soft" in User is read from "Presets/User/Soft.aupreset".
    if (!urlExistsAt(file)) {
        debugprint(kPrefix + "::currentPreset() : ERROR: The preset file '" + name + kExtension + "' does not exist.");
        return {};
    }
    MOQPreset document;
    loadSilently(document, file);
    if (!document.checkDescription(componentDescription())) {
        debugprint(kPrefix + "::currentPreset() : ERROR: The component description of the patch does not match.");
        return {};
    }
    PropertyListDictionary state = document.getDictionary();
    // With loading set, the dictionary is read a second time with the unit listening, and the
    // file's script path then goes to updateScript.
    if (loading) {
        applyParameters(state);
        updateScript(document.patch()->link);
    }
    return state;
}

// ---- preset files ----------------------------------------------------------------------------

void MOQ_Ornitone_Extension_AudioUnit::savePresetFile(const std::string& filename) {
    const char* operation = "savePresetFile()";
    if (!checkPresetFileName(filename, kPrefix + "::" + operation)) return;
    auto folder = presetFolder("User");
    if (!folder) {
        debugprint(kPrefix + "::" + operation + " : ERROR: Could not create folder.");
        return;
    }
    // The extension is added here for user presets; saveFactoryPreset passes its file name
    // unchanged, so its caller supplies any extension.
    writePresetFile(*folder, filename + kExtension);
}

void MOQ_Ornitone_Extension_AudioUnit::saveFactoryPreset(const std::string& filename) {
    const char* operation = "saveFactoryPreset()";
    if (!checkPresetFileName(filename, kPrefix + "::" + operation)) return;
    auto folder = presetFolder("Factory");
    if (!folder) {
        debugprint(kPrefix + "::" + operation + " : ERROR: Could not create folder.");
        return;
    }
    writePresetFile(*folder, filename);
}

void MOQ_Ornitone_Extension_AudioUnit::writePresetFile(const URL& folder, const std::string& fileName) {
    MOQPreset document;
    document.setDescription(componentDescription(), 1, kPresetName);
    // fullState rebuilds the state from the live tree and also updates _fullState; the silent read
    // fills the document without echoing the values back into the unit.
    readSilently(document, fullState());
    // Set again after the read, so the document always carries the current script path.
    document.patch()->link = getScriptPath();
    document.save(folder.appendingPathComponent(fileName));
}

bool MOQ_Ornitone_Extension_AudioUnit::loadPresetFile(const URL& url) {
    MOQPreset document;
    loadSilently(document, url);
    if (!document.checkDescription(componentDescription())) {
        safeprint("MOQQuillon_AudioUnit::loadPresetFile() : ERROR: The component description of the loaded preset "
                  "does not match.");
        return false;
    }
    // setFullState reads this dictionary again, checks it once more and applies it before
    // updateParameters runs.
    setFullState(document.getDictionary());
    updateParameters();
    return true;
}

// Unlike savePresetFile, the name must already carry its extension, since it is appended to the
// User folder as given. A missing file returns false without a log line.
bool MOQ_Ornitone_Extension_AudioUnit::loadPresetFile(const std::string& filename) {
    if (!checkPresetFileName(filename, kPrefix + "::loadPresetFile()")) return false;
    auto folder = presetFolder("User");
    if (!folder) {
        debugprint(kPrefix + "::loadPresetFile() : ERROR: Could not create folder.");
        return false;
    }
    URL file = folder->appendingPathComponent(filename);
    if (!urlExistsAt(file)) return false;
    return loadPresetFile(file);
}

bool MOQ_Ornitone_Extension_AudioUnit::ensureDirectoryExists(const URL& url) {
    std::error_code ec;
    if (std::filesystem::exists(url.path(), ec)) return true;
    // create_directories returns false when nothing was created, for example when another thread
    // made the folder meanwhile, so existence is checked again before reporting a failure.
    if (std::filesystem::create_directories(url.path(), ec) || urlExistsAt(url)) return true;
    debugprint("MOQQuillon_AudioUnit::ensureDirectoryExists() : ERROR: Creating required directory '" + url.path() +
               "' failed: " + ec.message());
    return false;
}
