// The document pickers: import a script or module into the user script folder,
// export a copy of any file. And three dialogs kept for callers to come.

#include "ui/AudioUnitViewController.h"

#include "audiounit/ViewedAudioUnit.h"
#include "platform/foundation/Folders.h"
#include "support/Extensions.h"
#include "support/FileSystemQueries.h"
#include "support/FileTexts.h"
#include "ui/FileNameRules.h"
#include "ui/browsers/ScriptBrowserRow.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {
std::string listText(const std::vector<URL>& urls) {
    std::string text = "[";
    for (std::size_t i = 0; i < urls.size(); ++i) text += (i ? ", " : "") + urls[i].absoluteString();
    return text + "]";
}

// Where the pickers open: the plug-in's folder in Documents, where the user's
// scripts are; while that is no folder, Documents, else HOME. A dialog told to open
// in a file or a missing path shows an empty "Look in".
std::optional<URL> pickerFolder() {
    const auto isFolder = [](const URL& url) {
        std::error_code ec;
        return std::filesystem::is_directory(url.path(), ec);
    };
    std::vector<URL> tried;
    if (const auto documents = foundation::documentsDirectory()) {
        tried.push_back(documents->appendingPathComponent(filenames::PLUGIN_FOLDER));
        tried.push_back(*documents);
    }
    if (const char* home = std::getenv("HOME"); home && *home) tried.push_back(URL::fileURLWithPath(home));
    for (const URL& url : tried)
        if (isFolder(url)) return url;
    return std::nullopt;
}

// Moves a file to a name that must still be free: a hard link claims the name or
// fails when it is taken; across file systems the bytes are copied, again only to
// a free name. The source goes once the destination holds the file.
std::error_code moveWithoutReplacing(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (::link(from.c_str(), to.c_str()) != 0) {
        const int err = errno;
        if (err != EXDEV && err != EPERM && err != ENOTSUP) return {err, std::generic_category()};
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, ec);
        if (ec) return ec;
    }
    std::filesystem::remove(from, ec);
    return {}; // a source left behind does not undo the import
}
} // namespace

void AudioUnitViewController::openFilePicker() {
    auto picker = UIDocumentPickerViewController::forOpeningContentTypes({UTTypeData}, true);
    picker->delegate = self();
    picker->allowsMultipleSelection = false;
    picker->directoryURL = pickerFolder();
    present(picker, true, [] {});
}

void AudioUnitViewController::openFilePicker(const std::vector<URL>& urls) {
    auto picker = UIDocumentPickerViewController::forExportingURLs(urls, true);
    picker->delegate = self();
    picker->shouldShowFileExtensions = true;
    picker->directoryURL = pickerFolder();
    present(picker, true, [] {});
}

void AudioUnitViewController::documentPicker(UIDocumentPickerViewController&, const std::vector<URL>& urls) {
    safeprint("documentPicker: " + listText(urls));
    showHeldInfo();
    if (urls.empty() || reasonForImport != "import") return;
    if (!audioUnit()) return;
    const URL& source = urls.front();
    filetexts::printLine(source.path());
    if (!fsquery::fileExists(source.path()).exists) {
        debugprint("AudioUnitViewController::documentPicker() : ERROR: The source file does not exist.");
        return;
    }
    importScript(source);
}

void AudioUnitViewController::documentPicker(UIDocumentPickerViewController& picker, const URL& url) {
    safeprint("documentPicker: " + url.absoluteString());
    if (!fsquery::fileExists(url.path()).exists) {
        debugprint("AudioUnitViewController::testForPresetName() : ERROR: The source file does not exist.");
        return;
    }
    documentPicker(picker, std::vector<URL>{url});
}

void AudioUnitViewController::documentPickerWasCancelled(UIDocumentPickerViewController&) {
    safeprint("The document picker was canceled.");
    showHeldInfo();
}

void AudioUnitViewController::importScript(const URL& sourceURL) {
    if (!fsquery::fileExists(sourceURL.path()).exists) {
        debugprint("AudioUnitViewController::importScript() : ERROR: The source file does not exist.");
        return;
    }
    const std::string extension = sourceURL.pathExtension();
    const std::string upper = upperCasedName(extension);
    if (upper != "AS" && upper != "ASM") {
        showInfo("The file extension (" + extension + ") is not supported for import.");
        return;
    }
    const auto documents = foundation::documentsDirectory();
    // The picked file's own base name: a clash is refused below, never renamed.
    const std::string destination = (documents ? documents->path() : std::string()) + "/" +
                                    filenames::USER_SCRIPT_FOLDER + "/" +
                                    sourceURL.deletingPathExtension().lastPathComponent() + "." + extension;
    filetexts::printLine(destination);
    if (fsquery::fileExists(destination).exists) {
        alert("FILE EXISTS", "A file with such name already exists. Please delete it first manually.");
        return;
    }
    filetexts::printLine(sourceURL.absoluteString());
    filetexts::printLine(URL::fileURLWithPath(destination).absoluteString());
    if (const std::error_code ec = moveWithoutReplacing(sourceURL.path(), destination)) {
        debugprint("AudioUnitViewController::importScript() : ERROR: The file could not be imported : '" +
                   ec.message() + "'");
        filetexts::printLine(ec.message());
        return;
    }
    if (!fsquery::fileExists(destination).exists) {
        debugprint("AudioUnitViewController::v() : ERROR: The file could not be copied.");
        return;
    }
    showInfo("The file was copied to the user script folder.");
    if (upper == "AS" && audioUnit()) resetLogAndCompile(destination);
}

void AudioUnitViewController::alertFileName2(const std::string& purpose, const std::string& defaultName) {
    presentNameDialog("File name", "The file already exists. Please type in another file name: ", defaultName,
                      [purpose](AudioUnitViewController& c, const std::string& name) {
                          // Asks again while the name is taken directly in the Documents folder.
                          const auto documents = foundation::documentsDirectory();
                          if (!documents || !filenames::isSafeFileName(name)) return;
                          if (fsquery::fileExists(documents->path() + "/" + name).exists) c.alertFileName2(purpose, name);
                      });
}

void AudioUnitViewController::alertQuestion(const std::string& caption, const std::string& question,
                                            std::function<void()> completion) {
    safeprint("Alert: " + caption + " : " + question);
    auto dialog = UIAlertController::alertControllerWithTitle(caption, question, UIAlertControllerStyleAlert);
    dialog->addAction(UIAlertAction::actionWithTitle("Yes", UIAlertActionStyleDefault,
                                                     [](UIAlertAction&) { safeprint("Answer was YES."); }));
    dialog->addAction(UIAlertAction::actionWithTitle("No", UIAlertActionStyleCancel,
                                                     [](UIAlertAction&) { safeprint("Answer was NO."); }));
    presentInFront(dialog, std::move(completion));
}

void AudioUnitViewController::shareFile(const URL& url) {
    // Sharing here means handing a copy to another place, as the export picker does.
    openFilePicker(std::vector<URL>{url});
}
