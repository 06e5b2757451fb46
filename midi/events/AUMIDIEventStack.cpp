/*
 * Builds every pooled event in the constructor; next() hands them out in turn and wraps to the
 * first after the last.
 */
#include "midi/events/AUMIDIEventStack.h"

AUMIDIEventStack::AUMIDIEventStack() {
    items.reserve(MAXEVENTS);
    const std::vector<std::uint8_t> zeros(AUMIDIEventEx::MAXBYTES, 0);
    for (std::int64_t i = 0; i < MAXEVENTS; ++i)
        items.push_back(std::make_shared<AUMIDIEventEx>(AURenderEventType::MIDI, zeros, AUMIDIEventEx::MAXBYTES, 0));
}

const AUMIDIEventExRef& AUMIDIEventStack::next() {
    if (currentIndex >= static_cast<std::int64_t>(items.size())) currentIndex = 0;
    return items[currentIndex++];
}
