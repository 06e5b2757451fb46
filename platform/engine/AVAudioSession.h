#pragma once
// The application's audio session. There is no session to negotiate on this
// system: setting the category and (de)activating succeed, unless a test has
// asked them to fail.
// Thread contract: any thread but the render thread.

#include "platform/foundation/NSError.h"

#include <atomic>
#include <optional>
#include <string>

inline const std::string AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline const std::string AVAudioSessionModeDefault = "AVAudioSessionModeDefault";

class AVAudioSession {
public:
    static AVAudioSession& sharedInstance();

    bool setCategory(const std::string& category, const std::string& mode, unsigned options, NSError* outError);
    bool setActive(bool active, unsigned options, NSError* outError);
    bool isActive() const { return active_.load(); }

    // Test hook: makes the next calls fail with this error (none: succeed again).
    void failNextCallsWith(std::optional<NSError> error);

private:
    AVAudioSession() = default;
    bool refused(NSError* outError) const;

    std::atomic<bool> active_{false};
    std::atomic<bool> failing_{false};
    NSError failure_;
};
