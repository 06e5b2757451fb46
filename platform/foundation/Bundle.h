#pragma once
// The running program's bundle: its resources folder, searched by resource name
// and extension. The platform's built-in General MIDI bank ("gs_instruments",
// "dls") is answered with the sound-bank setting while the resources hold no
// such file.
// Thread contract: any thread but the render thread (it touches the file system).

#include "platform/foundation/URL.h"

#include <optional>
#include <string>

namespace foundation {

class Bundle {
public:
    static Bundle mainBundle();

    // The file "<name>.<extension>" in the resources folder, or none when it does
    // not exist there (names with a '/' or "..": none).
    std::optional<URL> URLForResource(const std::string& name, const std::string& extension) const;

private:
    explicit Bundle(std::optional<URL> resources) : resources_(std::move(resources)) {}
    std::optional<URL> resources_;
};

// The environment variable that names the built-in sound bank, and its default.
inline constexpr const char* SOUND_BANK_SETTING = "MOQ_SOUNDFONT";
inline constexpr const char* DEFAULT_SOUND_BANK = "TimGM6mb.sf2";
// The folder where Debian installs sound fonts; bare file names are looked up there.
inline constexpr const char* SYSTEM_SOUND_FONT_FOLDER = "/usr/share/sounds/sf2";

// The built-in bank: $MOQ_SOUNDFONT, else "TimGM6mb.sf2"; a name without a folder
// is taken from the system's sound-font folder. The file need not exist.
URL systemSoundBankURL();

} // namespace foundation
