// The editor's commands: Load, Import, Compile and Save.

#include "ui/AudioUnitViewController.h"

#include "audiounit/ViewedAudioUnit.h"
#include "support/Extensions.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/TextFile.h"
#include "support/FileSystemQueries.h"
#include "ui/FileSaving.h"
#include "ui/browsers/ScriptBrowserRow.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Why the file may not be written, or nothing when it may. Checked before writing,
// so that a refused save leaves the file as it was, as every other save does.
std::optional<std::string> refusalToWrite(const std::string& path) {
    struct stat st {};
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string folder = std::filesystem::path(path).parent_path().filename().string();
    if (::stat(path.c_str(), &st) != 0 || foundation::refusesReplacing(AT_FDCWD, path))
        return "You don\xE2\x80\x99t have permission to save the file \xE2\x80\x9C" + name +
               "\xE2\x80\x9D in the folder \xE2\x80\x9C" + folder + "\xE2\x80\x9D.";
    return std::nullopt;
}
} // namespace

void AudioUnitViewController::onEditorLoad() { performSegue("showFiles", self()); }

void AudioUnitViewController::onEditorImport() {
    reasonForImport = "import";
    openFilePicker();
}

void AudioUnitViewController::saveEditorText(const std::string& script, const URL& file, const std::string& command,
                                             std::function<void()> saved) {
    const std::string& path = file.path();
    const std::string prefix = "AudioUnitViewController::" + command + "() : ERROR : ";
    if (!fsquery::fileExists(path).exists) {
        safeprint(prefix + "The file '" + path + "' does not exist.");
        showInfo("ERROR : The file '" + path + "' does not exist.");
        return;
    }
    // A link is written through to its target; the link stays a link.
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::canonical(path, ec);
    std::optional<std::string> failure = ec ? std::optional<std::string>(ec.message()) : refusalToWrite(target.string());
    // The file stays the same file (owner, mode, links) whether the folder lets a
    // new one replace it or it is rewritten where it is.
    // The editor shows lines, not how the file broke them: the file keeps its own kind.
    if (!failure) {
        const auto old = foundation::readTextFile(URL::fileURLWithPath(target.string()));
        const std::string lineBreak = filesaving::lineBreakOf(old ? old->text : std::string());
        failure = filesaving::replaceFileContents(target.string(), filesaving::withLineBreaks(script, lineBreak));
    }
    if (failure) {
        safeprint(prefix + "Could not save the current file : " + *failure);
        showInfo("ERROR : Could not save the current file.");
        return;
    }
    saved();
    // After what the save leads to: a picker it opens holds the note until it has gone.
    showInfo("File was saved.");
}

void AudioUnitViewController::onEditorCompile(const std::string& script, const std::optional<URL>& file) {
    if (!audioUnit() || !file) return;
    saveEditorText(script, *file, "onEditorCompile", [this, path = file->path(), ext = file->pathExtension()] {
        if (upperCasedName(ext) == "AS") resetLogAndCompile(path);
    });
}

void AudioUnitViewController::onEditorExport(const std::string& script, const std::optional<URL>& file) {
    if (!file) return;
    saveEditorText(script, *file, "onEditorExport", [this, url = *file] {
        reasonForImport = "export";
        openFilePicker(std::vector<URL>{url});
    });
}

void AudioUnitViewController::onEditorShown(bool shown) {
    editorShown_ = shown;
    if (!shown) logFollow_ = LogFollow::newest;
    if (!isViewLoaded()) return;
    viewDidLayoutSubviews();
    if (shown) return;
    // The log, short again, shows its newest line, as after any line that comes in.
    scrollLogToNewest();
}

std::optional<QRect> AudioUnitViewController::areaToKeepInView() {
    if (!logView) return std::nullopt;
    return QRect(logView->mapToGlobal(QPoint(0, 0)), logView->size());
}
