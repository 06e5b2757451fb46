/*
 * Hands the parsed MIDI events to the renderer buffer by buffer, as linked render-event lists. A
 * cursor only moves forward: events before a buffer are skipped, the events inside it are chained
 * through their own headers, and eventsFrom counts what the cursor has not yet passed.
 */
#include "tools/HostRenderEventList.h"

HostRenderEventList::HostRenderEventList(HostMIDIEventList events) : events_(std::move(events)) {}

const AURenderEvent* HostRenderEventList::eventsForBuffer(AUEventSampleTime startSample, AUAudioFrameCount frames) {
    const AUEventSampleTime end = startSample + static_cast<AUEventSampleTime>(frames);
    while (cursor_ < events_.size() && events_.sampleOffset(cursor_) < startSample) ++cursor_; // before this buffer
    AURenderEvent* head = nullptr;
    AURenderEvent* last = nullptr;
    for (; cursor_ < events_.size() && events_.sampleOffset(cursor_) < end; ++cursor_) {
        auto* event = reinterpret_cast<AURenderEvent*>(&events_.record(cursor_));
        event->head.next = nullptr;
        (last ? last->head.next : head) = event;
        last = event;
    }
    return head;
}

std::size_t HostRenderEventList::eventsFrom(AUEventSampleTime sample) const {
    std::size_t count = 0;
    for (std::size_t i = cursor_; i < events_.size(); ++i) count += events_.sampleOffset(i) >= sample ? 1 : 0;
    return count;
}
