/*
 * Runs every player of every section once per render call and turns their combined output into one
 * linked list of render events. prepare() runs each player into allEvents and starts a player once
 * for each newly loaded file. process() then copies each gathered event into its own node. Nodes
 * come from the spare list or from calloc, go back to spare through
 * deallocateRealtimeEventListHead(), and are freed only by the destructor.
 */
#include "midi/units/MatrixSections.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Each track's player is set to the channel of its index, so track 3 plays channel 3.
MatrixTracks::MatrixTracks() {
    tracks.reserve(trackCount);
    for (std::int64_t i = 0; i < trackCount; ++i) {
        auto player = std::make_shared<AUMIDISequencer>();
        player->isMultiChannel = false;
        player->isLooping = true;
        player->setChannel(static_cast<std::uint8_t>(i));
        tracks.push_back(std::move(player));
    }
}

MatrixSections::MatrixSections() {
    allEvents.reserve(MAXEVENTS);
    sections.reserve(sectionCount);
    for (std::int64_t s = 0; s < sectionCount; ++s) sections.emplace_back();
}

MatrixSections::~MatrixSections() {
    while (spare) {
        AURenderEvent* following = spare->head.next;
        std::free(spare);
        spare = following;
    }
}

void MatrixSections::prepare(std::int64_t time, std::int64_t frameCount) {
    allEvents.clear();
    for (std::size_t s = 0; s < sections.size() && s < static_cast<std::size_t>(sectionCount); ++s) {
        auto& tracks = sections[s].tracks;
        for (std::size_t t = 0; t < tracks.size() && t < static_cast<std::size_t>(trackCount); ++t) {
            AUMIDISequencer& player = *tracks[t];
            // A file taken over in this call starts here, at this call's time.
            player.processInternal(time, frameCount, allEvents);
            const std::uint64_t loaded = player.getLoadGeneration();
            // A changed generation with events means a file was newly taken over. The player is
            // started and run again so this buffer already holds the file's first events. An empty
            // load leaves startedFor as it was, so a later load with events still starts the
            // player.
            if (loaded != startedFor[s][t] && player.getFileEventCount() > 0) {
                startedFor[s][t] = loaded;
                player.start(time);
                player.processInternal(time, frameCount, allEvents);
            }
            // Nothing sends the players' queues (the all-off messages of a start):
            // left alone they would fill up.
            player.discardRealtimeEvents();
        }
    }
}

AURenderEvent* MatrixSections::takeNode() {
    if (spare) {
        AURenderEvent* node = spare;
        spare = spare->head.next;
        // A reused node is cleared to match a fresh calloc'd one, so no field or link from its
        // last use remains.
        std::memset(static_cast<void*>(node), 0, sizeof(AURenderEvent));
        return node;
    }
    return static_cast<AURenderEvent*>(std::calloc(1, sizeof(AURenderEvent)));
}

AURenderEvent* MatrixSections::process(std::int64_t time, std::int64_t frameCount) {
    prepare(time, frameCount);
    AURenderEvent* head = nullptr;
    AURenderEvent* tail = nullptr;
    for (const AUMIDIEvent& event : allEvents) {
        AURenderEvent* node = takeNode();
        // A failed allocation ends the list here, and the events linked so far are still returned.
        if (!node) break;
        node->MIDI = event;
        node->MIDI.next = nullptr;
        // A node holds three data bytes and claims no more.
        node->MIDI.length = std::min<std::uint16_t>(event.length, sizeof event.data);
        if (tail)
            tail->head.next = node;
        else
            head = node;
        tail = node;
    }
    return head;
}

void MatrixSections::deallocateRealtimeEventListHead(AURenderEvent* head) {
    while (head) {
        AURenderEvent* following = head->head.next;
        // Nodes are pushed onto spare one at a time, so the returned list ends up there in reverse
        // order.
        head->head.next = spare;
        spare = head;
        head = following;
    }
}
