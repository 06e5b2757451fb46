#pragma once
// A deliverable's bundle: the resources folder of one binary, searched by
// resource name and extension. The program's bundle is "Resources" beside the
// executable, else "../share/<program>/Resources" ($MOQ_RESOURCES_DIR overrides
// it); a plug-in's bundle is "Resources" beside its library, found from an
// address inside it. Code that wants its own resources asks ownBundle(), so a
// plug-in loaded into a host never reads the host's. The platform's built-in
// General MIDI bank ("gs_instruments", "dls") is answered with the sound-bank
// setting while the resources hold no such file.
// Thread contract: any thread but the render thread (it touches the file system).

#include "platform/foundation/URL.h"

#include <filesystem>
#include <optional>
#include <string>

namespace foundation {

class Bundle {
public:
    static Bundle main();
    // The resources of the program at `executable` (no setting consulted):
    // "Resources" beside it (a build tree), else "<prefix>/share/<program>/Resources"
    // for a program installed as "<prefix>/bin/<program>".
    static Bundle forProgram(const std::filesystem::path& executable);
    // The bundle of the binary that holds `address`: the program's own for an
    // address in the executable (or one no binary holds).
    static Bundle forAddress(const void* address);

    // The resources folder; none when the binary has none.
    const std::optional<URL>& resourceURL() const { return resources_; }

    // The file "<name>.<extension>" in the resources folder, or none when it does
    // not exist there (names with a '/' or "..": none).
    std::optional<URL> URLForResource(const std::string& name, const std::string& extension) const;

private:
    explicit Bundle(std::optional<URL> resources) : resources_(std::move(resources)) {}
    std::optional<URL> resources_;
};

// The bundle of the binary this call is compiled into: the anchor has internal
// linkage, so each binary that includes this header has one of its own.
static inline Bundle ownBundle() {
    static const char anchor = 0;
    return Bundle::forAddress(&anchor);
}

// The environment variable that overrides the program's resources folder.
inline constexpr const char* RESOURCES_DIR_SETTING = "MOQ_RESOURCES_DIR";

// The environment variable that names the built-in sound bank, and its default.
inline constexpr const char* SOUND_BANK_SETTING = "MOQ_SOUNDFONT";
inline constexpr const char* DEFAULT_SOUND_BANK = "TimGM6mb.sf2";
// The folder where Debian installs sound fonts; bare file names are looked up there.
inline constexpr const char* SYSTEM_SOUND_FONT_FOLDER = "/usr/share/sounds/sf2";

// The built-in bank: $MOQ_SOUNDFONT, else "TimGM6mb.sf2"; a name without a folder
// is taken from the system's sound-font folder. The file need not exist.
URL systemSoundBankURL();

} // namespace foundation
