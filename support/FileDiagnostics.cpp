// The diagnostic report of FileEnumerator: where the running program and the
// system keep their folders, and what the resource folder holds. The labels are
// the report's own; the platform's bundle folders and standard folders are
// mapped onto their places on this system.

#include "support/FileEnumerator.h"
#include "support/FileSystemQueries.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using filetexts::printLine;

namespace {

const char* flagText(bool value) { return value ? "true" : "false"; }

std::string env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one both yield "", so callers treat them alike.
    return v && *v ? v : "";
}

std::string homeFolder() { return env("HOME"); }

// An XDG variable, else the folder below the home folder.
std::string userFolder(const char* variable, const std::string& belowHome) {
    std::string value = env(variable);
    if (!value.empty()) return value;
    // Without HOME the result is empty rather than a relative path: with HOME=/home/u and no
    // XDG_MUSIC_DIR, the fallback "Music" gives /home/u/Music.
    return homeFolder().empty() ? "" : homeFolder() + "/" + belowHome;
}

// When quoted, each item is wrapped in double quotes: {a, b} gives ["a", "b"], and unquoted it
// gives [a, b].
std::string listText(const std::vector<std::string>& items, bool quoted) {
    std::string text = "[";
    for (const auto& item : items) {
        if (text.size() > 1) text += ", ";
        text += quoted ? "\"" + item + "\"" : item;
    }
    return text + "]";
}

std::string urlText(const std::string& path) { return URL::fileURLWithPath(path).absoluteString(); }

std::string resourceFolder() {
    auto url = foundation::ownBundle().resourceURL();
    // The result is empty when the bundle has no resource location; the resource listings then run
    // on an empty path and print their fallback lines.
    return url ? url->path() : "";
}

std::string executablePath() {
    std::error_code ec;
    // Reads the process's own /proc link; on failure the error code is set and the result is an
    // empty path.
    return fs::read_symlink("/proc/self/exe", ec).string();
}

// The folder of the running program stands in for the bundle folder.
std::string bundleFolder() { return filetexts::deletingLastPathComponent(executablePath()); }

// Entries below the folder at every depth, relative to it, each folder before its contents.
std::optional<std::vector<std::string>> subpaths(const std::string& folder, std::error_code& ec) {
    std::vector<std::string> out;
    // The iterator takes the error code, so a missing or unreadable folder yields nullopt instead
    // of an exception.
    fs::recursive_directory_iterator it(folder, ec), end;
    if (ec) return std::nullopt;
    for (; it != end; it.increment(ec)) {
        // An error partway through drops the whole list, so a partial walk is never returned.
        if (ec) return std::nullopt;
        // Each entry is stored relative to the folder: for the folder /r, the entry /r/a/b.png is
        // stored as a/b.png.
        out.push_back(fs::relative(it->path(), folder, ec).string());
    }
    return out;
}

// One line of the report: a label, and a function that works out the candidate paths only when the
// report runs, so it reads the current environment each time.
struct StandardFolder {
    const char* label;
    std::function<std::vector<std::string>()> candidates;
};

