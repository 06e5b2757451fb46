#pragma once
// A render-event list that a stage builds and owns: a chain of heap nodes linked
// through `next`, each node one render event carrying all of its MIDI bytes
// behind its header (as a host's list does). Freed when cleared or destroyed.

#include "platform/audio/RenderTypes.h"

#include <cstddef>
#include <cstdint>

class RenderEventList {
public:
    RenderEventList() = default;
    ~RenderEventList() { clear(); }
    RenderEventList(RenderEventList&& other) noexcept;
    RenderEventList& operator=(RenderEventList&& other) noexcept;
    RenderEventList(const RenderEventList&) = delete;
    RenderEventList& operator=(const RenderEventList&) = delete;

    // Appends a MIDI node with `header`'s fields (its `next` ignored) and
    // `count` bytes copied from `bytes` into its data area; the node's data
    // area holds at least max(header.length, 3) bytes, zero beyond `count`.
    // Returns the new node's MIDI view, or null when no memory was left.
    AUMIDIEvent* append(const AUMIDIEvent& header, const std::uint8_t* bytes, std::size_t count);

    const AURenderEvent* head() const { return head_; }
    bool empty() const { return head_ == nullptr; }
    // Frees every node, reading each node's `next` before freeing it.
    void clear();

    // The MIDI bytes of a list event: they start at the header's `data` member.
    static const std::uint8_t* bytesOf(const AUMIDIEvent& ev) {
        return reinterpret_cast<const std::uint8_t*>(&ev) + offsetof(AUMIDIEvent, data);
    }

    // A MIDI or system-exclusive event with at least its status byte: the only
    // kinds the stages read as MIDI messages.
    static const AUMIDIEvent* midiMessage(const AURenderEvent& ev) {
        const auto type = ev.head.eventType;
        if (type != AURenderEventType::MIDI && type != AURenderEventType::MIDISysEx) return nullptr;
        return ev.MIDI.length > 0 ? &ev.MIDI : nullptr;
    }

private:
    AURenderEvent* head_ = nullptr;
    AURenderEvent* tail_ = nullptr;
};
