#pragma once
// An error value: a domain, a code and, when the failing library gave one, its
// text. Status codes of the audio interfaces travel in the domain
// "NSOSStatusErrorDomain" with the status as the code.

#include "platform/audio/RenderTypes.h"

#include <string>

inline const std::string NSOSStatusErrorDomain = "NSOSStatusErrorDomain";

struct NSError {
    std::string domain;
    NSInteger code = 0;
    std::string message; // the failing library's own text; empty for plain status codes

    static NSError osStatus(OSStatus status) { return NSError{NSOSStatusErrorDomain, status, {}}; }
    static NSError osStatus(OSStatus status, std::string message) {
        return NSError{NSOSStatusErrorDomain, status, std::move(message)};
    }
    std::string localizedDescription() const {
        if (!message.empty()) return message;
        return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
    }
    bool operator==(const NSError&) const = default;
};
