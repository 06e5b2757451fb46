#pragma once
// Plays a Standard MIDI File on the platform sequencer of an engine its owner
// hands it, into instrument units the owner also hands it (it neither attaches
// nor connects units nor starts the engine). A load through the parsing path
// also records the programs the file selects, per channel and as a list.
// Thread contract: no thread of its own; one caller at a time. The sequence
// callbacks arrive on the caller's thread during loadMIDIFileAndParse(). Load
// and routing lines go out through debugprint, transport lines straight to
// standard output. Made with make(): the parse sequence holds it as its
// delegate through a weak reference.

#include "midi/sequence/MIDISequence16.h"
#include "midi/sequence/EmptySequenceFoundDelegate.h"
#include "platform/engine/AVAudioSequencer.h"
#include "platform/foundation/URL.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AVAudioEngine;
class AVAudioUnit;

class MIDISequencer : public EmptySequenceFoundDelegate, public std::enable_shared_from_this<MIDISequencer> {
public:
    static std::shared_ptr<MIDISequencer> make();
    ~MIDISequencer() override = default;
    MIDISequencer(const MIDISequencer&) = delete;
    MIDISequencer& operator=(const MIDISequencer&) = delete;

    // The shipped "test1.mid" of the main bundle, or none; nothing here reads it.
    const std::optional<foundation::URL> defaultMIDIFile;
    // The sequence of the last parsing load.
    std::shared_ptr<MIDISequence16> sequences;

    // Stores the engine; the first engine also gets the sequencer, which stays
    // bound to it whatever engine comes later.
    void connect(const std::shared_ptr<AVAudioEngine>& engine);
    void connect(const std::shared_ptr<AVAudioUnit>& unit);
    void loadMIDIFile(const foundation::URL& url);
    void loadMIDIFileAndParse(const foundation::URL& url);
    // Tempo track to the first unit, track i to the unit of the channel read on it.
    void setTrackPorts(const std::vector<std::shared_ptr<AVAudioUnit>>& units);

    // Transport. Before an engine is connected there is no sequencer: nothing
    // plays, pause() answers true at position 0.0, the queries answer 0.0 or an
    // empty map and the setters do nothing.
    bool isPlaying();
    bool start();
    bool pause();
    bool play();
    bool stop();
    double getPosition();
    double getLength();
    double getBeats();
    double getTime();
    std::map<std::string, std::string> getInfo();
    void setTempo(float factor);
    void setPosition(float value);
    // Prints the status, its description and its name; nothing here calls it.
    void checkStatus(OSStatus status);

    std::vector<std::uint8_t> getMelodicPatches() const { return melodicPatches; }
    std::vector<std::uint8_t> getRhythmicPatches() const { return rhythmicPatches; }
    std::uint8_t getPatch(int channel) const;

    // Of the sequence callbacks only program changes are recorded; the others pass.
    void foundProgramChangeEvent(const std::shared_ptr<MidiProgramChangeEvent>& event) override;

protected:
    MIDISequencer();

private:
    std::optional<std::vector<std::uint8_t>> sequenceData(MusicSequence sequence);
    void setTrackPorts();
    void resetPatches();
    // Lengths grow to the longest track; one log line per track.
    void measure(const AVMusicTrack& track);

    std::shared_ptr<AVAudioEngine> engine;
    std::shared_ptr<AVAudioUnit> unit;
    std::shared_ptr<AVAudioSequencer> sequencer;
    MusicSequence musicSequence;
    double lengthInSeconds = 0.0;
    double lengthInBeats = 0.0;
    std::optional<foundation::URL> currentMIDIFile;
    double currentPosition = 0.0;
    std::vector<std::uint8_t> melodicPatches;
    std::vector<std::uint8_t> rhythmicPatches;
    std::array<std::uint8_t, 16> patches{};
};
