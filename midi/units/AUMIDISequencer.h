#pragma once
// The MIDI file player that plays inside the audio unit's render call. It holds
// a file as render-ready events with sample times (the file events), a queue of
// messages handed to it at run time (the realtime events), the transport, two
// speed factors and the channel and status filters. As a MIDI monitor it keeps
// the notes it left sounding, which it silences after a stop or a jump.
//
// Times: host samples (the render call's time stamp and every stamp it hands
// out) and file samples (file event times and the play position). One buffer of
// n host samples covers n x speed file samples, speed = tempoFactor x tempoRate.
//
// Threads. process() runs on the render thread and takes no lock that can
// block: the notes it left sounding live in its own fixed storage, published to
// other threads with try_lock only. Any thread may at any time: queue messages
// (sendEvent and the all-off operations), pause, continue, set the speed factors
// and flags, and read the flags, positions, durations, the current file and the
// running notes; those live in atomics, a lock-free queue and published copies.
// Everything that reads or replaces the file events or edits the filters
// (start, stop, seek, load requests, setEventList, setChannel, the mute
// operations, reset, getSpecialEvents) runs on the render thread or while no
// render call runs, as the audio unit's command step and render-resource release
// do. Other threads read the file events through getEventList(), a published
// list whose events the render thread never changes (a channel move replaces the
// events it moves), and seek with requestSeek().
//
// Files are never read on the render thread: a load request is carried out on
// the main run loop, and the converted events are taken over at the start of a
// later process() (or processInternal()) call, or at the next loop wrap for a
// load that waits for it. Replaced events and sequences are freed on the main
// run loop.

#include "midi/events/AUMIDIMonitor.h"
#include "midi/units/AUMIDISequencerDelegate.h"
#include "midi/units/PlayerFileWork.h"
#include "midi/units/RealtimeEventQueue.h"
#include "midi/units/RunningNoteStore.h"
#include "midi/events/RenderEventList.h"
#include "platform/foundation/URL.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

class MIDIInputRoom;
class MIDISequence16;
class MIDIPhraseArranger;
class MusicSequence;

class AUMIDISequencer : public AUMIDIMonitor {
public:
    AUMIDISequencer();
    ~AUMIDISequencer() override;

    // Back to the empty, stopped player (keeps sample rate, rate, cable, delegate).
    void reset() override;

    // -- Properties ----------------------------------------------------------
    // Set it while no render call runs.
    std::shared_ptr<AUMIDISequencerDelegate> delegate;
    // false: every load moves the file's channel messages to currentChannel.
    std::atomic<bool> isMultiChannel{true};
    // After the last event: true starts again from the top, false stops.
    std::atomic<bool> isLooping{false};
    std::atomic<std::uint8_t> currentChannel{0};
    std::atomic<std::int64_t> loopCount{0};
    // True while the player produces no file events.
    std::atomic<bool> stopped{true};
    // The next render call silences the sounding notes first.
    std::atomic<bool> seeking{false};
    // MIDI channels whose file events play.
    std::vector<std::uint8_t> channelFilter;
    // Kinds (status & 0xF0) whose file events do not play.
    std::vector<std::uint8_t> statusFilter;
    std::atomic<std::int64_t> currentEventIndex{0};

    // The file of the last load request; none when absent or never asked for.
    std::optional<foundation::URL> currentFile() const;
    void setCurrentFile(std::optional<foundation::URL> url);

    // File events are produced only in calls whose time is above it.
    std::int64_t getSuspendTime() const { return suspendTime.load(); }
    void setSuspendTime(std::int64_t time) { suspendTime = time; }
    std::uint8_t getCable() const { return cable; }
    double getSamplerate() const { return samplerate.load(); }
    // Copies of the meta events passed during playback, stamped with their render
    // time, since the last load or start (at most SPECIAL_EVENT_ROOM of them).
    std::vector<AUMIDIEventExRef> getSpecialEvents() const;
    static constexpr std::size_t SPECIAL_EVENT_ROOM = 2048;
    // Head of the list handed out by the latest process(); null when none.
    const AURenderEvent* getLastResult() const { return lastResult.head(); }
    bool getIsLoadPending() const { return isLoadPending.load(); }

