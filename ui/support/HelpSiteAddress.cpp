// Kept apart from the screen: the settings header brings a geometry type of its own.
#include "support/PersistentAppData.h"

#include <optional>

std::optional<foundation::URL> helpSiteAddress() {
    auto text = PersistentAppData::sharedInstance().getString("HelpSiteAddress", Storage::defaults);
    if (!text) return std::nullopt;
    auto url = foundation::URL::URLWithString(*text);
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) return std::nullopt;
    return url;
}
