/*
 * Stands in for a parser's delegate and keeps one (name, event) pair in calls for every callback,
 * in the order the callbacks arrive. A test can then check both which kinds of events a walk
 * through a sequence reported and the exact nodes it passed. Each override does the same thing and
 * returns nothing, so no callback changes what the caller does next. names() reduces the record to
 * the kind names when order and kind are all that matter.
 */
#pragma once
// A delegate that records every call: the requirement's name and the node.

#include "midi/sequence/SequenceFoundDelegate.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Every callback of the base delegate that this class overrides appends to calls and does nothing
// else. It has no other state and no reset, so a test that wants a clean record makes a new
// instance.
class RecordingDelegate : public SequenceFoundDelegate {
public:
    // Holds each event as a shared_ptr to EventNode. The record shares ownership of every node, so
    // nodes stay alive and comparable by address for as long as calls holds them.
    std::vector<std::pair<std::string, std::shared_ptr<EventNode>>> calls;

    // Copies the first element of each pair, keeping order. The result is empty when no callback
    // has run.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.first);
        return out;
    }

    // The stored name is the method name without "found", so a failing comparison of names()
    // points straight at the callback involved.
    void foundNoteEvent(const std::shared_ptr<MidiNoteEvent>& event) override { calls.emplace_back("NoteEvent", event); }
    void foundPolyPressureEvent(const std::shared_ptr<MidiPolyPressureEvent>& event) override { calls.emplace_back("PolyPressureEvent", event); }
    void foundControllerEvent(const std::shared_ptr<MidiControllerEvent>& event) override { calls.emplace_back("ControllerEvent", event); }
    void foundProgramChangeEvent(const std::shared_ptr<MidiProgramChangeEvent>& event) override { calls.emplace_back("ProgramChangeEvent", event); }
    void foundChannelPressureEvent(const std::shared_ptr<MidiChannelPressureEvent>& event) override { calls.emplace_back("ChannelPressureEvent", event); }
    void foundPitchBendEvent(const std::shared_ptr<MidiPitchBendEvent>& event) override { calls.emplace_back("PitchBendEvent", event); }
    // System-exclusive data comes through this callback under "SysExEvent", separate from the
    // system common and realtime callbacks below.
    void foundSysExEvent(const std::shared_ptr<SystemExclusiveEvent>& event) override { calls.emplace_back("SysExEvent", event); }
    void foundSystemTimeCodeEvent(const std::shared_ptr<SystemTimeCodeEvent>& event) override { calls.emplace_back("SystemTimeCodeEvent", event); }
    void foundSystemSongPositionPointerEvent(const std::shared_ptr<SystemSongPositionPointerEvent>& event) override { calls.emplace_back("SystemSongPositionPointerEvent", event); }
    void foundSystemSongSelectEvent(const std::shared_ptr<SystemSongSelectEvent>& event) override { calls.emplace_back("SystemSongSelectEvent", event); }
    void foundSystemTuneRequestEvent(const std::shared_ptr<SystemTuneRequestEvent>& event) override { calls.emplace_back("SystemTuneRequestEvent", event); }
    void foundSystemClockEvent(const std::shared_ptr<SystemClockEvent>& event) override { calls.emplace_back("SystemClockEvent", event); }
    void foundSystemStartEvent(const std::shared_ptr<SystemStartEvent>& event) override { calls.emplace_back("SystemStartEvent", event); }
    void foundSystemContinueEvent(const std::shared_ptr<SystemContinueEvent>& event) override { calls.emplace_back("SystemContinueEvent", event); }
    void foundSystemStopEvent(const std::shared_ptr<SystemStopEvent>& event) override { calls.emplace_back("SystemStopEvent", event); }
    void foundSystemActiveSensingEvent(const std::shared_ptr<SystemActiveSensingEvent>& event) override { calls.emplace_back("SystemActiveSensingEvent", event); }
    void foundSystemResetEvent(const std::shared_ptr<SystemResetEvent>& event) override { calls.emplace_back("SystemResetEvent", event); }
    // "TempoEvent" and "MetaSetTempoEvent" are kept apart, so a test can tell which of the two
    // callbacks a tempo came through.
    void foundTempoEvent(const std::shared_ptr<TempoEvent>& event) override { calls.emplace_back("TempoEvent", event); }
    // The parameter and preset callbacks take types whose names start with A, but the recorded
    // names leave that letter out.
    void foundParameterEvent(const std::shared_ptr<AParameterEvent>& event) override { calls.emplace_back("ParameterEvent", event); }
    void foundAUPresetEvent(const std::shared_ptr<AAUPresetEvent>& event) override { calls.emplace_back("AUPresetEvent", event); }
    // The general meta callback has its own name, separate from the meta callbacks for particular
    // types that follow.
    void foundMetaEvent(const std::shared_ptr<MetaEvent>& event) override { calls.emplace_back("MetaEvent", event); }
    void foundMetaSequenceNumberEvent(const std::shared_ptr<MetaSequenceNumberEvent>& event) override { calls.emplace_back("MetaSequenceNumberEvent", event); }
    void foundMetaTextEvent(const std::shared_ptr<MetaTextEvent>& event) override { calls.emplace_back("MetaTextEvent", event); }
    void foundMetaCopyrightEvent(const std::shared_ptr<MetaCopyrightEvent>& event) override { calls.emplace_back("MetaCopyrightEvent", event); }
    void foundMetaTrackNameEvent(const std::shared_ptr<MetaTrackNameEvent>& event) override { calls.emplace_back("MetaTrackNameEvent", event); }
    void foundMetaInstrumentNameEvent(const std::shared_ptr<MetaInstrumentNameEvent>& event) override { calls.emplace_back("MetaInstrumentNameEvent", event); }
    void foundMetaLyricsEvent(const std::shared_ptr<MetaLyricsEvent>& event) override { calls.emplace_back("MetaLyricsEvent", event); }
    void foundMetaMarkerEvent(const std::shared_ptr<MetaMarkerEvent>& event) override { calls.emplace_back("MetaMarkerEvent", event); }
    void foundMetaCuePointEvent(const std::shared_ptr<MetaCuePointEvent>& event) override { calls.emplace_back("MetaCuePointEvent", event); }
    void foundMetaProgramNameEvent(const std::shared_ptr<MetaProgramNameEvent>& event) override { calls.emplace_back("MetaProgramNameEvent", event); }
    void foundMetaDeviceNameEvent(const std::shared_ptr<MetaDeviceNameEvent>& event) override { calls.emplace_back("MetaDeviceNameEvent", event); }
    void foundMetaChannelPrefixEvent(const std::shared_ptr<MetaChannelPrefixEvent>& event) override { calls.emplace_back("MetaChannelPrefixEvent", event); }
    void foundMetaMidiPortEvent(const std::shared_ptr<MetaMidiPortEvent>& event) override { calls.emplace_back("MetaMidiPortEvent", event); }
    void foundMetaEndOfTrackEvent(const std::shared_ptr<MetaEndOfTrackEvent>& event) override { calls.emplace_back("MetaEndOfTrackEvent", event); }
    void foundMetaSetTempoEvent(const std::shared_ptr<MetaSetTempoEvent>& event) override { calls.emplace_back("MetaSetTempoEvent", event); }
    void foundMetaSMTPOffsetEvent(const std::shared_ptr<MetaSMTPOffsetEvent>& event) override { calls.emplace_back("MetaSMTPOffsetEvent", event); }
    void foundMetaTimeSignatureEvent(const std::shared_ptr<MetaTimeSignatureEvent>& event) override { calls.emplace_back("MetaTimeSignatureEvent", event); }
    void foundMetaKeySignatureEvent(const std::shared_ptr<MetaKeySignatureEvent>& event) override { calls.emplace_back("MetaKeySignatureEvent", event); }
    void foundMetaSequencerSpecificEvent(const std::shared_ptr<MetaSequencerSpecificEvent>& event) override { calls.emplace_back("MetaSequencerSpecificEvent", event); }
    void foundMetaUnknownEvent(const std::shared_ptr<MetaUnknownEvent>& event) override { calls.emplace_back("MetaUnknownEvent", event); }
    void foundUserEvent(const std::shared_ptr<UserEvent>& event) override { calls.emplace_back("UserEvent", event); }
    // Recorded as "ExtendedNoteEvent" although the parameter type is AExtendedNoteOnEvent; tests
    // must use the recorded name.
    void foundExtendedNoteEvent(const std::shared_ptr<AExtendedNoteOnEvent>& event) override { calls.emplace_back("ExtendedNoteEvent", event); }
    // Unknown events get their own name, distinct from "MetaUnknownEvent", so the two fallback
    // paths can be told apart.
    void foundUnknownEvent(const std::shared_ptr<UnknownEvent>& event) override { calls.emplace_back("UnknownEvent", event); }
};
