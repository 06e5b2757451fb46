#pragma once
// An error value: a domain and a code. Status codes of the audio interfaces travel
// in the domain "NSOSStatusErrorDomain" with the status as the code.

#include "platform/audio/RenderTypes.h"

#include <string>

inline const std::string NSOSStatusErrorDomain = "NSOSStatusErrorDomain";

struct NSError {
    std::string domain;
    NSInteger code = 0;

    static NSError osStatus(OSStatus status) { return NSError{NSOSStatusErrorDomain, status}; }
    std::string localizedDescription() const {
        return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
    }
    bool operator==(const NSError&) const = default;
};