// Joins the parts in the order given.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Each standard folder of the report in its user, local and system places here.
std::vector<StandardFolder> standardFolders() {
    // Has no candidate when the platform gives no documents location.
    auto documents = [] {
        auto url = foundation::documentsDirectory();
        return url ? std::vector<std::string>{url->path()} : std::vector<std::string>{};
    };
    // user() makes a one-entry list from an XDG variable or from its fallback below the home
    // folder.
    auto user = [](const char* variable, const char* belowHome) {
        return [=] { return std::vector<std::string>{userFolder(variable, belowHome)}; };
    };
    // fixed() captures the paths by value, so every call returns the same list.
    auto fixed = [](std::vector<std::string> paths) { return [=] { return paths; }; };
    auto applications = [] {
        return std::vector<std::string>{userFolder("XDG_DATA_HOME", ".local/share") + "/applications",
                                        "/usr/local/share/applications", "/usr/share/applications"};
    };
    auto adminApplications = fixed({"/usr/local/sbin", "/usr/sbin"});
    auto libraries = [] {
        return std::vector<std::string>{homeFolder() + "/.local/lib", "/usr/local/lib", "/usr/lib"};
    };
    auto developer = fixed({"/usr/local/src", "/usr/src"});
    // With no candidates, the label is followed by [].
    auto none = fixed({});
    // The report prints the folders in this order; the two combined entries at the end call the
    // earlier lists again.
    return {
        {"Dokumenten Ordner: ", documents},
        {"Application Ordner: ", applications},
        {"Demo Ordner: ", none},
        {"Entwickler Application Ordner: ", none},
        {"Administrativer Ordner: ", adminApplications},
        {"Bibliotheks Ordner: ", libraries},
        {"Entwickler Ordner: ", developer},
        {"Nutzer Ordner: ", fixed({"/home"})},
        {"Dokumentations Ordner: ",
         [] {
             // The data-home folder with a doc subfolder, then the local and system documentation
             // folders.
             return std::vector<std::string>{userFolder("XDG_DATA_HOME", ".local/share") + "/doc",
                                             "/usr/local/share/doc", "/usr/share/doc"};
         }},
        {"Dokument Ordner", documents},
        {"Core Service Ordner: ", fixed({"/usr/libexec"})},
        {"Autosaved Information Ordner: ", user("XDG_STATE_HOME", ".local/state")},
        {"Desktop Ordner: ", user("XDG_DESKTOP_DIR", "Desktop")},
        {"Cache Ordner: ", [] { return std::vector<std::string>{userFolder("XDG_CACHE_HOME", ".cache"), "/var/cache"}; }},
        {"Application Support Ordner: ",
         [] {
             // The data-home folder comes first, then the local and system shared-data folders.
             return std::vector<std::string>{userFolder("XDG_DATA_HOME", ".local/share"), "/usr/local/share",
                                             "/usr/share"};
         }},
        {"Downloads Ordner: ", user("XDG_DOWNLOAD_DIR", "Downloads")},
        {"Eingabemethoden Ordner: ", none},
        {"Filme Ordner: ", user("XDG_VIDEOS_DIR", "Videos")},
        {"Musik Ordner: ", user("XDG_MUSIC_DIR", "Music")},
        {"Bilder Ordner: ", user("XDG_PICTURES_DIR", "Pictures")},
        {"Druckerbeschreibungen Ordner: ", fixed({"/usr/share/ppd", "/etc/cups/ppd"})},
        {"Gemeinsamer Öffentlicher Ordner: ", user("XDG_PUBLICSHARE_DIR", "Public")},
        {"Eigenschaftsdialog Ordner: ", none},
        {"Element Austausch Ordner: ", none},
        {"Alle Application Ordner: ", [=] { return concat({applications(), adminApplications()}); }},
        {"Alle Resourcen Ordner : ", [=] { return concat({libraries(), developer()}); }},
    };
}

} // namespace

// Prints the relative and the full path, then one line per check. fileExists is asked twice: once
// for the plain existence line and again for the existence and directory line.
void FileEnumerator::examineFile(const std::string& subpath, const std::string& path) {
    printLine(" ");
    printLine(subpath);
    const std::string full = path + "/" + subpath;
    printLine(full);
    printLine(std::string(" - file exists: ") + flagText(fsquery::fileExists(full).exists));
    const auto existence = fsquery::fileExists(full);
    printLine(std::string(" - file exist / is directory: ") + flagText(existence.exists) + " / " +
              flagText(existence.isDirectory));
    printLine(std::string(" - file is writable: ") + flagText(fsquery::isWritable(full)));
    printLine(std::string(" - file is readeble: ") + flagText(fsquery::isReadable(full)));
    printLine(std::string(" - file is executable: ") + flagText(fsquery::isExecutable(full)));
    printLine(std::string(" - file is deletable: ") + flagText(fsquery::isDeletable(full)));
    fsquery::AttributeError error;
    // When the attributes cannot be read, the error's description is printed in place of the list.
    auto attributes = fsquery::attributesOfItem(full, &error);
    printLine(attributes ? describe(*attributes) : error.description());
}

