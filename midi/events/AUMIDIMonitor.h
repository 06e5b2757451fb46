#pragma once
// A store of MIDI events with bookkeeping of the notes that are sounding and of
// the sustain pedal per channel. The list-changing operations run one at a time
// on the monitor's own serial queue, the caller waiting until they are done.
// The stored lists are also guarded by a lock, so the getters hand out
// snapshots that are safe to take from any thread while another one stores.
//
// Base of the file player and the recorder. A subclass overrides reset(),
// calls the base reset() from it, and ends its own constructor with reset():
// the base constructor cannot reach the override.

#include "midi/events/AUMIDIEventEx.h"
#include "platform/dispatch/SerialQueue.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

class AUMIDIMonitor {
public:
    static constexpr std::int64_t MAXEVENTS = 512;

    AUMIDIMonitor();
    virtual ~AUMIDIMonitor() = default;
    AUMIDIMonitor(const AUMIDIMonitor&) = delete;
    AUMIDIMonitor& operator=(const AUMIDIMonitor&) = delete;

    // When true the monitor empties itself once more than MAXEVENTS events are stored.
    std::atomic<bool> autoClear{true};

    // Empties the stored events and running notes and lifts every pedal.
    virtual void reset();
    // Stores a copy of the event (cable 0, no successor) and tracks it.
    virtual void addMonitoring(const AUMIDIEventEx& event);
    virtual std::int64_t getSize();
    virtual std::vector<AUMIDIEventExRef> getEvents();
    // Removes and returns the oldest stored event; null when there is none.
    virtual AUMIDIEventExRef popMonitoring();
    // The work of the base reset(), without a subclass's additions.
    virtual void clearMonitoring();
    // Orders the stored events by sample time, keeping the order of equal times.
    virtual void sort();

    // Running-note and sustain bookkeeping for one event; keeps a reference to it
    // when it counts as sounding.
    void trackEvents(const AUMIDIEventExRef& event);
    std::int64_t getRunningNotesCount();
    std::vector<AUMIDIEventExRef> getRunningNotes();

    // Snapshots and replacement of the lists, for subclasses and owners.
    std::vector<AUMIDIEventExRef> inputList();
    void setInputList(std::vector<AUMIDIEventExRef> events);
    std::vector<AUMIDIEventExRef> runningNotes();
    void setRunningNotes(std::vector<AUMIDIEventExRef> notes);
    bool isSustained(std::uint8_t channel);

    const std::string& queueLabel() const { return queue.label(); }

    // Note off, note on and polyphonic key pressure.
    static bool isNote(const AUMIDIEvent& event);
    static bool isNote(const AUMIDIEventEx& event) { return isNote(*event.pEvent()); }
    static bool isController(const AUMIDIEvent& event);
    static bool isController(const AUMIDIEventEx& event) { return isController(*event.pEvent()); }
    static bool isController(const AUMIDIEvent& event, std::uint8_t controller);
    static bool isController(const AUMIDIEventEx& event, std::uint8_t controller) {
        return isController(*event.pEvent(), controller);
    }

private:
    static bool isNoteOn(const AUMIDIEvent& event);
    static bool isNoteOff(const AUMIDIEvent& event);

    // Callers hold `lock`.
    void clearLocked();
    void trackLocked(const AUMIDIEventExRef& event);
    void addNote(const AUMIDIEventExRef& event);
    void removeNote(const AUMIDIEvent& event);

    std::mutex lock;
    std::vector<AUMIDIEventExRef> inputList_;
    std::vector<AUMIDIEventExRef> runningNotes_;
    std::array<bool, 16> isSustained_{};
    dispatch::SerialQueue queue{"com.qelmarin.aumidi-queue"};
};