    // -- File events ---------------------------------------------------------
    // Only later loads use it; loaded events keep their sample times.
    void setSamplerate(double rate);
    // Any thread: the file events as last put in place or changed. They are the
    // player's own: read them, change none.
    std::vector<AUMIDIEventExRef> getEventList() const;
    // Puts converted file events in place (ascending sample times) as a load
    // does once it has read its file: position and index back to the start,
    // the single-channel move applied, the pending flag cleared, the delegate told.
    void setEventList(std::vector<AUMIDIEventExRef> events);
    AUMIDIEventExRef getCurrentEvent() const;
    std::size_t getFileEventCount() const { return fileEvents.size(); }
    std::int64_t getCurrentEventIndex() const { return currentEventIndex.load(); }
    // True when no file location is set; the file events are not consulted.
    bool isEmpty() const { return !currentFile().has_value(); }
    // Requests a load of a Standard MIDI File: stops the player, resets the tempo
    // factor and sets the current file at once; the file is read on the main run
    // loop and taken over at the start of the next process() call after that
    // (`force`), else at the next wrap of a looping player. A start requested
    // while a forced load is outstanding begins when its events arrive.
    void loadMIDIFile(const foundation::URL& url, bool force);
    // The same for a file-system path, without a heap call: for the render thread.
    // The current file follows when the main run loop takes the request.
    void loadMIDIFile(std::string_view path, bool force);
    // Loads the events of the given platform sequence (kept, never disposed of)
    // as a forced load does a file's; the current file stays as it is.
    void loadSequence(const MusicSequence& musicSequence);
    // The sequence of the last taken-over load; an empty one before the first.
    std::shared_ptr<MIDISequence16> getSequence() const { return sequence.load(); }
    // Tempo events of the current sequence's tempo track at the current rate.
    std::vector<AUMIDIEventExRef> getTempoEvents() const;
    // For channels 0 to 15 the program the loaded file last set; 0 otherwise.
    std::uint8_t getPatchForChannel(std::uint8_t channel) const;
    // The phrase arranger, made empty with the player.
    std::shared_ptr<MIDIPhraseArranger> arranger;
    // Hands the arranger an empty path for tracks 0 and 1; its track loading reads
    // no files, so neither the arranger nor the player changes.
    void loadArranger();
    // Writes the current sequence as a Standard MIDI File.
    void saveMIDIFile(const foundation::URL& url);
    // A second format for saving the player's events does not exist: writes nothing.
    void saveMIDIFile2(const foundation::URL& url);
    // Counts the loads taken over (the matrix starts a player once per load).
    std::uint64_t getLoadGeneration() const { return loadGeneration.load(); }
    // True while a forced load has been asked for and not yet taken over.
    bool isLoadOutstanding() const { return outstandingLoad.load() > resolvedLoad.load(); }
    // Prints the file events.
    void dumpout() const;

