#pragma once
// Logging, folder locations and small helpers every part of the system leans on.

#include "platform/foundation/URL.h"

#include <cstdint>
#include <optional>
#include <string>

using foundation::URL;

// Line loggers: copy the text and write it, followed by "\n", to standard output
// on the main run loop. Safe on any thread, the render thread included; the
// caller never waits for the write.
void safeprint(const std::string& text);
void debugprint(const std::string& text);

// Folder locations, absent until getPaths() assigns them. Main thread only.
extern std::optional<URL> documentsURL;
extern std::optional<URL> resourcesURL;
extern std::optional<URL> sharedURLAudio;
extern std::optional<URL> sharedURLMIDI;

// Assigns documentsURL and resourcesURL and logs both (documents first).
void getPaths();

// True when anything exists at the location afterwards (a plain file counts);
// missing parent folders are created too.
bool ensureDirectoryExists(const URL& url);

struct UInt32 {
    // The four bytes, most significant first, as Mac OS Roman characters (UTF-8 encoded).
    static std::string stringValue(std::uint32_t value);
};

struct String {
    // A new globally unique text, after "prefix-" when a prefix is given.
    static std::string uniqueName(const std::optional<std::string>& withPrefix);
};
