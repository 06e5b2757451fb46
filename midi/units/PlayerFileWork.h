#pragma once
// The file work of a file player, done off the render thread. The render thread
// asks (request()); the main run loop reads and converts the files in the order
// asked for and hands every result back, in that order, through a lock-free ring
// (takeReady()), so the player sees each load it asked for, forced or waiting,
// and decides itself which one wins; what the render thread lets go of goes back
// through a ring and is freed on the main run loop (discard()).
//
// Made with create(), which hooks it onto the main run loop; the hook holds it
// weakly and keeps it alive while it runs, so a load that outlives its player
// does no harm. Threads: request(), takeReady(), discard() from the player's
// render side (one thread at a time); the rest on the main run loop.

#include "midi/events/AUMIDIEventEx.h"
#include "platform/dispatch/SpscRing.h"
#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/URL.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MIDISequence16;

// A file converted for the player, or the news that it was missing.
struct LoadedFile {
    std::uint64_t generation = 0;
    bool force = true;
    bool missing = false;
    std::vector<AUMIDIEventExRef> events;
    // The list that other threads read through the player's getEventList(): the same
    // events, which nothing changes once they are published.
    std::shared_ptr<const std::vector<AUMIDIEventExRef>> published;
    std::shared_ptr<MIDISequence16> sequence;
    std::array<std::uint8_t, 16> patches{}; // program per channel, as the file last set it
};

class PlayerFileWork {
public:
    struct Request {
        std::uint64_t generation = 0;
        std::shared_ptr<const foundation::URL> url; // none: a sequence handed in
        std::shared_ptr<MIDISequence16> sequence;   // set instead of url by loadSequence
        double samplerate = 48000.0;
        bool force = true;
        bool multiChannel = true;
        std::uint8_t channel = 0;
        std::uint8_t cable = 1;
    };

    // The largest Standard MIDI File the player reads. Every event of a file is held
    // several times over while it loads (music sequence, node tree, render events and
    // their published copies) and twice while it plays (music sequence and render
    // events), a few hundred bytes an event, so the player takes far less than the
    // sequence reader does. The densest file at this size (empty SysEx messages,
    // three bytes each) peaks at 192 MB of heap while it loads, and the process
    // keeps that memory while the file plays: about 210 MB resident above the
    // host's own, where twice the size held over 400 MB. midiunits_bench
    // (PlayerFileAtLimit) measures each kind of event at this size.
    static constexpr std::uint64_t FILE_LIMIT = foundation::readlimit::MB / 2;

    static std::shared_ptr<PlayerFileWork> create();
    ~PlayerFileWork();
    PlayerFileWork(const PlayerFileWork&) = delete;
    PlayerFileWork& operator=(const PlayerFileWork&) = delete;

    // Loads that may wait at once: as many as a script may send in one cycle.
    static constexpr std::size_t RING = 128;

    // -- player side -----------------------------------------------------------
    // Queues a load; false when too many are waiting (nothing is queued then).
    bool request(Request&& request);
    // The oldest result not yet taken; null when none is ready.
    std::unique_ptr<LoadedFile> takeReady();
    void discard(std::unique_ptr<LoadedFile> file);
    // The file of the last request; cleared on the main run loop when it is missing.
    std::shared_ptr<const foundation::URL> currentFile() const { return currentFile_.load(); }
    void setCurrentFile(std::shared_ptr<const foundation::URL> url) { currentFile_.store(std::move(url)); }

    // -- main run loop ---------------------------------------------------------
    // Carries out the waiting requests in order (as many as results can wait to be
    // taken; the rest at a later turn) and frees what was handed back.
    void runPending();
    // A sequence turned into the player's events, as a load does it.
    static std::unique_ptr<LoadedFile> convert(const std::shared_ptr<MIDISequence16>& sequence,
                                               const Request& request);

protected:
    PlayerFileWork() = default;

private:
    void load(Request& request);
    // The player's one open of a file: the limit's check and the read use the same descriptor.
    static foundation::FileReadStatus readFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                                               std::string& refusal);
    void freeReleased();
    void hand(std::unique_ptr<LoadedFile> file);

    std::uint64_t hook_ = 0;
    dispatch::SpscRing<Request, RING> requests_;
    dispatch::SpscRing<LoadedFile*, RING> ready_;
    std::atomic<std::size_t> readyCount_{0}; // results handed and not yet taken
    dispatch::SpscRing<LoadedFile*, RING> released_;
    std::atomic<std::shared_ptr<const foundation::URL>> currentFile_;
};
