#pragma once
// A render-event list that a stage builds and owns: a chain of nodes linked
// through `next`, each node one render event carrying all of its MIDI bytes
// behind its header (as a host's list does). Cleared nodes of the common size are
// kept for the next appends, so a stage that rebuilds its list every render call
// stops calling the heap once it has seen its largest list; the kept nodes are
// freed when the list is destroyed. A list given its room up front (reserve)
// never calls the heap again: an append past that room is refused.

#include "platform/audio/RenderTypes.h"

#include <cstddef>
#include <cstdint>

class RenderEventList {
public:
    RenderEventList() = default;
    ~RenderEventList();
    RenderEventList(RenderEventList&& other) noexcept;
    RenderEventList& operator=(RenderEventList&& other) noexcept;
    RenderEventList(const RenderEventList&) = delete;
    RenderEventList& operator=(const RenderEventList&) = delete;

    // Appends a MIDI node with `header`'s fields (its `next` ignored) and
    // `count` bytes copied from `bytes` into its data area; the node's data
    // area holds at least max(header.length, 3) bytes, zero beyond `count`.
    // Returns the new node's MIDI view, or null when no memory was left, or,
    // once reserved, when the room is used up or the message needs a longer node.
    AUMIDIEvent* append(const AUMIDIEvent& header, const std::uint8_t* bytes, std::size_t count);

    const AURenderEvent* head() const { return head_; }
    bool empty() const { return head_ == nullptr; }
    // Empties the list: nodes of the common size are kept for reuse, longer ones freed.
    void clear();
    // Makes `count` nodes of the common size now, and an area of `longBytes`
    // for the longer nodes of one list, and bounds the list to them, so that
    // appends on the render thread never call the heap. Not on the render thread.
    void reserve(std::size_t count, std::size_t longBytes);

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
    // Nodes up to this size are the common ones and are kept when cleared.
    static constexpr std::size_t KEPT_NODE_SIZE = sizeof(AURenderEvent) + 16;
    static std::size_t nodeSizeFor(const AUMIDIEvent& header, std::size_t count);
    void freeChain(AURenderEvent* node) const;
    bool inLongArea(const AURenderEvent* node) const;

    AURenderEvent* head_ = nullptr;
    AURenderEvent* tail_ = nullptr;
    AURenderEvent* spare_ = nullptr; // kept nodes, linked through `next`
    std::size_t spareCount_ = 0;
    bool bounded_ = false;
    unsigned char* longArea_ = nullptr; // long nodes of the current list, taken in turn
    std::size_t longSize_ = 0;
    std::size_t longUsed_ = 0;
};
