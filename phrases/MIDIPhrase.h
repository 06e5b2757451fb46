#pragma once
// A phrase: one MIDI pattern of at most 16 beats read from a Standard MIDI File
// into a flat list of note starts, note ends and controller changes, sorted by
// position. It listens to the sequence that reads the file, which holds its
// listener weakly: a phrase is always owned by a std::shared_ptr (make one with
// std::make_shared). One thread at a time; no locks; messages go to stdout.

#include "midi/sequence/MIDISequence16.h"
#include "midi/sequence/EmptySequenceFoundDelegate.h"
#include "phrases/PhraseEvent.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MIDIPhrase : public EmptySequenceFoundDelegate, public std::enable_shared_from_this<MIDIPhrase> {
public:
    using Events = std::vector<std::shared_ptr<PhraseEvent>>;

    MIDIPhrase() = default;
    ~MIDIPhrase() override = default;
    MIDIPhrase(const MIDIPhrase&) = delete;
    MIDIPhrase& operator=(const MIDIPhrase&) = delete;

    static constexpr std::int64_t MAXBEATLENGTH = 16;

    // Replaces the phrase by the pattern file's notes and controller changes; a
    // missing file is reported and changes nothing.
    virtual void loadPhrase(const foundation::URL& url);
    // Writes the sequence as it was read (not the events); nothing before a load.
    virtual void savePhrase(const foundation::URL& url);

    // The three kinds a phrase keeps; every other kind is passed over.
    void foundNoteEvent(const std::shared_ptr<MidiNoteEvent>& event) override;
    void foundControllerEvent(const std::shared_ptr<MidiControllerEvent>& event) override;
    void foundMetaMarkerEvent(const std::shared_ptr<MetaMarkerEvent>& event) override;

    std::shared_ptr<MIDISequence16> sequence;   // the sequence that read the last file
    Events events;
    std::optional<foundation::URL> currentURL;
    std::int64_t currentLength = 0;             // whole beats, at most MAXBEATLENGTH
    std::int64_t currentID = 0;                 // the id of the next stored event
    std::int64_t channel = 0;                   // written into every note; set before loading
    std::uint8_t baseC = 60;                    // the C at or below the lowest chord note
    bool quantizeEvents = true;
    double quantizePrecision = 8.0;             // grid steps per beat
};
