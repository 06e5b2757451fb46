#pragma once
// The file work of a file player, done off the render thread. The render thread
// asks (request()) with the file's path copied into the request's own room: no
// heap call. A load that a later one replaces before it is read is never read: a
// forced load replaces every load asked for before it, a waiting load the waiting
// one before it. So at most the newest forced load and the newest waiting load
// after it wait; the render side keeps those two in place while the ring to the
// main run loop is full. The main run loop reads and converts what is left, in the
// order asked for, only while no earlier result waits to be taken, and hands each
// result back through a lock-free ring (takeReady()): the player holds at most the
// file it plays and the newest one pending, however many loads it is asked for.
// What the render thread lets go of goes back through a ring and is freed on the
// main run loop (discard()).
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
#include <mutex>
#include <string>
#include <string_view>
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
    // Room for a path of up to PATH_ROOM - 1 bytes, as long as a script may name.
    static constexpr std::size_t PATH_ROOM = 4096;
    struct Request {
        std::uint64_t generation = 0;
        bool named = false; // a file's path; else a sequence handed in
        std::size_t pathLength = 0;
        std::array<char, PATH_ROOM> path{};
        std::shared_ptr<MIDISequence16> sequence; // set instead of a path by loadSequence
        double samplerate = 48000.0;
        bool force = true;
        bool multiChannel = true;
        std::uint8_t channel = 0;
        std::uint8_t cable = 1;

        // False (nothing kept) for a path of PATH_ROOM bytes or more.
        bool setPath(std::string_view text);
        std::string_view pathView() const { return {path.data(), pathLength}; }
        // Copies everything but the room the path does not use.
        void copyFrom(const Request& other);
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

    // Results and released files that may wait at once.
    static constexpr std::size_t RING = 128;
    // Requests on their way to the main run loop; the rest wait, replaced, on the render side.
    static constexpr std::size_t REQUEST_RING = 4;

    // -- player side -----------------------------------------------------------
    // Queues a load in place of the loads it replaces; never refuses one.
    void request(const Request& request);
    // The oldest result not yet taken; null when none is ready. Hands the requests
    // that waited for room on first.
    std::unique_ptr<LoadedFile> takeReady();
    void discard(std::unique_ptr<LoadedFile> file);
    // Loads asked for before `generation` are neither read nor named the current file.
    void voidBefore(std::uint64_t generation);

    // -- any thread but the render thread --------------------------------------
    // The file of the last request the main run loop took (or the caller named at
    // once); cleared when it is missing.
    std::shared_ptr<const foundation::URL> currentFile() const;
    void setCurrentFile(std::shared_ptr<const foundation::URL> url, std::uint64_t generation);

    // -- main run loop ---------------------------------------------------------
    // Frees what was handed back, takes the waiting requests and, once the player
    // has taken every earlier result, reads the newest forced one and the newest
    // waiting one after it; the loads they replace are never read, and one line a
    // turn counts them.
    void runPending();
    // A sequence turned into the player's events, as a load does it.
    static std::unique_ptr<LoadedFile> convert(const std::shared_ptr<MIDISequence16>& sequence,
                                               const Request& request);

protected:
    PlayerFileWork() = default;

private:
    void load(Request& request);
    void hold(Request& request);    // main run loop: keeps a taken request, replacing what it replaces
    void sendWaiting();             // render side: requests into the ring while it has room
    // True when a load asked for later replaces this one (its request may still be on its way).
    bool replacedLater(const Request& request) const;
    // The player's one open of a file: the limit's check and the read use the same descriptor.
    static foundation::FileReadStatus readFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                                               std::string& refusal);
    void freeReleased();
    void hand(std::unique_ptr<LoadedFile> file);

    std::uint64_t hook_ = 0;
    dispatch::SpscRing<Request, REQUEST_RING> requests_;
    // Render side: the newest forced request and the newest waiting one after it
    // while they find the ring full.
    Request outForced_, outWaiting_;
    bool hasOutForced_ = false, hasOutWaiting_ = false;
    // Main run loop: the same, taken from the ring and not yet read.
    std::unique_ptr<Request> heldForced_, heldWaiting_;
    std::atomic<std::uint64_t> voidBelow_{0};
    std::atomic<std::uint64_t> newestForced_{0}, newestWaiting_{0}; // generations asked for last
    std::atomic<long> replaced_{0};
    long replacedReported_ = 0; // main run loop
    dispatch::SpscRing<LoadedFile*, RING> ready_;
    std::atomic<std::size_t> readyCount_{0}; // results handed and not yet taken
    dispatch::SpscRing<LoadedFile*, RING> released_;
    mutable std::mutex currentMutex_; // never taken on the render thread
    std::shared_ptr<const foundation::URL> currentFile_;
    std::uint64_t currentGeneration_ = 0;
};
