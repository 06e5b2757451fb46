/*
 * Keeps a table of pending failures, one entry per function name with a remaining count and a
 * status, guarded by one mutex. An atomic count of armed entries lets injectedFailure return at
 * once when nothing is armed. failNextCalls and reset change the table, and each matching call of
 * injectedFailure from a sequence entry point uses up one failure of that name. insertEvent stores
 * events straight into a track, past the record checks of the public adders.
 */
#include "platform/sequence/MusicSequenceTestHooks.h"

#include "platform/sequence/SequenceCalls.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

struct Pending {
    int count = 0;
    OSStatus status = noErr;
};

// Counts the function names that have a pending entry, kept equal to the map's size while the
// mutex is held.
std::atomic<int> armed{0};
std::mutex hooksMutex;
std::map<std::string, Pending>& pendingFailures() {
    static std::map<std::string, Pending> failures;
    return failures;
}

} // namespace

namespace MusicSequenceTestHooks {

void failNextCalls(const std::string& function, int count, OSStatus status) {
    std::lock_guard lock(hooksMutex);
    auto& failures = pendingFailures();
    if (count <= 0) {
        // erase returns 1 only when an entry existed, so armed is lowered only then.
        if (failures.erase(function)) armed.fetch_sub(1);
        return;
    }
    // Re-arming a name replaces its count and status without raising armed again; two calls for
    // the same name leave armed at 1.
    auto [it, added] = failures.insert_or_assign(function, Pending{count, status});
    if (added) armed.fetch_add(1);
}

void reset() {
    std::lock_guard lock(hooksMutex);
    pendingFailures().clear();
    armed.store(0);
}

OSStatus insertEvent(MusicTrack track, MusicTimeStamp time, MusicEventType type, const void* record,
                     std::uint32_t size) {
    std::shared_ptr<musicsequence::TrackData> data;
    if (OSStatus s = musicsequence::liveTrack(track, data)) return s;
    // Only the time is checked: the record may be null and the type may be any value.
    if (!musicsequence::validTime(time)) return paramErr;
    data->insert(musicsequence::StoredEvent(time, type, record, size));
    return noErr;
}

} // namespace MusicSequenceTestHooks

namespace musicsequence {

OSStatus injectedFailure(const char* function) {
    // With nothing armed, this returns without taking the lock.
    if (armed.load(std::memory_order_acquire) == 0) return noErr;
    std::lock_guard lock(hooksMutex);
    auto& failures = pendingFailures();
    auto it = failures.find(function);
    if (it == failures.end()) return noErr;
    const OSStatus status = it->second.status;
    // For failNextCalls("X", 2, ioErr), the first two calls get ioErr, the second erases the
    // entry, and the third returns noErr.
    if (--it->second.count == 0) {
        failures.erase(it);
        armed.fetch_sub(1);
    }
    return status;
}

} // namespace musicsequence
