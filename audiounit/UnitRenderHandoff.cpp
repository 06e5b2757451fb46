#include "audiounit/UnitRenderHandoff.h"

#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"
#include "midi/events/AUMIDIEventEx.h"
#include "midi/events/AUMIDIMonitor.h"
#include "midi/units/AUMIDIRecorder.h"

#include <cstring>

bool UnitRenderHandoff::pushEvent(const AUMIDIEvent& event) {
    if (event.length > EVENT_BYTES) {
        droppedEvents_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // The bytes of a list event follow its header: data[] holds the first of them.
    const bool pushed = events_.emplace([&](Event& slot) {
        slot.header = event;
        slot.header.next = nullptr;
        slot.length = event.length;
        std::memcpy(slot.bytes, event.data, event.length);
    });
    if (!pushed) droppedEvents_.fetch_add(1, std::memory_order_relaxed);
    return pushed;
}

void UnitRenderHandoff::release(std::shared_ptr<MOQ_Ornitone_Extension_AudioUnit>&& unit) {
    if (!releases_.push(std::move(unit))) unit.reset();
}

void UnitRenderHandoff::drainReleases() {
    while (releases_.consume([](std::shared_ptr<MOQ_Ornitone_Extension_AudioUnit>& held) { held.reset(); })) {
    }
}

void UnitRenderHandoff::drain(MOQ_Ornitone_Extension_AudioUnit* unit) {
    while (events_.consume([unit](Event& slot) {
        if (!unit) return;
        const AUMIDIEventEx copy(slot.header.eventType, slot.bytes, slot.length, slot.header.eventSampleTime);
        unit->monitor->addMonitoring(copy);
        if (unit->recorder->isRecording()) unit->recorder->record(copy);
    })) {
    }
}