    // -- Render time (render thread) -----------------------------------------
    // The file events one process() call sends, together with the note-offs and
    // queued messages already in its list (at least FILE_EVENTS_LEAST of them),
    // and those it looks at: events due beyond them, or finding no room left in
    // the receiver, are overdue and lead the next calls, in their order, stamped
    // at the start of the buffer.
    static constexpr std::size_t FILE_EVENTS_PER_CALL = 1024;
    static constexpr std::size_t FILE_EVENTS_LEAST = 256;
    static constexpr std::size_t FILE_EVENTS_LOOKED_PER_CALL = 4 * FILE_EVENTS_PER_CALL;
    // Frees the previous list, then returns this buffer's events: note-offs for
    // notes left sounding by a stop or jump, the queued messages, then the file
    // events of the buffer. Null when nothing was produced. The list stays the
    // player's: a reader uses it within this render call and never frees it.
    // `room`, when given, is the receiver's input in this call: each message takes
    // a slot there at its own time, or at the first later time with one free (the
    // file events keep their order); what finds none waits for the next calls, as
    // the events beyond FILE_EVENTS_PER_CALL do. Without it nothing is bounded.
    virtual const AURenderEvent* process(std::int64_t time, std::int64_t frameCount, MIDIInputRoom* room = nullptr);
    // The buffer's file events as values: no speed, no clamping, no queue.
    virtual std::vector<AUMIDIEvent> processInternal(std::int64_t time, std::int64_t frameCount);
    // The same, appended to `into`, whose storage the caller keeps between calls.
    void processInternal(std::int64_t time, std::int64_t frameCount, std::vector<AUMIDIEvent>& into);
    // Drops the queued messages unsent (for owners that never send the queue).
    void discardRealtimeEvents();

    // The notes the player has sent and not ended, as last published.
    std::vector<AUMIDIEventExRef> runningNotes() const;
    std::vector<AUMIDIEventExRef> getRunningNotes() const { return runningNotes(); }
    std::int64_t getRunningNotesCount() const { return static_cast<std::int64_t>(sounding.count()); }
    void deallocateRealtimeEventListHead() { lastResult.clear(); }

