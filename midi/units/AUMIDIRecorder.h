#pragma once
// The MIDI recorder inside the audio unit: a MIDI monitor that, while a take
// runs, keeps a copy of every MIDI event handed to it with its sample time made
// relative to the start of the take, and saves the take on request.
//
// Threads. start(), stop(), save() and record() run on the main run loop, in
// the order the render thread handed the commands and events over, so a save
// writes exactly what was recorded before it; isRecording() and the queries on
// any thread. The take's state (recording, start time) is written as one unit
// that a reader never sees half done: record() cannot pair a running take with
// the start time of the next one, and a writer never waits for a reader. The
// take list itself is guarded by the monitor's queue and lock.

#include "midi/events/AUMIDIMonitor.h"
#include "platform/foundation/SandboxFiles.h"
#include "platform/foundation/URL.h"

#include <atomic>
#include <cstdint>
#include <memory>

class MIDIRecorder;

class AUMIDIRecorder : public AUMIDIMonitor {
public:
    AUMIDIRecorder();
    ~AUMIDIRecorder() override = default;

    // Empties the take and ends recording; start time and position back to 0.
    void reset() override;

    // The rate of the take: half of it makes one beat in the saved file.
    void setSamplerate(double rate) { samplerate = rate; }
    double getSamplerate() const { return samplerate.load(); }
    // Throws the previous take away and records from `time` on.
    void start(std::int64_t time);
    // Ends the take and keeps it for saving.
    void stop();
    // Ends a take whose script no longer runs, as stop() does, with one line saying
    // it was not saved; nothing when no take runs.
    void abandon();
    // Does nothing: a take is stopped, not paused.
    void pause() {}
    // While recording, stores a copy of the event at its time relative to the
    // start, unless it is a note on or off of note number 0.
    void record(const AUMIDIEventEx& event);
    // True for an event that is never recorded: note on or off of note number 0.
    static bool filterGhostNotes(const AUMIDIEventEx& event);
    // Relative time of the last recorded event; 0 before the first, after stop and reset.
    std::int64_t getPosition() const { return eventPosition.load(); }
    std::int64_t getCount() { return getSize(); }
    std::int64_t getStartTime() const { return readTake().startTime; }
    bool isRecording() const { return readTake().started; }
    // Writes the take as a Standard MIDI File at `url`, replacing a file there,
    // through a fresh recorder sequence; the take is kept. An empty URL, or a file
    // that cannot be written, is reported in one line that names it and says why.
    void save(const foundation::URL& url);
    // A save a script asked for: the file must lie inside `places` (what a script
    // may change) and is written beneath its place, so no link leads out of it.
    // `asWritten` is the path as the script gave it: one that names a folder (it
    // ends in '/', '.' or '..') never replaces the file it would otherwise reach.
    void save(const foundation::URL& url, const foundation::WritablePlaces& places, const std::string& asWritten);
    // The recorder sequence of the last save (none before the first).
    std::shared_ptr<MIDIRecorder> getRecorder() const { return recorder; }

private:
    void saveTake(const foundation::URL& url, const foundation::WritablePlaces* places);
    struct Take {
        bool started;
        std::int64_t startTime;
    };
    Take readTake() const;
    // One writer at a time (the main run loop, or any thread while it does not run).
    void writeTake(bool started, std::int64_t startTime);

    // Odd while a write is under way.
    std::atomic<std::uint64_t> takeVersion{0};
    std::atomic<bool> isStarted{false};
    std::atomic<std::int64_t> startTime{0};
    std::atomic<std::int64_t> eventPosition{0};
    std::atomic<double> samplerate{48000.0};
    std::shared_ptr<MIDIRecorder> recorder;
};
