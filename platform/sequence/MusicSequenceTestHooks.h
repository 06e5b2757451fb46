#pragma once
// Hooks for tests of code built on music sequences: make the next calls of a
// named function fail, and insert events no ordinary call can make (any type,
// any record or none). Thread-safe; unarmed hooks cost one atomic load per call.

#include "platform/sequence/MusicSequence.h"

#include <cstdint>
#include <string>

namespace MusicSequenceTestHooks {

// The next `count` calls of `function` (its name, e.g. "MusicTrackGetProperty")
// return `status` and change nothing.
void failNextCalls(const std::string& function, int count, OSStatus status);
// Disarms every pending failure.
void reset();

// Inserts an event of any type with a copy of `size` bytes of `record`, or with
// no record at all when `record` is null.
OSStatus insertEvent(MusicTrack track, MusicTimeStamp time, MusicEventType type, const void* record,
                     std::uint32_t size);

} // namespace MusicSequenceTestHooks

namespace musicsequence {
// The status a hook asks `function` to fail with, or noErr.
OSStatus injectedFailure(const char* function);
} // namespace musicsequence
