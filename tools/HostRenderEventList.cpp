#include "tools/HostRenderEventList.h"

#include <algorithm>
#include <cstring>

HostRenderEventList::HostRenderEventList(const std::vector<HostMIDIEvent>& events) {
    nodes_.reserve(events.size());
    for (const auto& source : events) {
        // A SysEx message continues past the three data bytes of the record, in the same block.
        const std::size_t bytes = std::max(sizeof(AURenderEvent), offsetof(AUMIDIEvent, data) + source.bytes.size());
        Node node{source.sampleOffset, std::vector<std::max_align_t>((bytes + sizeof(std::max_align_t) - 1) /
                                                                      sizeof(std::max_align_t))};
        AUMIDIEvent& midi = node.event()->MIDI;
        midi.next = nullptr;
        midi.eventSampleTime = source.sampleOffset;
        midi.eventType = source.bytes.front() == 0xF0 ? AURenderEventMIDISysEx : AURenderEventMIDI;
        midi.reserved = 0;
        midi.length = static_cast<std::uint16_t>(source.bytes.size());
        midi.cable = 0;
        std::memcpy(reinterpret_cast<std::uint8_t*>(node.storage.data()) + offsetof(AUMIDIEvent, data),
                    source.bytes.data(), source.bytes.size());
        nodes_.push_back(std::move(node));
    }
}

const AURenderEvent* HostRenderEventList::eventsForBuffer(AUEventSampleTime startSample, AUAudioFrameCount frames) {
    const AUEventSampleTime end = startSample + static_cast<AUEventSampleTime>(frames);
    while (cursor_ < nodes_.size() && nodes_[cursor_].sampleTime < startSample) ++cursor_; // before this buffer
    AURenderEvent* head = nullptr;
    AURenderEvent* last = nullptr;
    for (; cursor_ < nodes_.size() && nodes_[cursor_].sampleTime < end; ++cursor_) {
        AURenderEvent* event = nodes_[cursor_].event();
        event->head.next = nullptr;
        (last ? last->head.next : head) = event;
        last = event;
    }
    return head;
}

std::size_t HostRenderEventList::eventsFrom(AUEventSampleTime sample) const {
    return static_cast<std::size_t>(std::count_if(nodes_.begin() + static_cast<std::ptrdiff_t>(cursor_), nodes_.end(),
                                                  [&](const Node& node) { return node.sampleTime >= sample; }));
}
