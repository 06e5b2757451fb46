// The node tree exported as render events for the file player, and as plain
// platform MIDI records.

#include "midi/sequence/MIDISequence.h"
#include "support/LineBudget.h"

#include "midi/model/EventNodes.h"
#include "platform/audio/MIDIMessageLength.h"
#include "midi/sequence/RenderEventTimes.h"
#include "platform/foundation/CLocale.h"
#include "support/Extensions.h"

#include <algorithm>
#include <cmath>

namespace {

// The status byte of a channel message: the kind with the channel's low four
// bits (channel 16 must not turn a note into poly pressure).
std::uint8_t statusOf(std::uint8_t kind, std::uint8_t channel) { return kind | (channel & 0x0F); }

std::string bytesText(const std::uint8_t* data, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += foundation::formatC(i ? " %02X" : "%02X", data[i]);
    return text;
}

// What the invalid-event lines show of an event: time, type, length, bytes.
std::string describe(const AUMIDIEvent& header, const std::uint8_t* data, std::size_t count) {
    return "time " + std::to_string(header.eventSampleTime) + ", type " +
           std::to_string(static_cast<unsigned>(header.eventType)) + ", length " + std::to_string(header.length) +
           ", bytes " + bytesText(data, count);
}

// The MIDI bytes of a channel-message node, or none for other kinds.
std::vector<std::uint8_t> channelBytes(const EventNode& node) {
    if (const auto* n = dynamic_cast<const MidiProgramChangeEvent*>(&node)) return {statusOf(0xC0, n->channel), n->value};
    if (const auto* n = dynamic_cast<const MidiControllerEvent*>(&node)) return {statusOf(0xB0, n->channel), n->number, n->value};
    if (const auto* n = dynamic_cast<const MidiPitchBendEvent*>(&node)) return {statusOf(0xE0, n->channel), n->bend->msb, n->bend->lsb};
    if (const auto* n = dynamic_cast<const MidiChannelPressureEvent*>(&node)) return {statusOf(0xD0, n->channel), n->value};
    if (const auto* n = dynamic_cast<const MidiPolyPressureEvent*>(&node)) return {statusOf(0xA0, n->channel), n->number, n->value};
    return {};
}

void stamp(AUMIDIEventEx& event, std::int64_t time, std::uint8_t cable) {
    AUMIDIEvent header = event.event();
    header.eventSampleTime = time;
    header.cable = cable;
    event.setEvent(header);
}

// An exported event with its sample time; `leads` marks a note-off that goes
// before everything else at its sample, so a note that ends where the next one of
// its key starts does not end the new one. An off at its own note's start does not
// lead: it stays after its note-on.
template <class Item>
struct TimedExport {
    Item item;
    std::int64_t time;
    bool leads;
};

// Sorted by sample time, leading note-offs first at each; otherwise in the order made.
template <class Item>
std::vector<Item> sortedExport(std::vector<TimedExport<Item>>& made) {
    std::stable_sort(made.begin(), made.end(), [](const TimedExport<Item>& a, const TimedExport<Item>& b) {
        if (a.time != b.time) return a.time < b.time;
        return a.leads && !b.leads;
    });
    std::vector<Item> result;
    result.reserve(made.size());
    for (auto& m : made) result.push_back(std::move(m.item));
    return result;
}

} // namespace

TickClock MIDISequence::tickClock(double samplerate) const {
    double ticksPerBeat = 0.0;
    if (!musicSequence || MusicSequenceGetTicksPerBeat(musicSequence, &ticksPerBeat) != noErr ||
        !std::isfinite(ticksPerBeat) || ticksPerBeat < 1.0 || ticksPerBeat > 1e9)
        ticksPerBeat = midiResolution;
    // SMPTE timing gives no whole number a beat (12.5 at 25 frames a second of one tick
    // each, 1198.8 at 29.97 frames of 80): its ticks are counted in the fewest parts
    // (of 200 at most) that make one, so each tick still meets one sample.
    for (const std::int64_t parts : {1, 2, 4, 5, 8, 10, 20, 25, 40, 50, 100, 200}) {
        const double scaled = ticksPerBeat * static_cast<double>(parts);
        if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * scaled)
            return TickClock(std::llround(scaled), samplerate / 2.0, parts);
    }
    return TickClock(std::llround(ticksPerBeat), samplerate / 2.0);
}

