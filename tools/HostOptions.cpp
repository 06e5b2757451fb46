/*
 * Turns argv into HostOptions and makes the documents folder. parseHostOptions reads option/value
 * pairs and checks each value as it goes. Checks that depend on several options wait until every
 * argument has been read. makeHostDocumentsFolder is separate, so the folder is created only after
 * the whole command line has passed.
 */
#include "tools/HostOptions.h"

#include "tools/OptionChecks.h"

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/CLocale.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace {

// Marked noreturn, so callers can go on after a failed check as though it had thrown.
[[noreturn]] void refuse(const std::string& message) { refuseOption(message); }

// Splits the text at the first '='. "3=0.5" gives address 3 and value 0.5, while in "3=a=b" the
// value text "a=b" is refused. The address must fit 32 bits. A value whose magnitude is larger
// than the largest AUValue, such as 1e39, is refused.
HostParameterSetting parseParameter(const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos) refuse("--param needs ADDR=VALUE, not '" + text + "'");
    HostParameterSetting setting;
    setting.address = parseCount("--param address", text.substr(0, equals), 0,
                                 std::numeric_limits<std::uint32_t>::max());
    const auto value = parseNumber(text.substr(equals + 1));
    if (!value) refuse("--param needs a number after '=', not '" + text.substr(equals + 1) + "'");
    if (std::fabs(*value) > std::numeric_limits<AUValue>::max()) refuse("--param value out of range: " + text);
    setting.value = static_cast<AUValue>(*value);
    return setting;
}

// The first of `folder` and the folders above it that exists and is no folder, if any.
std::optional<std::filesystem::path> notAFolderOnTheWay(const std::filesystem::path& folder) {
    // Walks upward from the normalized path until some entry exists. For "/tmp/a.txt/sub" where
    // a.txt is a file, "/tmp/a.txt" is returned.
    for (std::filesystem::path at = folder.lexically_normal(); !at.empty(); at = at.parent_path()) {
        std::error_code error;
        const auto status = std::filesystem::status(at, error);
        if (std::filesystem::exists(status)) {
            if (std::filesystem::is_directory(status)) return std::nullopt;
            return at;
        }
        // The root is its own parent; stopping here keeps the loop from repeating it forever.
        if (at == at.parent_path()) break;
    }
    return std::nullopt;
}

} // namespace

// With the defaults, 100 buffers × 512 frames gives 51200.
std::uint64_t hostRenderedFrames(const HostOptions& options) {
    return options.bufferCount * options.framesPerBuffer;
}

std::uint64_t hostInputAudioLimit(const HostOptions& options) {
    // With the defaults, 51200 × 64 bytes is about 3 MB, so the 64 MB floor applies.
    return std::max<std::uint64_t>(HOST_MIN_INPUT_AUDIO_LIMIT, hostRenderedFrames(options) * HOST_INPUT_BYTES_PER_FRAME);
}

const char* hostUsageText() {
    return "usage: moq-host [--script PATH] [--rate HZ] [--frames N] [--buffers N] [--midi FILE]\n"
           "                [--in WAV] [--out WAV] [--param ADDR=VALUE]... [--documents DIR]\n";
}

std::string makeHostDocumentsFolder(const std::string& path) {
    std::error_code error;
    // Made absolute first, so the path returned is absolute even when the argument was relative.
    const std::filesystem::path folder = std::filesystem::absolute(path, error);
    if (error) refuse("--documents: cannot make " + path + " (" + error.message() + ")");
    std::filesystem::create_directories(folder, error);
    if (error) {
        // When a file blocks the path, its name is reported instead of the raw system error.
        if (const auto file = notAFolderOnTheWay(folder)) refuse("--documents: " + file->string() + " is no folder");
        refuse("--documents: cannot make " + path + " (" + error.message() + ")");
    }
    // The unit makes its own folder in it; a folder that takes none (a read-only
    // file system, /proc) would only show as the unit's failed copies later.
    std::string probe = (folder / ".moq-host-XXXXXX").string();
    // mkdtemp writes the generated name into probe in place and creates that folder. The folder is
    // removed right after, because it only serves to prove the folder can be written into.
    if (!::mkdtemp(probe.data())) refuse("--documents: cannot write into " + path + " (" + std::strerror(errno) + ")");
    ::rmdir(probe.c_str());
    return folder.string();
}

HostOptions parseHostOptions(const std::vector<std::string>& arguments) {
    HostOptions options;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // An argument must begin with "--". A value is never checked this way, because the value
        // is taken by ++i below.
        if (option.rfind("--", 0) != 0) refuse("unexpected argument '" + option + "'");
        static const char* const known[] = {"--script", "--rate",  "--frames", "--buffers",  "--midi",
                                            "--in",     "--out",   "--param",  "--documents"};
        bool isKnown = false;
        for (const char* name : known) isKnown = isKnown || option == name;
        if (!isKnown) refuse("unknown option '" + option + "'");
        // Every option takes a value. The next argument is used even if it starts with "--", so
        // "--out --rate" names an output file called "--rate".
        if (i + 1 >= arguments.size()) refuse(option + " needs a value");
        const std::string& value = arguments[++i];
        // Only --param may be given more than once: a repeated option would silently override.
        if (option != "--param") {
            for (const auto& earlier : seen)
                if (earlier == option) refuse(option + " is given more than once");
            seen.push_back(option);
        }

        if (option == "--script") {
            requireReadableFile(option, value, foundation::readlimit::SCRIPT);
            options.scriptPath = value;
        } else if (option == "--rate") {
            const auto rate = parseNumber(value);
            if (!rate || *rate < HOST_MIN_SAMPLE_RATE || *rate > HOST_MAX_SAMPLE_RATE)
                refuse("--rate must be a number of Hz between " + foundation::formatC("%.0f", HOST_MIN_SAMPLE_RATE) +
                       " and " + foundation::formatC("%.0f", HOST_MAX_SAMPLE_RATE) + ", not '" + value + "'");
            options.sampleRate = *rate;
        } else if (option == "--frames") {
            // parseCount caps the value at 4096, so the cast to the frame count type cannot lose
            // anything.
            options.framesPerBuffer =
                static_cast<AUAudioFrameCount>(parseCount(option, value, 1, HOST_MAX_FRAMES_PER_BUFFER));
        } else if (option == "--buffers") {
            options.bufferCount = parseCount(option, value, 1, HOST_MAX_BUFFER_COUNT);
        } else if (option == "--midi") {
            requireReadableFile(option, value, foundation::readlimit::MIDI_FILE);
            options.midiPath = value;
        } else if (option == "--in") {
            options.inputWavPath = value; // checked below, once the render's length is known
        } else if (option == "--out") {
            requireWritableTarget(option, value);
            options.outputWavPath = value;
        } else if (option == "--param") {
            options.parameters.push_back(parseParameter(value));
        } else if (option == "--documents") {
            if (value.empty()) refuse("--documents: no folder given (the path is empty)");
            options.documentsPath = value; // made once every other option is checked
        }
    }
    // The read limit depends on --frames and --buffers, which may appear after --in on the command
    // line.
    if (options.inputWavPath) requireReadableFile("--in", *options.inputWavPath, hostInputAudioLimit(options));
    if (options.outputWavPath) {
        // Only the inputs that were given are compared; unset options are skipped.
        for (const auto& input : {options.inputWavPath, options.midiPath, options.scriptPath})
            if (input && sameFile(*input, *options.outputWavPath))
                refuse("--out would overwrite the input " + *input);
    }
    return options;
}
