#include "tools/HostOptions.h"

#include "platform/foundation/CLocale.h"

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

[[noreturn]] void refuse(const std::string& message) { throw HostUsageError(message); }

// A whole unsigned decimal number within [min, max]; anything else is refused.
std::uint64_t parseCount(const std::string& option, const std::string& text, std::uint64_t min, std::uint64_t max) {
    bool digitsOnly = !text.empty() && text.size() <= 19;
    for (char c : text) digitsOnly = digitsOnly && c >= '0' && c <= '9';
    if (!digitsOnly) refuse(option + " needs a whole number, not '" + text + "'");
    const std::uint64_t value = std::strtoull(text.c_str(), nullptr, 10);
    if (value < min || value > max)
        refuse(option + " must lie between " + std::to_string(min) + " and " + std::to_string(max) + ", not " + text);
    return value;
}

// A finite decimal number in the C locale, the whole text used.
std::optional<double> parseNumber(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    std::size_t used = 0;
    const double value = foundation::parseDoubleC(text.c_str(), &used);
    if (used != text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

void requireReadableFile(const std::string& option, const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) refuse(option + ": no such file: " + path);
    std::ifstream probe(path, std::ios::binary);
    if (!probe) refuse(option + ": cannot read " + path);
}

// The output's folder must exist and be writable, and the output must not be one of the inputs.
void requireWritableTarget(const std::string& option, const std::string& path) {
    std::error_code error;
    const std::filesystem::path target(path);
    if (std::filesystem::is_directory(target, error)) refuse(option + ": " + path + " is a folder");
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    if (!std::filesystem::is_directory(folder, error)) refuse(option + ": no such folder: " + folder.string());
    if (::access(folder.c_str(), W_OK) != 0) refuse(option + ": cannot write into " + folder.string());
    // Permission bits do not tell everything (read-only or special file systems, the
    // superuser): the target is opened for writing the way it will be written, without
    // changing it, and a file made only for that is removed again.
    const auto status = std::filesystem::symlink_status(target, error);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_regular_file(std::filesystem::status(target, error)))
            refuse(option + ": " + path + " is no regular file");
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) refuse(option + ": cannot write " + path + " (" + std::strerror(errno) + ")");
        ::close(fd);
    } else {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) refuse(option + ": cannot create " + path + " (" + std::strerror(errno) + ")");
        ::close(fd);
        ::unlink(path.c_str());
    }
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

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

} // namespace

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
            requireReadableFile(option, value);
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
            requireReadableFile(option, value);
            options.midiPath = value;
        } else if (option == "--in") {
            requireReadableFile(option, value);
            options.inputWavPath = value;
        } else if (option == "--out") {
            requireWritableTarget(option, value);
            options.outputWavPath = value;
        } else if (option == "--param") {
            options.parameters.push_back(parseParameter(value));
        } else if (option == "--documents") {
            std::error_code error;
            if (!std::filesystem::is_directory(value, error)) refuse("--documents: no such folder: " + value);
            options.documentsPath = value;
        }
    }
    if (options.outputWavPath) {
        for (const auto& input : {options.inputWavPath, options.midiPath, options.scriptPath})
            if (input && sameFile(*input, *options.outputWavPath))
                refuse("--out would overwrite the input " + *input);
    }
    return options;
}