template <class Visit>
void MIDISequence::forEachTrackEvent(Visit visit) const {
    const std::size_t trackCount = sequenceNode->tracks.size();
    for (std::size_t i = 0; i < trackCount; ++i) {
        const auto& events = sequenceNode->tracks[i]->events;
        const std::size_t eventCount = events.size();
        for (std::size_t k = 0; k < eventCount; ++k) visit(*events[k]);
    }
}

std::vector<AUMIDIEventExRef> MIDISequence::nodesToAUMIDIEvent(double samplerate, std::uint8_t cable) {
    std::vector<AUMIDIEventExRef> result;
    if (!sequenceNode) return result;
    const TickClock clock = tickClock(samplerate);
    std::vector<TimedExport<AUMIDIEventExRef>> made;
    if (MusicTrack tempoTrack = getTempoTrack()) {
        for (auto& event : getTempoEvents(tempoTrack, samplerate)) {
            const std::int64_t time = event->pEvent()->eventSampleTime;
            made.push_back({std::move(event), time, false});
        }
    }
    LineBudget writtenLines; // a line for each of a dense file's events would fill the log
    LineBudget skippedLines; // the same for the events that cannot travel
    const auto skip = [&](const char* line) {
        if (skippedLines.take()) safeprint(line);
    };
    auto add = [&](AUMIDIEventExRef event, std::int64_t time, double beats, bool leads = false) {
        stamp(*event, time, cable);
        event->beats = beats;
        made.push_back({std::move(event), time, leads});
    };
    forEachTrackEvent([&](const EventNode& node) {
        const std::int64_t t = clock.samplesAtBeats(node.position);
        if (const auto* note = dynamic_cast<const MidiNoteEvent*>(&node)) {
            auto on = std::make_shared<AUMIDIEventEx>(
                AURenderEventMIDI, std::vector<std::uint8_t>{statusOf(0x90, note->channel), note->number, note->velocity}, 3, 0);
            on->duration = static_cast<double>(note->duration);
            add(std::move(on), t, note->position);
            auto off = std::make_shared<AUMIDIEventEx>(
                AURenderEventMIDI, std::vector<std::uint8_t>{statusOf(0x80, note->channel), note->number, 0}, 3, 0);
            const std::int64_t end = clock.samplesAtNoteEnd(note->position, note->duration);
            add(std::move(off), end, note->position + static_cast<double>(note->duration), end != t);
            return;
        }
        if (auto bytes = channelBytes(node); !bytes.empty()) {
            const auto length = static_cast<std::uint32_t>(bytes.size());
            add(std::make_shared<AUMIDIEventEx>(AURenderEventMIDI, bytes, length, 0), t, node.position);
            return;
        }
        if (const auto* meta = dynamic_cast<const MetaEvent*>(&node)) {
            if (meta->data.empty()) {
                skip("error: data count of meta is zero.");
                return;
            }
            if (meta->length == 0) {
                skip("error: meta length is smaller than 1.");
                return;
            }
            if (meta->data.size() + 3 > AUMIDIEventEx::MAXLENGTH) {
                skip("error: meta event longer than 65535 bytes.");
                return;
            }
            std::vector<std::uint8_t> bytes(3 + meta->data.size());
            bytes[0] = 0xFD;
            bytes[1] = meta->type;
            std::copy(meta->data.begin(), meta->data.end(), bytes.begin() + 3);
            auto event = std::make_shared<AUMIDIEventEx>(bytes);
            event->meta = meta->type;
            add(std::move(event), t, node.position);
            return;
        }
        if (const auto* user = dynamic_cast<const UserEvent*>(&node)) {
            const char* fault = nullptr;
            if (user->data.empty())
                fault = "error: user event length is smaller than 1.";
            else if (user->data[0] == 0)
                fault = "error: data of user event is 0.";
            else if (user->length == 0)
                fault = "error: user event length is smaller than 1.";
            else if (user->data.size() > AUMIDIEventEx::MAXLENGTH)
                fault = "error: user event longer than 65535 bytes.";
            // A dense file holds many thousands: the first few of those converted and
            // of those left out are shown, with their fault, and the rest counted.
            if ((fault ? skippedLines : writtenLines).take()) {
                user->dumpout();
                const bool sysex = dynamic_cast<const SystemExclusiveEvent*>(user) != nullptr;
                safeprint(std::string(sysex ? " S Y S E X : length = " : " U S E R E V E N T : length = ") +
                          std::to_string(user->length) + " : " + user->toHex());
                if (fault) safeprint(fault);
            }
            if (!fault) add(std::make_shared<AUMIDIEventEx>(user->data), t, node.position);
            return;
        }
        add(std::make_shared<AUMIDIEventEx>(AURenderEventMIDI, std::vector<std::uint8_t>{0, 0, 0}, 3, 0), t, 0.0);
    });
    const std::string leftOut =
        writtenLines.close("MIDISequence: ", " more system-exclusive and user events were converted without a line each.");
    if (!leftOut.empty()) safeprint(leftOut);
    const std::string skippedOut =
        skippedLines.close("MIDISequence: ", " more meta and user events that cannot be converted were left out "
                                             "without a line each.");
    if (!skippedOut.empty()) safeprint(skippedOut);
    result = sortedExport(made);
    for (std::size_t i = 0; i < result.size(); ++i) {
        auto& event = *result[i];
        event.id = static_cast<std::int64_t>(i);
        if (event.length() > 0 && event.data()[0] == 0)
            safeprint("INVALID EVENT (status): " + describe(event.event(), event.data(), event.length()));
    }
    return result;
}

