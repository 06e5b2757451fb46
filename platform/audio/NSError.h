#pragma once
// An error value: a domain and a code. Status codes of the audio interfaces travel
// in the domain "NSOSStatusErrorDomain" with the status as the code.

#include "platform/audio/RenderTypes.h"

#include <string>

inline const std::string NSOSStatusErrorDomain = "NSOSStatusErrorDomain";

struct NSError {
    std::string domain;
    NSInteger code = 0;
    // What went wrong in words, when the one who failed said it; else empty.
    std::string description;

    static NSError osStatus(OSStatus status, std::string description = {}) {
        return NSError{NSOSStatusErrorDomain, status, std::move(description)};
    }
    std::string localizedDescription() const {
        if (!description.empty()) return description;
        return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
    }
    bool operator==(const NSError&) const = default;
};
