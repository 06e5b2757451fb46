#pragma once
// Collects what the unit sends to its MIDI output during one render call. The
// block runs on the render thread: it only copies into memory reserved up front
// (never allocating, never waiting) and counts what does not fit. The main thread
// prints and clears the collection between render calls.

#include "platform/audio/RenderTypes.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class HostMIDIOutput : public std::enable_shared_from_this<HostMIDIOutput> {
public:
    // Room for `messages` messages and `bytes` message bytes per render call.
    explicit HostMIDIOutput(std::size_t messages = 16384, std::size_t bytes = 1u << 20);

    // The block to hand to the unit. It keeps this object alive: a unit may hold
    // on to its copy of the block after the host has moved on. Needs an owning shared_ptr.
    AUMIDIOutputEventBlock outputBlock();

    // Main thread, between render calls: writes "MIDI <sample time> <hex bytes>" per
    // message, in the order received, then empties the collection. Returns how
    // many messages were dropped for lack of room since the last call.
    std::size_t printAndClear(std::FILE* out);

private:
    struct Message {
        AUEventSampleTime sampleTime;
        std::size_t offset;
        std::size_t length;
    };
    OSStatus record(AUEventSampleTime sampleTime, NSInteger length, const std::uint8_t* bytes);

    std::vector<Message> messages_;
    std::vector<std::uint8_t> bytes_;
    std::size_t dropped_ = 0;
};
