/*
 * A process-wide session whose calls always succeed unless a test hook has armed a stored error.
 */
#include "platform/engine/AVAudioSession.h"

AVAudioSession& AVAudioSession::sharedInstance() {
    static AVAudioSession session;
    return session;
}

// The error is copied only into a non-null outError; it keeps being answered on every call until
// the hook is cleared.
bool AVAudioSession::refused(NSError* outError) const {
    if (!failing_.load()) return false;
    if (outError) *outError = failure_;
    return true;
}

bool AVAudioSession::setCategory(const std::string&, const std::string&, unsigned, NSError* outError) {
    return !refused(outError);
}

bool AVAudioSession::setActive(bool active, unsigned, NSError* outError) {
    if (refused(outError)) return false;
    active_.store(active);
    return true;
}

void AVAudioSession::failNextCallsWith(std::optional<NSError> error) {
    // Set by a test before the calls it wants refused, never while they run.
    failing_.store(false);
    if (error) failure_ = *error;
    failing_.store(error.has_value());
}
