/*
 * Holds the shared folder locations and the small helpers used across the program. The two loggers
 * pass text to the main-thread printer, and getPaths() fills the documents and resources locations
 * from the platform and logs each one. Nothing in this file assigns sharedURLAudio or
 * sharedURLMIDI. The remaining helpers create a missing folder and build texts from a 32-bit code
 * or from random bits.
 */
#include "support/Extensions.h"

#include "support/MacRoman.h"
#include "platform/dispatch/PrintLine.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <unistd.h>

std::optional<URL> documentsURL;
std::optional<URL> resourcesURL;
std::optional<URL> sharedURLAudio;
std::optional<URL> sharedURLMIDI;

// Both loggers forward to the same main-thread printer; debugprint differs only in its name.
void safeprint(const std::string& text) { dispatch::printLineOnMain(text); }
void debugprint(const std::string& text) { dispatch::printLineOnMain(text); }

void getPaths() {
    // Each call replaces the earlier value; an empty result leaves the location empty and logs an
    // error line instead of a path.
    documentsURL = foundation::documentsDirectory();
    if (documentsURL)
        safeprint("AudioUnitViewController::getPaths() : Audio Unit's documents path is: " + documentsURL->path());
    else
        safeprint("AudioUnitViewController::getPaths() : ERROR: Audio Unit's documents path is nil.");

    resourcesURL = foundation::ownBundle().resourceURL();
    if (resourcesURL)
        safeprint("AudioUnitViewController::getPaths() : Audio Unit's resources path is: " + resourcesURL->path());
    else
        safeprint("AudioUnitViewController::getPaths() : ERROR: Audio Unit's resources path is nil.");
}

bool ensureDirectoryExists(const URL& url) {
    std::error_code ec;
    // Any item counts, a plain file too (a dangling link does not).
    if (std::filesystem::exists(url.path(), ec)) return true;
    // Reached only when nothing exists at the path; missing parents are made too, and a failure
    // logs the error message and returns false.
    std::filesystem::create_directories(url.path(), ec);
    if (!ec) return true;
    debugprint("ensureDirectoryExists() : ERROR: Creating required directory '" + url.path() +
               "' failed: " + ec.message());
    return false;
}

std::string UInt32::stringValue(std::uint32_t value) {
    std::string text;
    // Shift runs from 24 down to 0, so the bytes go most significant first: 0x41424344 gives the
    // characters for 0x41, 0x42, 0x43 and 0x44 in that order.
    for (int shift = 24; shift >= 0; shift -= 8)
        macroman::appendUTF8(text, static_cast<std::uint8_t>((value >> shift) & 0xFF));
    return text;
}

std::string String::uniqueName(const std::optional<std::string>& withPrefix) {
    // A random (version 4) identifier in the usual upper-case 8-4-4-4-12 form.
    thread_local std::mt19937_64 rng{std::random_device{}() ^
                                     (static_cast<std::uint64_t>(getpid()) << 32)};
    // Each thread seeds its own generator once, from random_device mixed with the process id; two
    // draws supply the 128 bits.
    std::uint64_t hi = rng(), lo = rng();
    // Clears bits 12 to 15 and sets them to 0100, so the third group always starts with 4.
    hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
    // Sets the top two bits to 10, so the fourth group starts with 8, 9, A or B.
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
    // The 36 characters of the form plus the terminator fit in 40.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
    // An empty prefix is still a prefix and yields a leading "-".
    if (!withPrefix) return buf;
    return *withPrefix + "-" + buf;
}
