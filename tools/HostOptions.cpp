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

[[noreturn]] void refuse(const std::string& message) { refuseOption(message); }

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

// A Documents folder that is not there yet is made when the unit installs its
// folder, as the default one is; what stands in its place, or in the place of a
// folder above it, must be a folder.
void requireFolderOrPlaceForOne(const std::string& path) {
    std::error_code error;
    for (std::filesystem::path at = std::filesystem::absolute(path, error).lexically_normal(); !at.empty();
         at = at.parent_path()) {
        const auto status = std::filesystem::status(at, error);
        if (std::filesystem::exists(status)) {
            if (!std::filesystem::is_directory(status)) refuse("--documents: " + at.string() + " is no folder");
            return;
        }
        if (at == at.parent_path()) return;
    }
}

} // namespace

std::uint64_t hostRenderedFrames(const HostOptions& options) {
    return options.bufferCount * options.framesPerBuffer;
}

std::uint64_t hostInputAudioLimit(const HostOptions& options) {
    return std::max<std::uint64_t>(HOST_MIN_INPUT_AUDIO_LIMIT, hostRenderedFrames(options) * HOST_INPUT_BYTES_PER_FRAME);
}

const char* hostUsageText() {
    return "usage: moq-host [--script PATH] [--rate HZ] [--frames N] [--buffers N] [--midi FILE]\n"
           "                [--in WAV] [--out WAV] [--param ADDR=VALUE]... [--documents DIR]\n";
}

HostOptions parseHostOptions(const std::vector<std::string>& arguments) {
    HostOptions options;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option.rfind("--", 0) != 0) refuse("unexpected argument '" + option + "'");
        static const char* const known[] = {"--script", "--rate",  "--frames", "--buffers",  "--midi",
                                            "--in",     "--out",   "--param",  "--documents"};
        bool isKnown = false;
        for (const char* name : known) isKnown = isKnown || option == name;
        if (!isKnown) refuse("unknown option '" + option + "'");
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
            requireFolderOrPlaceForOne(value);
            options.documentsPath = value;
        }
    }
    if (options.inputWavPath) requireReadableFile("--in", *options.inputWavPath, hostInputAudioLimit(options));
    if (options.outputWavPath) {
        for (const auto& input : {options.inputWavPath, options.midiPath, options.scriptPath})
            if (input && sameFile(*input, *options.outputWavPath))
                refuse("--out would overwrite the input " + *input);
    }
    return options;
}
