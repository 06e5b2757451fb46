/*
 * Gathers the unit's MIDI output into storage reserved at construction. record appends a Message
 * that points into the shared bytes_ buffer. printAndClear prints the messages in arrival order,
 * empties both buffers and returns the drop count, then resets it.
 */
#include "tools/HostMIDIOutput.h"

#include "tools/HostMIDIEvents.h"

#include <cinttypes>

HostMIDIOutput::HostMIDIOutput(std::size_t messages, std::size_t bytes) {
    messages_.reserve(messages);
    bytes_.reserve(bytes);
}

AUMIDIOutputEventBlock HostMIDIOutput::outputBlock() {
    // The block holds a shared_ptr to this object. Its second argument is ignored.
    return [self = shared_from_this()](AUEventSampleTime sampleTime, std::uint8_t, NSInteger length,
                                       const std::uint8_t* bytes) {
        return self->record(sampleTime, length, bytes);
    };
}

OSStatus HostMIDIOutput::record(AUEventSampleTime sampleTime, NSInteger length, const std::uint8_t* bytes) {
    if (length <= 0 || !bytes) return noErr; // nothing to print
    const auto size = static_cast<std::size_t>(length);
    // Within capacity, push_back never reallocates.
    if (messages_.size() == messages_.capacity() || bytes_.capacity() - bytes_.size() < size) {
        // A message that does not fit is dropped whole, never cut short. For example, a 3-byte
        // message with 2 bytes of room left is dropped.
        ++dropped_;
        return noErr;
    }
    // The offset is taken before the insert, so it points at the first byte of this message.
    messages_.push_back({sampleTime, bytes_.size(), size});
    bytes_.insert(bytes_.end(), bytes, bytes + size);
    return noErr;
}

std::size_t HostMIDIOutput::printAndClear(std::FILE* out) {
    for (const auto& message : messages_)
        std::fprintf(out, "MIDI %" PRId64 " %s\n", static_cast<std::int64_t>(message.sampleTime),
                     hexBytes(bytes_.data() + message.offset, message.length).c_str());
    messages_.clear();
    bytes_.clear();
    const std::size_t dropped = dropped_;
    dropped_ = 0;
    return dropped;
}
