/*
 * Finds the resources folder of the running program, or of the shared library that holds a given
 * address, and looks resource files up inside it. main() takes the environment setting when it is
 * set; otherwise it resolves /proc/self/exe and hands that path to forProgram, which tries a
 * folder beside the executable and then one under share. forAddress uses dladdr to find the
 * holding binary, defers to main() for the executable itself, and otherwise looks only beside the
 * library. URLForResource joins a checked name onto that folder, and falls back to the system
 * sound bank for one name.
 */
#include "platform/foundation/Bundle.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <sys/auxv.h>
#include <system_error>

namespace foundation {

namespace {
// Allows a single path component only, so the joined path cannot leave the resources folder.
bool isPlainName(const std::string& text) {
    return !text.empty() && text.find('/') == std::string::npos && text != "." && text != "..";
}

bool isFile(const std::string& path) {
    // With the error_code overload, a missing or unreadable path answers false instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
bool isFolder(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// Where the executable is mapped: addresses there belong to the program.
const void* executableBase() {
    Dl_info info{};
    // The program headers lie inside the executable's mapping, so dladdr on their address reports
    // the executable's load base.
    const auto headers = reinterpret_cast<const void*>(getauxval(AT_PHDR));
    if (!headers || !dladdr(headers, &info)) return nullptr;
    return info.dli_fbase;
}
} // namespace

Bundle Bundle::main() {
    // A non-empty setting wins outright; the folder is not checked for existence.
    if (const char* setting = std::getenv(RESOURCES_DIR_SETTING); setting && *setting)
        return Bundle(URL::fileURLWithPath(setting));
    std::error_code ec;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    // With no executable path, the bundle has no folder, so only the sound-bank fallback can
    // answer a lookup.
    if (ec) return Bundle(std::nullopt);
    return forProgram(executable);
}

Bundle Bundle::forProgram(const std::filesystem::path& executable) {
    const auto beside = executable.parent_path() / "Resources";
    if (isFolder(beside)) return Bundle(URL::fileURLWithPath(beside.string()));
    // Example: /usr/local/bin/tool gives /usr/local/bin/../share/tool/Resources, which normalises
    // to /usr/local/share/tool/Resources.
    const auto shared = (executable.parent_path() / ".." / "share" / executable.filename() / "Resources").lexically_normal();
    if (isFolder(shared)) return Bundle(URL::fileURLWithPath(shared.string()));
    return Bundle(std::nullopt);
}

Bundle Bundle::forAddress(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return main();
    // An address whose binary has the executable's base belongs to the program.
    if (info.dli_fbase == executableBase()) return main();
    std::error_code ec;
    // Symlinks are resolved, so the folder is looked for beside the real library file.
    const auto library = std::filesystem::canonical(info.dli_fname, ec);
    if (ec) return Bundle(std::nullopt);
    const auto beside = library.parent_path() / "Resources";
    // A library gets no share fallback, unlike the program.
    if (!isFolder(beside)) return Bundle(std::nullopt);
    return Bundle(URL::fileURLWithPath(beside.string()));
}

std::optional<URL> Bundle::URLForResource(const std::string& name, const std::string& extension) const {
    if (!isPlainName(name) || (!extension.empty() && !isPlainName(extension))) return std::nullopt;
    if (resources_) {
        auto url = resources_->appendingPathComponent(name);
        if (!extension.empty()) url = url.appendingPathExtension(extension);
        if (isFile(url.path())) return url;
    }
    // This is reached only when the resources folder is absent or lacks the file.
    if (name == "gs_instruments" && extension == "dls") {
        const auto bank = systemSoundBankURL();
        if (isFile(bank.path())) return bank;
    }
    return std::nullopt;
}

URL systemSoundBankURL() {
    const char* setting = std::getenv(SOUND_BANK_SETTING);
    const std::string value = (setting && *setting) ? setting : DEFAULT_SOUND_BANK;
    // A value with a '/' is used as a path; a bare name such as "bank.sf2" becomes
    // /usr/share/sounds/sf2/bank.sf2.
    if (value.find('/') != std::string::npos) return URL::fileURLWithPath(value);
    return URL::fileURLWithPath(SYSTEM_SOUND_FONT_FOLDER).appendingPathComponent(value);
}

} // namespace foundation
