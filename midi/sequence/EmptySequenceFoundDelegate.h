/*
 * Gives each found-event callback declared below an empty body, so a listener derived from it
 * overrides only the kinds of event it keeps and drops all others without code of its own.
 */
#pragma once
// A sequence listener that passes over every kind of event: adopters that keep
// only a few kinds derive from it and override just those.

#include "midi/sequence/SequenceFoundDelegate.h"

// Holds no state and keeps none of the shared_ptr arguments it is handed, so a node passed to one
// of these bodies stays alive only through its other owners, and one instance can be shared by
// several readers.
class EmptySequenceFoundDelegate : public SequenceFoundDelegate {
public:
    // Overriding one callback leaves the rest as they are here: a subclass that overrides only
    // foundControllerEvent still has notes, program changes and pitch bends passed to these empty
    // bodies, where they are dropped.
    void foundNoteEvent(const std::shared_ptr<MidiNoteEvent>&) override {}
    void foundPolyPressureEvent(const std::shared_ptr<MidiPolyPressureEvent>&) override {}
    void foundControllerEvent(const std::shared_ptr<MidiControllerEvent>&) override {}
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
    // Tempo, parameter and preset events are passed over like the channel messages; a subclass
    // that rebuilds timing must override foundTempoEvent itself.
    void foundTempoEvent(const std::shared_ptr<TempoEvent>&) override {}
    void foundParameterEvent(const std::shared_ptr<AParameterEvent>&) override {}
    void foundAUPresetEvent(const std::shared_ptr<AAUPresetEvent>&) override {}
    // The general meta callback and each named meta kind after it are separate overrides, each
    // empty here: a subclass must override every one its caller uses for the meta kinds it wants
    // kept.
    void foundMetaEvent(const std::shared_ptr<MetaEvent>&) override {}
    void foundMetaSequenceNumberEvent(const std::shared_ptr<MetaSequenceNumberEvent>&) override {}
    void foundMetaTextEvent(const std::shared_ptr<MetaTextEvent>&) override {}
    void foundMetaCopyrightEvent(const std::shared_ptr<MetaCopyrightEvent>&) override {}
    void foundMetaTrackNameEvent(const std::shared_ptr<MetaTrackNameEvent>&) override {}
    void foundMetaInstrumentNameEvent(const std::shared_ptr<MetaInstrumentNameEvent>&) override {}
    void foundMetaLyricsEvent(const std::shared_ptr<MetaLyricsEvent>&) override {}
    void foundMetaMarkerEvent(const std::shared_ptr<MetaMarkerEvent>&) override {}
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
    // The unknown-kind callbacks are empty as well, so by default a record nothing else accepts is
    // dropped without a message rather than reported.
    void foundMetaUnknownEvent(const std::shared_ptr<MetaUnknownEvent>&) override {}
    void foundUserEvent(const std::shared_ptr<UserEvent>&) override {}
    void foundExtendedNoteEvent(const std::shared_ptr<AExtendedNoteOnEvent>&) override {}
    void foundUnknownEvent(const std::shared_ptr<UnknownEvent>&) override {}
};
