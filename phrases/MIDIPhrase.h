#pragma once
// A phrase: one MIDI pattern of at most 16 beats read from a Standard MIDI File
// into a flat list of note starts, note ends and controller changes, sorted by
// position. It listens to the sequence that reads the file, which holds its
// listener weakly: a phrase is always owned by a std::shared_ptr (make one with
// std::make_shared). One thread at a time; no locks; messages go to stdout.

#include "midi/sequence/MIDISequence16.h"
#include "midi/sequence/SequenceFoundDelegate.h"
#include "phrases/PhraseEvent.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MIDIPhrase : public SequenceFoundDelegate, public std::enable_shared_from_this<MIDIPhrase> {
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

    void foundPolyPressureEvent(const std::shared_ptr<MidiPolyPressureEvent>&) override {}
    void foundProgramChangeEvent(const std::shared_ptr<MidiProgramChangeEvent>&) override {}
    void foundChannelPressureEvent(const std::shared_ptr<MidiChannelPressureEvent>&) override {}
    void foundPitchBendEvent(const std::shared_ptr<MidiPitchBendEvent>&) override {}
    void foundSysExEvent(const std::shared_ptr<SystemExclusiveEvent>&) override {}
    void foundSystemTimeCodeEvent(const std::shared_ptr<SystemTimeCodeEvent>&) override {}
    void foundSystemSongPositionPointerEvent(const std::shared_ptr<SystemSongPositionPointerEvent>&) override {}
    void foundSystemSongSelectEvent(const std::shared_ptr<SystemSongSelectEvent>&) override {}
    void foundSystemTuneRequestEvent(const std::shared_ptr<SystemTuneRequestEvent>&) override {}
    void foundSystemClockEvent(const std::shared_ptr<SystemClockEvent>&) override {}
    void foundSystemStartEvent(const std::shared_ptr<SystemStartEvent>&) override {}
    void foundSystemContinueEvent(const std::shared_ptr<SystemContinueEvent>&) override {}
    void foundSystemStopEvent(const std::shared_ptr<SystemStopEvent>&) override {}
    void foundSystemActiveSensingEvent(const std::shared_ptr<SystemActiveSensingEvent>&) override {}
    void foundSystemResetEvent(const std::shared_ptr<SystemResetEvent>&) override {}
    void foundTempoEvent(const std::shared_ptr<TempoEvent>&) override {}
    void foundParameterEvent(const std::shared_ptr<AParameterEvent>&) override {}
    void foundAUPresetEvent(const std::shared_ptr<AAUPresetEvent>&) override {}
    void foundMetaEvent(const std::shared_ptr<MetaEvent>&) override {}
    void foundMetaSequenceNumberEvent(const std::shared_ptr<MetaSequenceNumberEvent>&) override {}
    void foundMetaTextEvent(const std::shared_ptr<MetaTextEvent>&) override {}
    void foundMetaCopyrightEvent(const std::shared_ptr<MetaCopyrightEvent>&) override {}
    void foundMetaTrackNameEvent(const std::shared_ptr<MetaTrackNameEvent>&) override {}
    void foundMetaInstrumentNameEvent(const std::shared_ptr<MetaInstrumentNameEvent>&) override {}
    void foundMetaLyricsEvent(const std::shared_ptr<MetaLyricsEvent>&) override {}
    void foundMetaCuePointEvent(const std::shared_ptr<MetaCuePointEvent>&) override {}
    void foundMetaProgramNameEvent(const std::shared_ptr<MetaProgramNameEvent>&) override {}
    void foundMetaDeviceNameEvent(const std::shared_ptr<MetaDeviceNameEvent>&) override {}
    void foundMetaChannelPrefixEvent(const std::shared_ptr<MetaChannelPrefixEvent>&) override {}
    void foundMetaMidiPortEvent(const std::shared_ptr<MetaMidiPortEvent>&) override {}
    void foundMetaEndOfTrackEvent(const std::shared_ptr<MetaEndOfTrackEvent>&) override {}
    void foundMetaSetTempoEvent(const std::shared_ptr<MetaSetTempoEvent>&) override {}
    void foundMetaSMTPOffsetEvent(const std::shared_ptr<MetaSMTPOffsetEvent>&) override {}
    void foundMetaTimeSignatureEvent(const std::shared_ptr<MetaTimeSignatureEvent>&) override {}
    void foundMetaKeySignatureEvent(const std::shared_ptr<MetaKeySignatureEvent>&) override {}
    void foundMetaSequencerSpecificEvent(const std::shared_ptr<MetaSequencerSpecificEvent>&) override {}
    void foundMetaUnknownEvent(const std::shared_ptr<MetaUnknownEvent>&) override {}
    void foundUserEvent(const std::shared_ptr<UserEvent>&) override {}
    void foundExtendedNoteEvent(const std::shared_ptr<AExtendedNoteOnEvent>&) override {}
    void foundUnknownEvent(const std::shared_ptr<UnknownEvent>&) override {}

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
