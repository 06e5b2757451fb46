// The preset browser's commands: load a chosen preset, save the present state.

#include "ui/AudioUnitViewController.h"

#include "audiounit/ViewedAudioUnit.h"
#include "platform/foundation/Folders.h"
#include "support/FileSystemQueries.h"
#include "ui/FileNameRules.h"

void AudioUnitViewController::onPresetFileSelect(std::int64_t, const std::string& path) {
    const auto unit = audioUnit();
    if (!unit) return;
    // A preset of another component is refused by the unit, which says why itself.
    if (unit->loadPresetFile(URL::fileURLWithPath(path))) showInfo("A preset was loaded.");
}

void AudioUnitViewController::onPresetFileSave() {
    if (!audioUnit()) return;
    alertFileName("preset", testForPresetName("New Preset"), "");
}

void AudioUnitViewController::savePreset(const std::string& name) {
    if (!acceptsFileName(name)) return;
    const auto documents = foundation::documentsDirectory();
    const auto unit = audioUnit();
    if (!documents || !unit) return;
    const std::string destination = documents->path() + "/" + filenames::USER_PRESET_FOLDER + "/" + name + ".aupreset";
    if (fsquery::fileExists(destination).exists) {
        alert("FILE EXISTS", "The file already exists, please use another file name.");
        return;
    }
    unit->savePresetFile(name);
}

// The browser has already closed; an import or export of presets leads nowhere else.
void AudioUnitViewController::onPresetFileImport() {}
void AudioUnitViewController::onPresetFileExport(const std::string&) {}
