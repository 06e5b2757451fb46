// The download into the app group's container, and the two-digit number text.

#include "support/FileEnumerator.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/PrintLine.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/URLSession.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

// The identifier that locates the shared container; download.zip is written inside it.
const std::string kAppGroup = "group.com.qelmarin.audio";

void printLine(const std::string& line) {
    dispatch::writeLine(stdout, line);
}

// Wraps a filesystem error code as an NSError in the Cocoa domain, keeping its value and message.
NSError fileError(const std::error_code& ec) { return NSError{"NSCocoaErrorDomain", ec.value(), ec.message()}; }

// Copies `from` beside `to` and renames the copy over `to`, so that a failed copy
// leaves the earlier file whole.
std::optional<NSError> replaceWithCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Two random numbers in the temporary name make a clash with a leftover or parallel copy in
    // the same folder unlikely.
    std::random_device random;
    const auto temporary =
        to.parent_path() / (".download.zip." + std::to_string(random()) + std::to_string(random()) + ".tmp");
    std::error_code ec;
    std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing, ec);
    // Rename runs only after the copy succeeds. The temporary file sits in the target's folder, so
    // the rename stays on one filesystem.
    if (!ec) std::filesystem::rename(temporary, to, ec);
    if (ec) {
        // On either failure the temporary copy is removed, and its own error is ignored so that
        // the copy or rename error is the one reported.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return fileError(ec);
    }
    return std::nullopt;
}

void finishDownload(const URL& url, const URL& destination, const std::optional<URL>& location,
                    const foundation::ResponsePtr& response, const std::optional<NSError>& error) {
    const std::string failedPrefix =
        "FEHLER: Während des Downloads der Datei (" + url.absoluteString() + ") ist folgender Fehler aufgetreten: ";
    // Only a location with no error counts as a download. A response that is not HTTP logs nothing
    // further.
    if (location && !error) {
        if (auto http = std::dynamic_pointer_cast<const foundation::HTTPURLResponse>(response)) {
            const int status = http->statusCode();
            printLine("Die Datei (" + url.absoluteString() + ") wurde als '" + location->absoluteString() +
                      "' heruntergeladen mit Status Code: " + std::to_string(status));
            // Only 200 through 299 pass; a 404, for example, logs its status and leaves the
            // destination as it was.
            if (status < 200 || status > 299) {
                // An error page is no download: the earlier file stays.
                printLine(failedPrefix + "HTTP-Status " + std::to_string(status));
            } else {
                std::error_code ec;
                // This check only logs. The replacement itself happens in replaceWithCopy, by
                // rename.
                if (std::filesystem::exists(destination.path(), ec))
                    printLine("Eine Datei mit diesem Namen existiert bereits, die Datei wird entfernt...");
                if (auto copyError = replaceWithCopy(location->path(), destination.path())) {
                    printLine("FEHLER: Die Datei konnte nicht in das Zielverzeichnis '" + destination.absoluteString() +
                              "' kopiert werden. " + copyError->debugDescription());
                } else {
                    printLine("Temporäre Download Datei kopiert nach: '" + destination.absoluteString() + "'.");
                    // Checks again after the rename to confirm that the file is at the
                    // destination.
                    if (std::filesystem::exists(destination.path(), ec))
                        printLine("Download nach '" + destination.path() + "' war erfolgreich.");
                    else
                        printLine("FEHLER: Download Datei nicht am Ziel vorhanden.");
                }
            }
        }
    } else {
        printLine(failedPrefix + (error ? error->localizedDescription() : "(keine Beschreibung verfügbar)"));
    }
    // Printed last on every path, after the outcome.
    printLine("Asynchroner Download...");
}

} // namespace

// Returns at once. The download starts one second later on the main run loop, and finishDownload
// runs in the task's completion handler.
void FileEnumerator::downloadFile(const URL& url) {
    printLine("Download von '" + url.absoluteString() + "' wurde gestartet.");
    auto container = foundation::containerURLForSecurityApplicationGroupIdentifier(kAppGroup);
    if (!container) {
        printLine("FEHLER: Der Container der App-Gruppe '" + kAppGroup + "' ist nicht verfügbar.");
        return;
    }
    const URL destination = container->appendingPathComponent("download.zip");
    // url and destination are captured by value because the closure runs after this call has
    // returned.
    dispatch::RunLoop::main().asyncAfter(std::chrono::seconds(1), [url, destination] {
        auto session = foundation::URLSession::sessionWithConfiguration(
            foundation::URLSessionConfiguration::defaultSessionConfiguration());
        session
            ->downloadTaskWithRequest(foundation::URLRequest{url},
                                      [url, destination](std::optional<URL> location, foundation::ResponsePtr response,
                                                         std::optional<NSError> error) {
                                          finishDownload(url, destination, location, response, error);
                                      })
            ->resume();
        // The queued task still runs; the session's worker ends with it.
        session->finishTasksAndInvalidate();
    });
}

// Pads to two digits: 7 gives "07" and 12 gives "12".
std::string FileEnumerator::formatNumber(std::int64_t number) const {
    return number >= 10 ? std::to_string(number) : "0" + std::to_string(number);
}
