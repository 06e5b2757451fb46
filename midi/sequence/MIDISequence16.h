#pragma once
// The sequence of sixteen music tracks, track i holding MIDI channel i: the form
// in which Standard MIDI Files are parsed. Adds a check that the sixteen tracks
// exist and a copy of one track's events as timed records. Made with
// MIDISequence::make<MIDISequence16>().

#include "midi/sequence/MIDISequence.h"
#include "platform/sequence/MusicPlayer.h"

#include <cstdint>
#include <variant>
#include <vector>

class MIDISequence16 : public MIDISequence {
public:
    // One platform event of a track: its kind, time stamp (beats) and a copy of
    // its record as the platform declares it (variable-length kinds keep only
    // their first data byte). Kinds without a record leave `event` empty.
    struct TimedMIDIEvent {
        using Record = std::variant<std::monostate, ExtendedNoteOnEvent, ExtendedTempoEvent, MusicEventUserData,
                                    MIDIMetaEvent, MIDINoteMessage, MIDIChannelMessage, MIDIRawData, ParameterEvent>;
        TimedMIDIEvent() = default;
        TimedMIDIEvent(std::uint32_t type, double timeStamp, Record record)
            : eventType(type), eventTimeStamp(timeStamp), event(record) {}

        std::uint32_t eventType = 0;
        double eventTimeStamp = 0.0;
        Record event;
    };

    // Stops and disposes of the player that play() started.
    ~MIDISequence16() override;

    void create(std::uint16_t numberOfTracks = 1) override;

    const std::uint8_t trackCount = 16;

    // True when tracks 0 to 15 can all be fetched.
    virtual bool checkTracks();
    std::vector<TimedMIDIEvent> getTrackEvents(std::int64_t index);
    std::vector<TimedMIDIEvent> getTrackEvents(MusicTrack track);
    // Plays the music sequence on a music player of its own, into the sequence's
    // default destination; a second call replaces the first player.
    void play();

protected:
    MIDISequence16() = default;

private:
    bool madeSixteen = false;
    // Kept so that it can be stopped: a player must not outlive its sequence.
    MusicPlayer player;
};
