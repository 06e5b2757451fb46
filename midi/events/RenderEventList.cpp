/*
 * Manages the memory of a singly linked render-event list, which comes from three places: nodes
 * from calloc, a spare chain of cleared common-size nodes, and, once reserve has run, one long
 * area handed out in pieces for longer nodes. append takes a spare node first, then either the
 * next piece of the long area (bounded) or a new heap node, and links it at the tail. clear moves
 * common-size heap nodes to the spare chain, frees longer heap nodes and rewinds the long area in
 * one step. inLongArea keeps both clear and freeChain from passing pieces of the area to free.
 */
#include "midi/events/RenderEventList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

// Each field of `other` is reset to empty and unbounded, so its destructor frees nothing this list
// now owns.
RenderEventList::RenderEventList(RenderEventList&& other) noexcept
    : head_(std::exchange(other.head_, nullptr)), tail_(std::exchange(other.tail_, nullptr)),
      spare_(std::exchange(other.spare_, nullptr)), spareCount_(std::exchange(other.spareCount_, 0)),
      bounded_(std::exchange(other.bounded_, false)), longArea_(std::exchange(other.longArea_, nullptr)),
      longSize_(std::exchange(other.longSize_, 0)), longUsed_(std::exchange(other.longUsed_, 0)) {}

RenderEventList& RenderEventList::operator=(RenderEventList&& other) noexcept {
    if (this != &other) {
        // Both chains are freed while longArea_ is still this list's own, because freeChain asks
        // inLongArea which nodes to skip. The area itself is freed only after that.
        freeChain(head_);
        freeChain(spare_);
        std::free(longArea_);
        longArea_ = std::exchange(other.longArea_, nullptr);
        longSize_ = std::exchange(other.longSize_, 0);
        longUsed_ = std::exchange(other.longUsed_, 0);
        head_ = std::exchange(other.head_, nullptr);
        tail_ = std::exchange(other.tail_, nullptr);
        spare_ = std::exchange(other.spare_, nullptr);
        spareCount_ = std::exchange(other.spareCount_, 0);
        bounded_ = std::exchange(other.bounded_, false);
    }
    return *this;
}

RenderEventList::~RenderEventList() {
    freeChain(head_);
    freeChain(spare_);
    std::free(longArea_);
}

// A node counts as part of the area when its address lies in [longArea_, longArea_ + longSize_);
// with no area this is always false.
bool RenderEventList::inLongArea(const AURenderEvent* node) const {
    const auto* at = reinterpret_cast<const unsigned char*>(node);
    return longArea_ && at >= longArea_ && at < longArea_ + longSize_;
}

std::size_t RenderEventList::nodeSizeFor(const AUMIDIEvent& header, std::size_t count) {
    constexpr std::size_t dataOffset = offsetof(AUMIDIEvent, data);
    // The data area is never shorter than the header's `data` member, even when both count and
    // length are smaller.
    const std::size_t dataBytes = std::max({count, std::size_t{header.length}, sizeof(AUMIDIEvent::data)});
    // A short message still takes a whole union-sized node, so any spare node can later hold any
    // event kind.
    return std::max(sizeof(AURenderEvent), dataOffset + dataBytes);
}

void RenderEventList::freeChain(AURenderEvent* node) const {
    while (node) {
        AURenderEvent* following = node->head.next;
        // Pieces of the long area are skipped here; the destructor and move assignment free the
        // area in one call.
        if (!inLongArea(node)) std::free(node);
        node = following;
    }
}

AUMIDIEvent* RenderEventList::append(const AUMIDIEvent& header, const std::uint8_t* bytes, std::size_t count) {
    constexpr std::size_t dataOffset = offsetof(AUMIDIEvent, data);
    const std::size_t nodeSize = nodeSizeFor(header, count);
    AURenderEvent* node = nullptr;
    // A spare node serves only a message that fits the common size.
    if (nodeSize <= KEPT_NODE_SIZE && spare_) {
        node = spare_;
        spare_ = spare_->head.next;
        --spareCount_;
        // The whole node is zeroed because it still holds the bytes of an earlier event.
        std::memset(static_cast<void*>(node), 0, KEPT_NODE_SIZE);
    } else if (bounded_) {
        // A long message takes the next piece of the long area; nothing else is made.
        constexpr std::size_t align = alignof(AURenderEvent);
        // Rounds up to the node alignment so the next piece stays aligned; with an alignment of 8,
        // a 45-byte need takes (45 + 7) / 8 * 8 = 48 bytes.
        const std::size_t size = (std::max(nodeSize, KEPT_NODE_SIZE) + align - 1) / align * align;
        // Once bounded, a common-size message with no spare left is refused instead of going to
        // the heap, and a long one is refused when the rest of the area is too small.
        if (nodeSize <= KEPT_NODE_SIZE || size > longSize_ - longUsed_) return nullptr;
        node = reinterpret_cast<AURenderEvent*>(longArea_ + longUsed_);
        longUsed_ += size;
        std::memset(static_cast<void*>(node), 0, size);
    } else {
        // calloc: zero-filled, aligned for any render event; a node may be longer
        // than the union when a long message runs on behind its header. Common
        // nodes get the common size, so any of them can be reused for any event.
        node = static_cast<AURenderEvent*>(std::calloc(1, std::max(nodeSize, KEPT_NODE_SIZE)));
        if (!node) return nullptr;
    }
    AUMIDIEvent& midi = node->MIDI;
    // Copying the header copies its `next` and inline data bytes as well, so the next two lines
    // reset them. The bytes past count then stay zero.
    midi = header;
    midi.next = nullptr;
    std::memset(midi.data, 0, sizeof midi.data);
    // The copy may run past the `data` member into the extra room that nodeSizeFor gave the node.
    if (count > 0) std::memcpy(reinterpret_cast<std::uint8_t*>(&midi) + dataOffset, bytes, count);
    // Linking at the tail keeps the events in append order.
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
        // The choice rests only on the stored length. With count 0, a node whose length fits the
        // common size goes back to the spare chain.
        const std::size_t size = nodeSizeFor(node->MIDI, 0);
        if (inLongArea(node)) {
            // taken back all at once below
        } else if (size <= KEPT_NODE_SIZE) {
            node->head.next = spare_;
            spare_ = node;
            ++spareCount_;
        } else {
            std::free(node);
        }
        node = following;
    }
    head_ = tail_ = nullptr;
    // Rewinding the area ends every node of the old list that sat in it; the next list reuses
    // those bytes.
    longUsed_ = 0;
}

void RenderEventList::reserve(std::size_t count, std::size_t longBytes) {
    // The list is emptied first so that no live node sits in the area this call may replace.
    clear();
    // The area only grows; a smaller request keeps the current area. If malloc fails, longSize_
    // becomes 0 and every long append is refused.
    if (longBytes > longSize_) {
        std::free(longArea_);
        longArea_ = static_cast<unsigned char*>(std::malloc(longBytes));
        longSize_ = longArea_ ? longBytes : 0;
    }
    // Only tops the spare chain up to count; spares already above count are kept.
    while (spareCount_ < count) {
        auto* node = static_cast<AURenderEvent*>(std::calloc(1, KEPT_NODE_SIZE));
        if (!node) break; // bounded to what could be made
        node->head.next = spare_;
        spare_ = node;
        ++spareCount_;
    }
    // The list is bounded even when fewer nodes or no area could be made.
    bounded_ = true;
}
