#pragma once
// The matrix sequencer: sections of sixteen file players, player i of a section
// playing MIDI channel i and looping. Once per render call process() gathers the
// buffer's events of every player into one render-event list, which its caller
// hands back through deallocateRealtimeEventListHead() when done with it.
//
// Threads: build it off the render thread (it makes 128 players). process() and
// deallocateRealtimeEventListHead() run on the render thread; the list nodes
// come from the matrix's own storage and go back to it, so steady calls make no
// heap call once the largest list has been seen. Files reach the players through
// their own load operations.

#include "midi/units/AUMIDISequencer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class MatrixTracks {
public:
    static constexpr std::int64_t trackCount = 16;
    MatrixTracks();
    std::vector<std::shared_ptr<AUMIDISequencer>> tracks;
};

class MatrixSections {
public:
    static constexpr std::int64_t MAXEVENTS = 4096;
    static constexpr std::int64_t sectionCount = 8;
    static constexpr std::int64_t trackCount = 16;

    MatrixSections();
    ~MatrixSections();
    MatrixSections(const MatrixSections&) = delete;
    MatrixSections& operator=(const MatrixSections&) = delete;

    std::vector<MatrixTracks> sections;
    // The events of the current call, gathered from all players.
    std::vector<AUMIDIEvent> allEvents;

    // The buffer's events of every player, in section, track and file order; null
    // when none. The list is the caller's until handed back.
    AURenderEvent* process(std::int64_t time, std::int64_t frameCount);
    // Takes a list of process() back; null does nothing.
    void deallocateRealtimeEventListHead(AURenderEvent* head);

private:
    void prepare(std::int64_t time, std::int64_t frameCount);
    AURenderEvent* takeNode();

    // The load each player was last started for: a player starts once per loaded file.
    std::array<std::array<std::uint64_t, trackCount>, sectionCount> startedFor{};
    AURenderEvent* spare = nullptr; // free nodes, linked through `next`
};
