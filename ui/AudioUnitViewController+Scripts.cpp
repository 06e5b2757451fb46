// Script browser commands and the helpers every file command shares: free names,
// the message dialog and the file-name dialog.

#include "ui/AudioUnitViewController.h"

#include "audiounit/ViewedAudioUnit.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"
#include "support/Extensions.h"
#include "support/FileSystemQueries.h"
#include "support/FileTexts.h"
#include "ui/FileNameRules.h"
#include "ui/browsers/ScriptBrowserRow.h"

#include <filesystem>

namespace {
// Runs the script and preset file commands. onCreateScript and onPresetFileSave open a name dialog
// through alertFileName. When the user confirms, presentNameDialog passes the name to savePreset
// or createFile. createFile copies a bundled template into the user script folder, then either
// compiles the new script and opens the editor or opens the new module as a document. Every dialog
// goes through presentInFront so it shows over any open screen. The paths are built on
// documentsPath, which is empty when there is no documents folder, so they then start with "/".
std::string documentsPath() {
    const auto documents = foundation::documentsDirectory();
    return documents ? documents->path() : std::string();
}
} // namespace

// Clears the log and any kept build text before compiling, so onTimer trims the new build's lines
// on their own. The follow mode decides whether the log scrolls to the first error or to the
// newest line.
void AudioUnitViewController::resetLogAndCompile(const std::string& path) {
    logView->setText("LOG : \n");
    buildLog_.reset();
    // A Compile from the editor: the log beside it shows the build's first error.
    logFollow_ = editorShown_ ? LogFollow::awaitingFirstError : LogFollow::newest;
    if (const auto unit = audioUnit()) unit->compileScript(path);
}

// Passing the path through a file URL normalises it before it reaches the compiler. Clearing
// currentEditorURL stops a later openDocument segue from reopening an older module.
void AudioUnitViewController::onLoadScript(const std::string& path) {
    currentEditorURL.reset();
    resetLogAndCompile(URL::fileURLWithPath(path).path());
}

void AudioUnitViewController::onOpenModule(const std::string& path) {
    currentEditorURL = URL::fileURLWithPath(path);
    performSegue("openDocument", self());
}

void AudioUnitViewController::onExportScript(const std::string& path) {
    reasonForImport = "export";
    openFilePicker(std::vector<URL>{URL::fileURLWithPath(path)});
}

// The extension is upper-cased, so "notes.txt" and "NOTES.TXT" both give "TXT" and open the
// editor. Any other extension is ignored without a message.
void AudioUnitViewController::onOpenDocument(const URL& url) {
    const std::string extension = upperCasedName(url.pathExtension());
    if (extension == "TXT" || extension == "ASM") {
        currentEditorURL = url;
        performSegue("openDocument", self());
    } else if (extension == "PDF") {
        currentDocumentURL = url;
        performSegue("showDocument", self());
    } else if (extension == "AUPRESET") {
        if (const auto unit = audioUnit()) unit->loadPresetFile(url);
    }
}

// The path's ending only picks the dialog; createFile checks the extension again once the name is
// known.
void AudioUnitViewController::onCreateScript(const std::string& path) {
    const std::string upper = upperCasedName(path);
    // Bare endings: a name ending in the letters "as" counts, with or without a dot.
    if (filenames::endsWith(upper, "AS"))
        alertFileName("script", testForScriptName("New Script"), path);
    else if (filenames::endsWith(upper, "ASM"))
        alertFileName("module", testForScriptName("New Module"), path);
}

// Suggests a name in the user script folder for the dialog; the callback only logs when the name
// is taken.
std::string AudioUnitViewController::testForScriptName(const std::string& name) {
    return filenames::freeName(documentsPath() + "/" + filenames::USER_SCRIPT_FOLDER + "/", name, ".as", [&] {
        debugprint("AudioUnitViewController::testForPresetName() : WARNING: The destination for script '" + name +
                   "' file already exists.");
    });
}

std::string AudioUnitViewController::testForPresetName(const std::string& name) {
    return filenames::freeName(documentsPath() + "/" + filenames::USER_PRESET_FOLDER + "/", name, ".aupreset", [&] {
        debugprint("AudioUnitViewController::testForPresetName() : WARNING: The destination for preset '" + name +
                   "' file already exists.");
    });
}

// The completion runs when the presentation finishes, not when OK is pressed; OK only logs.
void AudioUnitViewController::alert(const std::string& caption, const std::string& message,
                                    std::function<void()> completion) {
    safeprint("Alert: " + caption + " : " + message);
    auto dialog = UIAlertController::alertControllerWithTitle(caption, message, UIAlertControllerStyleAlert);
    dialog->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyleDefault,
                                                     [](UIAlertAction&) { safeprint("Alert was accepted."); }));
    presentInFront(dialog, std::move(completion));
}

