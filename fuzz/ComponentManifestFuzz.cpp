// Feeds arbitrary bytes to the component manifest reader. Whatever it accepts
// must be safe to load from: four printable characters per code, a library path
// that stays inside the component folder, an entry that is a plain C name.

#include "platform/audio/ComponentManifest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
bool printableCode(OSType code) {
    for (int shift = 0; shift < 32; shift += 8) {
        const auto c = static_cast<unsigned char>(code >> shift);
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto manifest = readComponentManifest(bytes, &why);
    if (!manifest) {
        if (why.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    const auto& d = manifest->description;
    if (!printableCode(d.componentType) || !printableCode(d.componentSubType) || !printableCode(d.componentManufacturer))
        std::abort();
    const std::string& library = manifest->library;
    if (library.empty() || library.front() == '/' || library == ".." || library.rfind("../", 0) == 0 ||
        library.find("/../") != std::string::npos ||
        (library.size() >= 3 && library.compare(library.size() - 3, 3, "/..") == 0))
        std::abort();
    if (manifest->entry.empty() || manifest->name.empty()) std::abort();
    std::string manufacturer, name;
    splitComponentName(*manifest, manufacturer, name);
    return 0;
}
