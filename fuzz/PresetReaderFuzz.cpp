// Feeds arbitrary bytes to the preset reader: the property-list parser, then the
// preset document's reading of the dictionary, then writing it back.

#include "audiounit/MOQPreset.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
class CountingDelegate : public MOQPresetDelegate {
public:
    std::size_t found = 0;
    void onFoundParameter(std::int64_t, const std::string&, AUParameterAddress, AUValue) override { ++found; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto delegate = [] {
        auto d = std::make_shared<CountingDelegate>();
        MOQPreset::setDelegate(d);
        return d;
    }();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto format = foundation::PropertyListFormat::XML;
    std::string error;
    if (auto plist = foundation::propertyListFromData(bytes, &format, &error)) {
        // Whatever was read must write back out (or be refused cleanly).
        (void)foundation::propertyListXMLData(*plist, &error);
        if (const auto* dict = plist->dictionary()) {
            MOQPreset doc;
            doc.makeFrom(std::optional<foundation::PropertyListDictionary>(*dict));
            auto written = doc.getDictionary();
            (void)foundation::propertyListXMLData(foundation::PropertyList(std::move(written)), &error);
        }
    }
    // Skipped-entry lines wait on the main run loop; print them now so they do not pile up.
    dispatch::RunLoop::main().drain();
    return 0;
}
