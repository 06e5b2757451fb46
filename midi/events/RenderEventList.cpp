#include "midi/events/RenderEventList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

RenderEventList::RenderEventList(RenderEventList&& other) noexcept
    : head_(std::exchange(other.head_, nullptr)), tail_(std::exchange(other.tail_, nullptr)) {}

RenderEventList& RenderEventList::operator=(RenderEventList&& other) noexcept {
    if (this != &other) {
        clear();
        head_ = std::exchange(other.head_, nullptr);
        tail_ = std::exchange(other.tail_, nullptr);
    }
    return *this;
}

AUMIDIEvent* RenderEventList::append(const AUMIDIEvent& header, const std::uint8_t* bytes, std::size_t count) {
    constexpr std::size_t dataOffset = offsetof(AUMIDIEvent, data);
    const std::size_t dataBytes = std::max({count, std::size_t{header.length}, sizeof(AUMIDIEvent::data)});
    const std::size_t nodeSize = std::max(sizeof(AURenderEvent), dataOffset + dataBytes);
    // calloc: zero-filled, aligned for any render event; a node may be longer
    // than the union when a long message runs on behind its header.
    auto* node = static_cast<AURenderEvent*>(std::calloc(1, nodeSize));
    if (!node) return nullptr;
    AUMIDIEvent& midi = node->MIDI;
    midi = header;
    midi.next = nullptr;
    std::memset(midi.data, 0, sizeof midi.data);
    if (count > 0) std::memcpy(reinterpret_cast<std::uint8_t*>(&midi) + dataOffset, bytes, count);
    if (tail_)
        tail_->head.next = node;
    else
        head_ = node;
    tail_ = node;
    return &midi;
}

void RenderEventList::clear() {
    AURenderEvent* node = head_;
    while (node) {
        AURenderEvent* following = node->head.next;
        std::free(node);
        node = following;
    }
    head_ = tail_ = nullptr;
}
