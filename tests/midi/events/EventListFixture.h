/*
 * Builds host-style render-event lists in owned heap blocks and flattens lists back into
 * comparable NodeView values. midi and parameter each allocate a zeroed block, fill its header and
 * link it after the current tail. blocks_ owns every block, so the pointers in the list stay valid
 * as long as the HostList lives. readList walks the next pointers, reading each event through its
 * MIDI view; timesOf and statusesOf project single fields from that result.
 */
#pragma once
// Builds render-event lists the way a host hands them over (each event one
// block, the bytes of a long message running on behind its header) and reads
// the lists the stages return.

#include "midi/events/RenderEventList.h"

#include <cstring>
#include <memory>
#include <vector>

namespace moqtest {

struct NodeView {
    AUEventSampleTime time;
    AURenderEventType type;
    std::uint8_t reserved;
    std::uint16_t length;
    std::uint8_t cable;
    std::vector<std::uint8_t> bytes; // `length` bytes, at least the three of the header

    bool operator==(const NodeView&) const = default;
};

class HostList {
public:
    HostList& midi(AUEventSampleTime time, std::vector<std::uint8_t> bytes,
                   AURenderEventType type = AURenderEventType::MIDI, std::uint8_t cable = 0, std::uint8_t reserved = 0) {
        // The block reaches from the header to the data plus at least 3 bytes. A longer message
        // runs on past the header, for example offsetof(AUMIDIEvent, data) + 6 for a 6-byte SysEx.
        auto& block = newBlock(offsetof(AUMIDIEvent, data) + std::max<std::size_t>(bytes.size(), 3));
        auto* ev = reinterpret_cast<AURenderEvent*>(block.get());
        ev->MIDI.eventSampleTime = time;
        ev->MIDI.eventType = type;
        ev->MIDI.reserved = reserved;
        // The length is cast to 16 bits, so more than 65535 bytes wraps.
        ev->MIDI.length = static_cast<std::uint16_t>(bytes.size());
        ev->MIDI.cable = cable;
        std::memcpy(block.get() + offsetof(AUMIDIEvent, data), bytes.data(), bytes.size());
        return link(ev);
    }
    HostList& parameter(AUEventSampleTime time, AURenderEventType type = AURenderEventType::Parameter) {
        auto* ev = reinterpret_cast<AURenderEvent*>(newBlock(0).get());
        ev->parameter.eventSampleTime = time;
        ev->parameter.eventType = type;
        // Seen through the MIDI view, these fields read as a 3-byte Note On.
        ev->parameter.reserved[1] = 3;
        ev->parameter.rampDurationSampleFrames = 0x643C9000;
        return link(ev);
    }
    const AURenderEvent* head() const { return head_; }

private:
    std::unique_ptr<std::uint8_t[]>& newBlock(std::size_t size) {
        // Every block is at least one AURenderEvent, and make_unique<uint8_t[]> zero-fills it, so
        // unset fields and the last event's successor read as zero or null.
        blocks_.push_back(std::make_unique<std::uint8_t[]>(std::max(size, sizeof(AURenderEvent))));
        return blocks_.back();
    }
    HostList& link(AURenderEvent* ev) {
        // The first event becomes the head; each later one is hooked onto the previous tail's next
        // pointer.
        if (tail_) tail_->head.next = ev; else head_ = ev;
        tail_ = ev;
        return *this;
    }
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    AURenderEvent* head_ = nullptr;
    AURenderEvent* tail_ = nullptr;
};

inline std::vector<NodeView> readList(const AURenderEvent* head) {
    std::vector<NodeView> nodes;
    for (const AURenderEvent* ev = head; ev; ev = ev->head.next) {
        const AUMIDIEvent& m = ev->MIDI;
        const std::uint8_t* bytes = RenderEventList::bytesOf(m);
        nodes.push_back({m.eventSampleTime, m.eventType, m.reserved, m.length, m.cable,
                         std::vector<std::uint8_t>(bytes, bytes + std::max<std::size_t>(m.length, 3))});
    }
    return nodes;
}

inline std::vector<AUEventSampleTime> timesOf(const AURenderEvent* head) {
    std::vector<AUEventSampleTime> times;
    for (const auto& n : readList(head)) times.push_back(n.time);
    return times;
}

inline std::vector<std::uint8_t> statusesOf(const AURenderEvent* head) {
    std::vector<std::uint8_t> s;
    // bytes[0] always exists because readList keeps at least three bytes.
    for (const auto& n : readList(head)) s.push_back(n.bytes[0]);
    return s;
}

} // namespace moqtest