std::vector<AUMIDIEvent> MIDISequence::nodesToAUMIDIEvent(double samplerate) {
    std::vector<AUMIDIEvent> result;
    if (!sequenceNode) return result;
    const TickClock clock = tickClock(samplerate);
    std::vector<TimedExport<AUMIDIEvent>> made;
    auto record = [&](std::int64_t time, AURenderEventType type, std::uint16_t length, std::uint8_t b0,
                      std::uint8_t b1, std::uint8_t b2, bool leads = false) {
        made.push_back({AUMIDIEvent{nullptr, time, type, 0, length, 0, {b0, b1, b2}}, time, leads});
    };
    forEachTrackEvent([&](const EventNode& node) {
        const std::int64_t t = clock.samplesAtBeats(node.position);
        if (const auto* note = dynamic_cast<const MidiNoteEvent*>(&node)) {
            record(t, AURenderEventMIDI, 3, statusOf(0x90, note->channel), note->number, note->velocity);
            const std::int64_t end = clock.samplesAtNoteEnd(note->position, note->duration);
            record(end, AURenderEventMIDI, 3, statusOf(0x80, note->channel), note->number, 0, end != t);
            return;
        }
        if (auto bytes = channelBytes(node); !bytes.empty()) {
            bytes.resize(3, 0);
            const std::uint16_t length = midiRecordLength(bytes[0], bytes[1]);
            record(t, AURenderEventMIDI, length, bytes[0], bytes[1], bytes[2]);
            return;
        }
        if (const auto* user = dynamic_cast<const UserEvent*>(&node)) {
            // Markers only; empty, zero-led and zero-length payloads are left out.
            if (user->data.empty() || user->data[0] == 0 || user->length == 0) return;
            if (const auto* meta = dynamic_cast<const MetaEvent*>(user)) {
                record(t, AURenderEventMIDI, 3, 0xFD, meta->type, 0);
            } else {
                record(t, AURenderEventMIDISysEx, 3, 0xF0, 0, 0);
            }
            return;
        }
        safeprint("stop");
    });
    result = sortedExport(made);
    for (const auto& r : result)
        if (r.eventType != AURenderEventMIDI) safeprint("INVALID EVENT (type): " + describe(r, r.data, 3));
    return result;
}
