#pragma once
// The root of the node tree: a tempo track, up to 1000 ordinary tracks, the
// song's texts and the process-wide counter that gives every added event its id.
// Made through create(): its tracks refer back to it.

#include "midi/model/TrackNode.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SequenceNode : public std::enable_shared_from_this<SequenceNode> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    explicit SequenceNode(Passkey) {}
    // The tempo track (channel 0xFF) and one track on channel 0; restarts the
    // event ids of every tree at 1.
    static std::shared_ptr<SequenceNode> create();
    // Tracks 0 to trackCount - 1, track i on channel i (wrapped to the low
    // byte from 256 on, the field holding one byte). A count above maxTracks
    // or of 0 prints an error line and keeps the single default track.
    static std::shared_ptr<SequenceNode> create(std::uint16_t trackCount);
    SequenceNode(const SequenceNode&) = delete;
    SequenceNode& operator=(const SequenceNode&) = delete;

    using TrackList = std::vector<std::shared_ptr<TrackNode>>;

    static constexpr std::uint16_t maxTracks = 1000;
    // Shared by every tree and thread; each added event takes the current value.
    static inline std::atomic<std::int64_t> counter{1};

    std::uint16_t numberOfTracks = 1;   // as last recorded by the track operations
    std::shared_ptr<TrackNode> tempoTrack;
    TrackList tracks;                   // the tempo track is not among them
    std::string text = "Song Beschreibung";
    std::string copyright = nodetext::defaultCopyright;

    // Appends a track on channel 0 and returns its id (0); at maxTracks it
    // prints the limit line and adds nothing.
    std::uint16_t addTrack();
    void removeTrack(std::uint16_t id);
    std::shared_ptr<TrackNode> getrack(std::uint16_t id) const;   // empty when no track has the id
    // Indexes at or above numberOfTracks land on the last track, with a warning
    // line. A sequence without tracks answers with a fresh unattached track.
    std::shared_ptr<TrackNode> getTrack(std::uint16_t index) const;
    std::shared_ptr<TrackNode> getTempoTrack() const { return tempoTrack; }
    std::uint16_t getTrackCount() const { return static_cast<std::uint16_t>(tracks.size()); }
    TrackList& children() { return tracks; }
    std::shared_ptr<TrackNode> child(std::uint16_t index) const { return getTrack(index); }
    // Empties the tempo track's events and every track's events and patterns;
    // the structure, texts and counter stay.
    void clear();
    void diagnostics() const;

private:
    std::shared_ptr<TrackNode> newTrack(std::uint8_t channel);
    void printTrackLimit() const;
};
