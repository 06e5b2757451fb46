#pragma once
// What the unit's render block hands to the main thread: the MIDI events it passed
// (for the monitor and a running take) and its own hold on the unit (so a unit the host let go of ends on the
// main thread, never on the render thread). Each goes through a preallocated
// single-producer ring: the render thread never calls the heap or waits for them.
// The main run loop empties the rings whenever it drains.

#include "platform/audio/RenderTypes.h"
#include "platform/dispatch/SpscRing.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class MOQ_Ornitone_Extension_AudioUnit;

class UnitRenderHandoff {
public:
    static constexpr std::size_t EVENT_BYTES = 1024;   // longer events are dropped and counted

    // ---- render thread ----
    // False (and counted) when the ring is full or the event too long.
    bool pushEvent(const AUMIDIEvent& event);
    // Hands the render call's hold on the unit over; when the ring is full the hold
    // ends here, which is safe while the host still holds the unit.
    void release(std::shared_ptr<MOQ_Ornitone_Extension_AudioUnit>&& unit);

    // ---- main thread ----
    // Passes the events on, in order; `unit` may be null once the host let go of it
    // (the events are then dropped).
    void drain(MOQ_Ornitone_Extension_AudioUnit* unit);
    void drainReleases();

    long droppedEvents() const { return droppedEvents_.load(std::memory_order_relaxed); }

private:
    struct Event {
        AUMIDIEvent header{};
        std::uint16_t length = 0;
        std::uint8_t bytes[EVENT_BYTES];
    };
    dispatch::SpscRing<Event, 512> events_;
    dispatch::SpscRing<std::shared_ptr<MOQ_Ornitone_Extension_AudioUnit>, 16> releases_;
    std::atomic<long> droppedEvents_{0};
};