void FileEnumerator::testFileManager() {
    std::error_code ec;
    printLine("Der temporäre Ordner ist: ");
    // With the error code, a failure gives an empty path, which is then printed as a URL text.
    printLine(urlText(fs::temp_directory_path(ec).string()));
    printLine("Das momentane Wurzelverzeichnis ist: ");
    printLine(fs::current_path(ec).string());

    // The program's folder is worked out once and reused for each subfolder line.
    const std::string bundle = bundleFolder();
    auto urlAndPath = [](const char* label, const std::string& path) {
        printLine(label);
        printLine(urlText(path));
        printLine(path);
    };
    urlAndPath("Die Resourcen befinden sich im Ordner: ", resourceFolder());
    urlAndPath("Der Hauptordner ist: ", bundle);
    // A program here carries no bundle identity.
    printLine("Die Identifikation ist: ");
    printLine("empty (bundleIdentifier)");
    printLine("Die Hauptklasse ist: ");
    printLine("empty (principalClass)");
    printLine("empty (infoDictionary)");
    urlAndPath("Die ausführbare Datei ist: ", executablePath());
    // These subfolder paths are built from the program's folder and printed whether or not they
    // exist.
    urlAndPath("Private Rahmenwerke sind in: ", bundle + "/Frameworks");
    urlAndPath("Gemeinsame Rahmenwerke sind in: ", bundle + "/SharedFrameworks");
    urlAndPath("Die Plugins befinden sich in: ", bundle + "/PlugIns");
    urlAndPath("Der Ordner für den gemeisamen Support ist: ", bundle + "/SharedSupport");
    printLine("Die AppStore Quittungen liegen in: ");
    printLine(urlText(bundle + "/_MASReceipt/receipt"));

    printLine("Der Inhalt des 'Resources' Ordners ist: ");
    {
        std::vector<std::string> names;
        std::error_code listError;
        // The loop stops at the first error; the names gathered until then are replaced by an
        // error description.
        for (fs::directory_iterator it(resourceFolder(), listError), end; !listError && it != end;
             it.increment(listError))
            names.push_back(it->path().filename().string());
        printLine(listError ? fsquery::AttributeError{listError.value(), resourceFolder()}.description()
                            : listText(names, true));
    }
    printLine("Komplette Struktur des 'Resources' Ordners ist: ");
    {
        std::error_code walkError;
        auto all = subpaths(resourceFolder(), walkError);
        // The same walk runs again below, but this section falls back to a fixed text rather than
        // the error description.
        printLine(all ? listText(*all, true) : "empty (subpaths)");
    }
    printLine("Alle Pfade des 'Resources' Ordners sind: ");
    {
        std::error_code walkError;
        auto all = subpaths(resourceFolder(), walkError);
        printLine(all ? listText(*all, true) : fsquery::AttributeError{walkError.value(), resourceFolder()}.description());
    }
    printLine("Die Einzeluntersuchung der 'Resources' Ordners ergab folgendes: ");
    {
        std::error_code walkError;
        const std::string folder = resourceFolder();
        // Each entry at every depth is examined in walk order, folders before their contents.
        if (auto all = subpaths(folder, walkError))
            for (const auto& subpath : *all) examineFile(subpath, folder);
        // Printed after the loop in every case, including after a failed walk.
        printLine("empty (object)");
    }
    // Rebuilds the shared fileTree from the resource folder, which also deletes any .DS_Store or
    // __MACOSX entries found there.
    enumerate(resourceFolder());

    printLine("Alle *.png Dateien im 'Resources' Ordners sind: ");
    {
        std::vector<std::string> images;
        std::error_code listError;
        for (fs::directory_iterator it(resourceFolder(), listError), end; !listError && it != end;
             it.increment(listError))
            if (it->path().extension() == ".png") images.push_back(it->path().string());
        printLine(listText(images, true));
    }

    printLine("Folgende globale Ordner sind definiert: ");
    for (const auto& folder : standardFolders()) {
        printLine(folder.label);
        std::vector<std::string> urls;
        for (const auto& path : folder.candidates()) {
            std::error_code existsError;
            // A candidate is kept only if it is an absolute path to an existing folder, so an
            // empty home-based path or a missing /usr/src drops out, and a label with no surviving
            // path prints [].
            if (!path.empty() && path.front() == '/' && fs::is_directory(path, existsError)) urls.push_back(urlText(path));
        }
        printLine(listText(urls, false));
    }
}
