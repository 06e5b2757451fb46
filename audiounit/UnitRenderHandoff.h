#pragma once
// What the unit's render block hands to the main thread: the MIDI events it passed
// (for the monitor and a running take) and its own hold on the unit (so a unit the host let go of ends on the
// main thread, never on the render thread). Each goes through a preallocated
// single-producer ring: the render thread never calls the heap or waits for them.
// The main run loop empties the rings whenever it drains.
//
// The event ring takes what one render call can hand over (every channel message
// the mixer passes and every event a busy call kept); a message longer than a
// header holds has its bytes in a second, smaller ring. What still finds no room
// (the main thread fell behind by several calls) is counted and named in one line
// per render call.

#include "platform/audio/RenderTypes.h"
#include "platform/dispatch/DropLine.h"
#include "platform/dispatch/SpscRing.h"
#include "platform/foundation/URL.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <array>

class MOQ_Ornitone_Extension_AudioUnit;

class UnitRenderHandoff {
public:
    static constexpr std::size_t EVENT_BYTES = 1024;   // longer events are dropped and counted
    // Messages one render call may hand over, rounded up to a power of two (the mixer's
    // channel messages and a busy call's kept events are checked against it).
    static constexpr std::size_t EVENTS = 4096;
    // Of them, messages longer than a header's three bytes: few (the mixer keeps a
    // few kilobytes for them in one call).
    static constexpr std::size_t LONG_EVENTS = 256;
    // Recorder commands that may wait at once: as many as a script may send in one cycle.
    static constexpr std::size_t COMMANDS = 128;

    // ---- render thread ----
    // False (and counted) when the ring is full or the event too long.
    bool pushEvent(const AUMIDIEvent& event);
    // The recorder's commands, carried out on the main thread between the events
    // handed over before and after them. False (with a log line naming the command,
    // and a save's file) when the ring is full.
    bool pushRecorderStart(AUEventSampleTime time);
    bool pushRecorderStop();
    // Stops a take whose script no longer runs, with one line saying it was not saved.
    bool pushRecorderAbandon();
    // The path is copied into the command's own room (no heap call); an empty one
    // names no file, and the recorder says so. A script's save (`fromScript`) is
    // written only inside the places a script may change.
    bool pushRecorderSave(std::string_view path, bool fromScript = false);
    static constexpr std::size_t PATH_ROOM = 4096; // paths up to PATH_ROOM - 1 bytes
    // Hands the render call's hold on the unit over; when the ring is full the hold
    // ends here, which is safe while the host still holds the unit.
    void release(std::shared_ptr<MOQ_Ornitone_Extension_AudioUnit>&& unit);

    // ---- main thread ----
    // Passes the events on, in order; `unit` may be null once the host let go of it
    // (the events are then dropped).
    void drain(MOQ_Ornitone_Extension_AudioUnit* unit);
    void drainReleases();

    long droppedEvents() const { return droppedEvents_.load(std::memory_order_relaxed); }
    // Render thread, at the end of a call: one console line for the events dropped
    // since the last such line, when any were.
    void reportDrops();

private:
    enum class Kind : std::uint8_t { RecorderStart, RecorderStop, RecorderAbandon, RecorderSave };
    struct Command {
        Kind kind = Kind::RecorderStop;
        AUEventSampleTime time = 0;
        std::uint64_t mark = 0; // events handed over before it
        bool fromScript = false;
        std::size_t pathLength = 0;
        std::array<char, PATH_ROOM> path{}; // a save's file
    };
    bool pushCommand(Kind kind, AUEventSampleTime time, std::string_view path, bool fromScript = false);
    static void run(const Command& command, MOQ_Ornitone_Extension_AudioUnit* unit);
    struct Event {
        AUMIDIEvent header{}; // holds the bytes of a message of up to three
        bool longBytes = false; // the bytes are the next slot of longEvents_
    };
    struct LongBytes {
        std::uint8_t bytes[EVENT_BYTES];
    };
    dispatch::SpscRing<Event, EVENTS> events_;
    dispatch::SpscRing<LongBytes, LONG_EVENTS> longEvents_;
    dispatch::DropLine dropLine_; // render thread
    dispatch::SpscRing<Command, COMMANDS> commands_;
    std::uint64_t eventsPushed_ = 0;   // render thread
    std::uint64_t eventsDrained_ = 0;  // main thread
    std::unique_ptr<Command> heldCommand_; // main thread: taken, waiting for its events
    dispatch::SpscRing<std::shared_ptr<MOQ_Ornitone_Extension_AudioUnit>, 16> releases_;
    std::atomic<long> droppedEvents_{0};
};
