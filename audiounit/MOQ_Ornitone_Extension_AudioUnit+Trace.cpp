// Diagnostics over a render-event list: a trace of every MIDI event against the
// current render call, and a check for malformed MIDI events.

#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"

#include "support/Extensions.h"
#include "platform/foundation/CLocale.h"
#include "platform/dispatch/PrintLine.h"

#include <cstdio>

namespace {
// Plain MIDI and SysEx events both count as MIDI here, so both go on to the reads through the MIDI
// view in traceEvent and checkEvent; every other event type is skipped.
bool isMIDI(const AURenderEvent& ev) {
    return ev.head.eventType == AURenderEventType::MIDI || ev.head.eventType == AURenderEventType::MIDISysEx;
}

// At least one digit after the point (48000.0), no trailing zeros beyond it.
std::string rateText(double rate) {
    // Six decimals are printed first, then trailing zeros are cut while the character before the
    // last one is not the point: 48000 gives "48000.000000" and ends as "48000.0", while 44100.25
    // ends as "44100.25".
    std::string text = foundation::formatC("%.6f", rate);
    while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
    return text;
}

// Each field is cast to the exact type its format specifier expects, so the variadic call reads
// the right widths.
std::string dump(const AUMIDIEvent& ev) {
    return foundation::formatC("next: %p eventSampleTime: %lld eventType: %u reserved: %u length: %u cable: %u "
                               "data[0]: %u data[1]: %u data[2]: %u",
                               static_cast<const void*>(ev.next), static_cast<long long>(ev.eventSampleTime),
                               static_cast<unsigned>(ev.eventType), static_cast<unsigned>(ev.reserved),
                               static_cast<unsigned>(ev.length), static_cast<unsigned>(ev.cable),
                               static_cast<unsigned>(ev.data[0]), static_cast<unsigned>(ev.data[1]),
                               static_cast<unsigned>(ev.data[2]));
}

// The flush follows every line, so an invalid-event report shows at once instead of waiting in the
// stdout buffer.
void printTraceNow(const std::string& line) {
    dispatch::writeLine(stdout, line);
    std::fflush(stdout);
}
} // namespace

// Walks the event list through head.next and only writes debug lines; it changes no state, and the
// unnamed third parameter is unused.
void MOQ_Ornitone_Extension_AudioUnit::traceEvent(const AURenderEvent* event, NSInteger outputBusNumber, NSInteger) {
    const std::string bus = "traceEvent() : " + std::to_string(outputBusNumber);
    for (const AURenderEvent* ev = event; ev; ev = ev->head.next) {
        if (!isMIDI(*ev)) continue;
        const AUMIDIEvent& midi = ev->MIDI;
        const AUEventSampleTime eventTime = midi.eventSampleTime;
        const AUEventSampleTime renderTime = currentSampletime.load(std::memory_order_relaxed);
        // Offset of the event from the current render start: an event at 1280 during a render that
        // starts at 1024 gives 256, and renderTime + difftime gives back 1280.
        const AUEventSampleTime difftime = eventTime - renderTime;
        debugprint(bus + "? - " + rateText(getSamplerate()) + " eventtime: " + std::to_string(eventTime) +
                   " - rendertime: " + std::to_string(currentSampletime.load(std::memory_order_relaxed)) +
                   " = difftime: " + std::to_string(difftime) + " -> newtime: " + std::to_string(renderTime + difftime) +
                   " - frames: " + std::to_string(currentFrameCount.load(std::memory_order_relaxed)));
        // The status byte is split into kind and channel: 0x93 prints s:144 c:3.
        const unsigned status = midi.data[0];
        debugprint(bus + "? - time:" + std::to_string(eventTime) + " cable:" + std::to_string(midi.cable) +
                   " MIDI = s:" + std::to_string(status & 0xF0) + " c:" + std::to_string(status & 0x0F) +
                   " d1:" + std::to_string(midi.data[1]) + " d2:" + std::to_string(midi.data[2]) +
                   " length: " + std::to_string(midi.length));
    }
}

// Reports every malformed MIDI event in the list and does not stop at the first one; true means at
// least one was found. Length is tested before status, so an event that has both faults is
// reported only for its length.
bool MOQ_Ornitone_Extension_AudioUnit::checkEvent(const AURenderEvent* event) {
    bool invalid = false;
    for (const AURenderEvent* ev = event; ev; ev = ev->head.next) {
        if (!isMIDI(*ev)) continue;
        if (ev->MIDI.length == 0) {
            printTraceNow("INVALID EVENT (length): " + dump(ev->MIDI));
            invalid = true;
        } else if (ev->MIDI.data[0] == 0) {
            printTraceNow("INVALID EVENT (status): " + dump(ev->MIDI));
            invalid = true;
        }
    }
    return invalid;
}
