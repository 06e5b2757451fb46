#include "platform/foundation/Bundle.h"

#include "platform/foundation/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace foundation {

namespace {
bool isPlainName(const std::string& text) {
    return !text.empty() && text.find('/') == std::string::npos && text != "." && text != "..";
}

bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
} // namespace

Bundle Bundle::mainBundle() { return Bundle(resourcesDirectory()); }

std::optional<URL> Bundle::URLForResource(const std::string& name, const std::string& extension) const {
    if (!isPlainName(name) || (!extension.empty() && !isPlainName(extension))) return std::nullopt;
    if (resources_) {
        auto url = resources_->appendingPathComponent(name);
        if (!extension.empty()) url = url.appendingPathExtension(extension);
        if (isFile(url.path())) return url;
    }
    if (name == "gs_instruments" && extension == "dls") {
        const auto bank = systemSoundBankURL();
        if (isFile(bank.path())) return bank;
    }
    return std::nullopt;
}

URL systemSoundBankURL() {
    const char* setting = std::getenv(SOUND_BANK_SETTING);
    const std::string value = (setting && *setting) ? setting : DEFAULT_SOUND_BANK;
    if (value.find('/') != std::string::npos) return URL::fileURLWithPath(value);
    return URL::fileURLWithPath(SYSTEM_SOUND_FONT_FOLDER).appendingPathComponent(value);
}

} // namespace foundation
