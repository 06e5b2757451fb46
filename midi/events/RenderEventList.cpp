#include "midi/events/RenderEventList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

RenderEventList::RenderEventList(RenderEventList&& other) noexcept
    : head_(std::exchange(other.head_, nullptr)), tail_(std::exchange(other.tail_, nullptr)),
      spare_(std::exchange(other.spare_, nullptr)) {}

RenderEventList& RenderEventList::operator=(RenderEventList&& other) noexcept {
    if (this != &other) {
        freeChain(head_);
        freeChain(spare_);
        head_ = std::exchange(other.head_, nullptr);
        tail_ = std::exchange(other.tail_, nullptr);
        spare_ = std::exchange(other.spare_, nullptr);
    }
    return *this;
}

RenderEventList::~RenderEventList() {
    freeChain(head_);
    freeChain(spare_);
}

std::size_t RenderEventList::nodeSizeFor(const AUMIDIEvent& header, std::size_t count) {
    constexpr std::size_t dataOffset = offsetof(AUMIDIEvent, data);
    const std::size_t dataBytes = std::max({count, std::size_t{header.length}, sizeof(AUMIDIEvent::data)});
    return std::max(sizeof(AURenderEvent), dataOffset + dataBytes);
}

void RenderEventList::freeChain(AURenderEvent* node) {
    while (node) {
        AURenderEvent* following = node->head.next;
        std::free(node);
        node = following;
    }
}

AUMIDIEvent* RenderEventList::append(const AUMIDIEvent& header, const std::uint8_t* bytes, std::size_t count) {
    constexpr std::size_t dataOffset = offsetof(AUMIDIEvent, data);
    const std::size_t nodeSize = nodeSizeFor(header, count);
    AURenderEvent* node = nullptr;
    if (nodeSize <= KEPT_NODE_SIZE && spare_) {
        node = spare_;
        spare_ = spare_->head.next;
        std::memset(static_cast<void*>(node), 0, KEPT_NODE_SIZE);
    } else {
        // calloc: zero-filled, aligned for any render event; a node may be longer
        // than the union when a long message runs on behind its header. Common
        // nodes get the common size, so any of them can be reused for any event.
        node = static_cast<AURenderEvent*>(std::calloc(1, std::max(nodeSize, KEPT_NODE_SIZE)));
        if (!node) return nullptr;
    }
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
        const std::size_t size = nodeSizeFor(node->MIDI, 0);
        if (size <= KEPT_NODE_SIZE) {
            node->head.next = spare_;
            spare_ = node;
        } else {
            std::free(node);
        }
        node = following;
    }
    head_ = tail_ = nullptr;
}
