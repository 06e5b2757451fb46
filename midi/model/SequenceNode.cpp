/*
 * Creates and maintains the root node of the tree. create builds the node through make_shared so
 * its tracks can hold weak back references, restarts the shared event counter, and attaches a
 * tempo track and one ordinary track. The sized create adds the remaining tracks. numberOfTracks
 * is recomputed from the list after each successful add or remove. getTrack clamps an index
 * against that count and against the real list size. Errors and warnings are printed lines, not
 * exceptions.
 */
#include "midi/model/SequenceNode.h"

#include "midi/model/NodeLists.h"
#include "midi/model/NodeText.h"

#include <algorithm>

using nodetext::printLine;

std::shared_ptr<SequenceNode> SequenceNode::create() {
    auto node = std::make_shared<SequenceNode>(Passkey{});
    // Resets the counter for every tree in the process, not just this one, so ids handed out
    // afterwards can repeat ids already held elsewhere.
    counter = 1;
    node->tempoTrack = TrackNode::create();
    // Assigning the shared_ptr stores a weak back reference; the tempo track is kept outside
    // tracks.
    node->tempoTrack->sequence = node;
    node->tempoTrack->isTempoTrack = true;
    node->tempoTrack->channel = 0xFF;
    // Runs after the tempo track is set up, so tracks starts with exactly one entry, on channel 0.
    node->addTrack();
    return node;
}

std::shared_ptr<SequenceNode> SequenceNode::create(std::uint16_t trackCount) {
    auto node = create();
    if (trackCount == 0) {
        printLine("Fehler: Die Anzahl der Spuren muss mindestens 1 sein");
        return node;
    }
    if (trackCount > maxTracks) {
        node->printTrackLimit();
        return node;
    }
    // Starts at 1 because create() already made track 0. trackCount 3 adds channels 1 and 2; for i
    // of 256 or more the cast wraps, so 300 becomes 44.
    for (unsigned i = 1; i < trackCount; ++i) node->tracks.push_back(node->newTrack(static_cast<std::uint8_t>(i)));
    node->numberOfTracks = node->getTrackCount();
    return node;
}

std::shared_ptr<TrackNode> SequenceNode::newTrack(std::uint8_t channel) {
    auto track = TrackNode::create();
    track->channel = channel;
    track->sequence = weak_from_this();
    return track;
}

void SequenceNode::printTrackLimit() const {
    printLine("Fehler: Die Anzahl der Spuren ist auf " + std::to_string(maxTracks) + " begrenzt");
}

std::uint16_t SequenceNode::addTrack() {
    // Tests the recorded count rather than the list size.
    if (numberOfTracks >= maxTracks) {
        printTrackLimit();
        return 0;
    }
    auto track = newTrack(0);
    tracks.push_back(track);
    numberOfTracks = getTrackCount();
    return track->id;
}

void SequenceNode::removeTrack(std::uint16_t id) {
    // Without a match nothing changes, the recorded count included.
    if (nodelists::removeFirst(tracks, [id](const auto& track) { return track->id == id; }))
        numberOfTracks = getTrackCount();
}

std::shared_ptr<TrackNode> SequenceNode::getrack(std::uint16_t id) const {
    return nodelists::findFirst(tracks, [id](const auto& track) { return track->id == id; });
}

std::shared_ptr<TrackNode> SequenceNode::getTrack(std::uint16_t index) const {
    if (tracks.empty()) {
        printLine("Warnung: Die Sequenz hat keine Spuren.");
        return TrackNode::create();
    }
    std::size_t used = index;
    if (index >= numberOfTracks) {
        // With numberOfTracks 3 and index 7, used becomes 2; a recorded count of 0 gives 0.
        used = numberOfTracks > 0 ? numberOfTracks - 1u : 0u;
        printLine("Warnung: Der Spur Index wurde auf das Maximum (" + std::to_string(numberOfTracks) +
                  ") gesetzt. ");
    }
    // numberOfTracks is a public field; never trust it past the list's end.
    return tracks[std::min(used, tracks.size() - 1)];
}

void SequenceNode::clear() {
    // Only the tempo track's events are emptied; its patterns stay.
    if (tempoTrack) tempoTrack->clearEvents();
    for (const auto& track : tracks) track->clear();
}

void SequenceNode::diagnostics() const {
    printLine("\n\n+++++++++++++++++++++++++++++++++++++ Sequence "
              "+++++++++++++++++++++++++++++++++++++START\n\n");
    // Prints the sequence's own description line before the tracks.
    printLine(nodetext::describe(*this));
    printLine("\n\tTrack 0 / Tempo Track:");
    if (tempoTrack)
        tempoTrack->dumpout();
    else
        printLine("\tnil.");
    printLine("\nDie Anzahl der (Music) Tracks ist " + std::to_string(tracks.size()) + ".");
    printLine("Tracks:");
    for (const auto& track : tracks) {
        printLine("\n\tTrack " + nodetext::describe(*track) + ":");
        track->dumpout();
    }
    printLine("\n\n+++++++++++++++++++++++++++++++++++++ Sequence "
              "++++++++++++++++++++++++++++++++++++++STOP\n\n");
}