// The purpose string picks what the confirmed name does; any purpose other than preset, module or
// script does nothing.
void AudioUnitViewController::alertFileName(const std::string& purpose, const std::string& defaultName,
                                            const std::string& path) {
    presentNameDialog("FILE NAME", "Please enter the new file name: ", defaultName,
                      [purpose, path](AudioUnitViewController& c, const std::string& name) {
                          if (purpose == "preset")
                              c.savePreset(name);
                          else if (purpose == "module" || purpose == "script")
                              c.createFile(path, name);
                      });
}

void AudioUnitViewController::presentNameDialog(
    const std::string& title, const std::string& message, const std::string& defaultName,
    std::function<void(AudioUnitViewController&, const std::string&)> onName) {
    auto dialog = UIAlertController::alertControllerWithTitle(title, message, UIAlertControllerStyleAlert);
    dialog->addTextFieldWithConfigurationHandler([defaultName](UITextField& field) {
        field.setPlaceholderText("file name");
        field.setText(defaultName);
    });
    // Both captures are weak: the dialog owns the action and the action owns this closure, so
    // strong captures would keep the dialog and the controller alive. If either is gone by the
    // time OK is pressed, nothing happens.
    std::weak_ptr<UIViewController> weak = weak_from_this();
    std::weak_ptr<UIAlertController> weakDialog = dialog;
    dialog->addAction(UIAlertAction::actionWithTitle(
        "OK", UIAlertActionStyleDefault, [weak, weakDialog, defaultName, onName](UIAlertAction&) {
            auto c = std::static_pointer_cast<AudioUnitViewController>(weak.lock());
            const auto d = weakDialog.lock();
            if (!c || !d) return;
            const auto fields = d->textFields();
            // An empty field falls back to the suggested name, so confirming an empty field still
            // gives a usable name.
            std::string name = fields.empty() ? std::string() : fields.front()->text();
            onName(*c, name.empty() ? defaultName : name);
        }));
    dialog->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel,
                                                     [](UIAlertAction&) { safeprint("Save action was canceled."); }));
    presentInFront(dialog);
}

// A rejected name shows an alert and the caller stops; no file is touched.
bool AudioUnitViewController::acceptsFileName(const std::string& name) {
    if (filenames::isSafeFileName(name)) return true;
    alert("FILE NAME", "The name must not contain '/' and must not be '.' or '..'.");
    return false;
}

// An extension of AS makes a script from default.as; ASM makes a module from default.module; any
// other extension returns silently.
void AudioUnitViewController::createFile(const std::string& path, const std::string& name) {
    const std::string extension = upperCasedName(URL::fileURLWithPath(path).pathExtension());
    const bool script = extension == "AS";
    if (!script && extension != "ASM") return;
    if (!acceptsFileName(name)) return;
    const auto resources = foundation::ownBundle().resourceURL();
    const std::string templatePath =
        (resources ? resources->path() : std::string()) + (script ? "/default.as" : "/default.module");
    const std::string destination =
        documentsPath() + "/" + filenames::USER_SCRIPT_FOLDER + "/" + name + (script ? ".as" : ".asm");
    // This early test turns the common name clash into an alert; copy_file below still refuses to
    // overwrite a file that appears in the meantime.
    if (fsquery::fileExists(destination).exists) {
        alert("FILE EXISTS", "The file already exists, please use another file name.");
        return;
    }
    if (!script) {
        filetexts::printLine(templatePath);
        filetexts::printLine(destination);
    }
    std::error_code ec;
    // Never replaces: a file that appeared meanwhile makes the copy fail.
    std::filesystem::copy_file(templatePath, destination, std::filesystem::copy_options::none, ec);
    // A failed module copy stops here with the error text. A failed script copy only logs, and the
    // existence check below then decides.
    if (ec) {
        const std::string line = "AudioUnitViewController::createFile() : ERROR : The file '" + destination +
                                 "' could not be crated.";
        if (!script) {
            safeprint(line + " " + ec.message());
            return;
        }
        safeprint(line);
    }
    // The file's presence, not the copy's result, decides whether anything opens; if it is
    // missing, the user sees no dialog.
    if (!fsquery::fileExists(destination).exists) {
        debugprint("AudioUnitViewController::v() : ERROR: The file could not be created.");
        return;
    }
    showInfo("The file was created.");
    // A script is compiled before its editor opens, so the log already shows that build.
    if (script) {
        resetLogAndCompile(destination);
        performSegue("showScript", self());
    } else {
        currentEditorURL = URL::fileURLWithPath(destination);
        performSegue("openDocument", self());
    }
}
