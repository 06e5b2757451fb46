#pragma once
// An error value: a domain, a code and, when the failing library gave one, its text.
// Status codes of the audio interfaces travel in "NSOSStatusErrorDomain" with the
// status as the code; URL loading uses "NSURLErrorDomain" with the platform's codes.

#include <cstdint>
#include <string>

inline const std::string NSOSStatusErrorDomain = "NSOSStatusErrorDomain";
inline const std::string NSURLErrorDomain = "NSURLErrorDomain";
inline const std::string NSPOSIXErrorDomain = "NSPOSIXErrorDomain"; // the code is an errno value

// Codes of URL loading failures.
enum : std::int64_t {
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorHTTPTooManyRedirects = -1007,
    NSURLErrorFileDoesNotExist = -1100,
    NSURLErrorSecureConnectionFailed = -1200,
    NSURLErrorCannotCreateFile = -3000,
};

struct NSError {
    std::string domain;
    std::int64_t code = 0;
    std::string message; // the failing library's own text; empty for status codes

    static NSError osStatus(std::int32_t status) { return NSError{NSOSStatusErrorDomain, status, {}}; }
    std::string localizedDescription() const {
        if (!message.empty()) return message;
        return "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
    }
    // The error's default text form, as logs show it.
    std::string debugDescription() const {
        return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + localizedDescription() + "\"";
    }
    bool operator==(const NSError&) const = default;
};

// The tail of a failing call: the status becomes the caller's error, when it asked
// for one, and the call answers false.
inline bool failWithStatus(NSError* outError, std::int32_t status) {
    if (outError) *outError = NSError::osStatus(status);
    return false;
}