    // -- Realtime events (any thread) ----------------------------------------
    // Queues (status + channel, data1, data2) for the next process() call.
    void sendEvent(std::uint8_t channel, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // Queues up to the first three bytes as a system-exclusive event.
    void sendEvent(const std::vector<std::uint8_t>& data);
    void allNotesOff(std::uint8_t channel);
    void allNotesOff();
    void allSoundsOff(std::uint8_t channel);
    void allSoundsOff();
    void resetProgram(std::uint8_t channel);
    void resetPrograms();
    void resetControllers(std::uint8_t channel);
    void resetControllers();

    // -- Channels (render thread or idle) --------------------------------------
    void setChannel(std::uint8_t channel);
    void solo(std::uint8_t channel);
    void mute(std::uint8_t channel);
    void unmute(std::uint8_t channel);
    void unmuteAll();
    void muteAll();
    // Transposing file events is not defined: it leaves everything as it is.
    void transpose(std::int64_t semitones);

    // -- Positions and speed (any thread) --------------------------------------
    std::int64_t getCurrentPositionInSamples() const { return sequencerPositionV.load(); }
    std::int64_t getDurationInSamples() const { return durationInSamples.load(); }
    double getCurrentPositionInBeats() const { return getProgress() * getDurationInBeats(); }
    double getDurationInBeats() const { return durationInBeats.load(); }
    double getPositionInSeconds() const;
    double getDurationInSeconds() const;
    double getCurrentTimeInSeconds() const;
    double getProgress() const;
    void setTempoFactor(double value);
    double getTempoFactor() const { return tempoFactor.load(); }
    void setRate(double value);
    double getRate() const { return tempoRate.load(); }

    // -- Transport -------------------------------------------------------------
    void start(std::int64_t time);
    void stop();
    void pause();   // any thread
    void _continue(); // any thread
    bool isPlaying() const { return !stopped; }
    void seekToPosition(double value);
    void seekToEvent(std::int64_t index);
    // Any thread: the position moves at once, the next render call finds its event.
    void requestSeek(double value);

private:
    // The MIDI channels the sequencer plays and silences.
    static constexpr std::uint8_t CHANNELS = 16;
    void rewind();
    // Takes over a converted file that is ready: forced ones always, waiting ones
    // only `atWrap`.
    void takeOverLoads(std::int64_t time, bool atWrap);
    void adopt(std::unique_ptr<LoadedFile> file, std::int64_t time);
    void beginPendingStart(std::int64_t time);
    void requestLoad(PlayerFileWork::Request& request);
    PlayerFileWork::Request scratchRequest; // where a load request is put together
    // Empties the file events and puts index and positions at the start.
    void clearFileEvents();
    void updateDurations();
    // Publishes the list getEventList() hands out, sharing the events (not in
    // steady rendering: loads, stops and channel moves only).
    void publishEvents();
    void addRealtimeEvent(const AUMIDIEvent& event);
    // The end of the file inside process(): stop, or wrap when looping.
    void endOfFile(std::int64_t lastEventTime, bool applyPendingLoad);
    void warnClamped(bool late, std::int64_t time, std::int64_t bound, std::int64_t upper, std::int64_t stamp,
                     double speed) const;

    std::atomic<double> samplerate{48000.0};
    std::shared_ptr<PlayerFileWork> fileWork = PlayerFileWork::create();
    std::atomic<std::shared_ptr<MIDISequence16>> sequence;
    std::array<std::atomic<std::uint8_t>, 16> patches{};
    std::unique_ptr<LoadedFile> waitingLoad; // converted, waits for the next wrap
    std::uint64_t requestedLoads = 0;
    // Generations (render side): the last waiting load asked for, the last one
    // whose result arrived, and the load before which none waits any more.
    std::uint64_t waitingAsked = 0;
    std::uint64_t waitingSeen = 0;
    std::uint64_t voidedBefore = 0;
    std::atomic<std::uint64_t> outstandingLoad{0}; // generation of the last forced request
    std::atomic<std::uint64_t> resolvedLoad{0};
    std::atomic<std::uint64_t> loadGeneration{0};
    bool startPending = false;
    bool silencing = false; // note-offs of a stop or jump still wait for room
    // Where the queue stood after the last stop's resets, and whether all of them
    // found room: a stop that finds nothing queued since, and that set not yet
    // wholly sent, would only repeat them.
    unsigned long resetPushMark = ~0ul;
    bool resetSetWhole = false;
    RunningNoteStore sounding;
    // Meta events met during playback: the file event's index and the stamp.
    struct SpecialEvent {
        std::size_t index;
        std::int64_t stamp;
    };
    std::array<SpecialEvent, SPECIAL_EVENT_ROOM> specialEvents{};
    std::size_t specialCount = 0;
    std::atomic<double> tempoFactor{1.0};
    std::atomic<double> tempoRate{1.0};
    std::vector<AUMIDIEventExRef> fileEvents;
    // The lists other threads read: swapped under publishMutex, which the render
    // thread only tries (a busy one leaves the list for its next call).
    std::shared_ptr<const std::vector<AUMIDIEventExRef>> publishedEvents;
    std::shared_ptr<const std::vector<AUMIDIEventExRef>> unpublishedEvents;
    std::atomic<bool> publishPending{false};
    mutable std::mutex publishMutex;
    void tryPublish();
    std::atomic<bool> seekRequested{false};
    std::atomic<double> requestedSeek{0.0};
    // Cached from fileEvents so that other threads can read them.
    std::atomic<std::int64_t> durationInSamples{0};
    std::atomic<double> durationInBeats{0.0};
    RealtimeEventQueue realtimeEvents;
    std::atomic<std::int64_t> sequencerStartTime{0};
    std::atomic<std::int64_t> sequencerPosition{0};
    std::atomic<std::int64_t> sequencerPositionV{0};
    std::atomic<bool> isLoadPending{false};
    std::atomic<std::int64_t> currentSampleTime{0};
    std::atomic<std::int64_t> currentFrames{512};
    std::atomic<std::int64_t> pausedSampletime{0};
    const std::uint8_t cable = 1;
    std::atomic<std::int64_t> suspendTime{0};
    RenderEventList lastResult;
    // File events up to this file time that a full call left: they lead the next one.
    static constexpr std::int64_t NONE_OVERDUE = std::numeric_limits<std::int64_t>::min();
    std::int64_t overdueUntil = NONE_OVERDUE;
};
