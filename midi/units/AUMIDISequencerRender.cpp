// The player's render-time work: the events of one buffer.
#include "midi/units/AUMIDISequencer.h"

#include "support/DoubleText.h"
#include "support/Extensions.h"
#include "midi/model/MIDIConstants.h"

#include <algorithm>
#include <string>

namespace {
bool contains(const std::vector<std::uint8_t>& list, std::uint8_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The bytes a queued or stored event carries in its header (at most three).
std::size_t headerBytes(const AUMIDIEvent& e) { return std::min<std::size_t>(e.length, sizeof e.data); }

// The meta events met during playback are kept for inspection only; without a
// bound a file ending in a meta event would add one at every call for ever.
constexpr std::size_t SPECIAL_EVENT_ROOM = AUMIDIMonitor::MAXEVENTS * 4;
} // namespace

const AURenderEvent* AUMIDISequencer::process(std::int64_t time, std::int64_t frameCount) {
    deallocateRealtimeEventListHead();
    const double speed = tempoFactor * tempoRate;
    currentFrames = frameCount;
    currentSampleTime = time;
    if (seekRequested.exchange(false)) seekToPosition(requestedSeek); // asked for by another thread
    if (publishPending) tryPublish();
    if (fileEvents.empty() && realtimeEvents.empty()) return nullptr;

    // After a stop or a jump the notes still sounding get their note-off (a note-on of velocity 0).
    if (stopped || seeking) {
        const auto sounding = runningNotes();
        if (!sounding.empty()) {
            for (const auto& note : sounding) {
                AUMIDIEvent header = note->event();
                header.eventSampleTime = time;
                if (AUMIDIEvent* node = lastResult.append(header, note->data(), note->length())) node->data[2] = 0;
            }
            AUMIDIMonitor::reset(); // the base one: the player's own would unload the file
        }
        seeking = false;
    }

    // Queued messages sound at the end of this buffer, past every filter.
    realtimeEvents.drain([&](const AUMIDIEvent& queued) {
        AUMIDIEvent header = queued;
        header.eventSampleTime = time + frameCount;
        lastResult.append(header, queued.data, headerBytes(queued));
    });

    if (!stopped && suspendTime < time) {
        sequencerPosition = std::max<std::int64_t>(time - sequencerStartTime, 0);
        const auto span = static_cast<std::int64_t>(static_cast<double>(frameCount) * speed);
        const std::int64_t positionV = sequencerPositionV;
        const std::int64_t windowEnd = positionV + span;
        const std::int64_t upper = time + frameCount;
        const std::int64_t lower = time;
        const auto last = static_cast<std::int64_t>(fileEvents.size()) - 1;
        bool ended = false;
        for (std::int64_t i = std::max<std::int64_t>(currentEventIndex, 0); i <= last; ++i) {
            currentEventIndex = i;
            const AUMIDIEventExRef& event = fileEvents[static_cast<std::size_t>(i)];
            const std::int64_t t = event->pEvent()->eventSampleTime;
            if (t > windowEnd) break; // an event right at the window's end still belongs to this buffer
            std::int64_t stamp =
                time + static_cast<std::int64_t>(static_cast<double>(t - positionV) * (1.0 / speed));
            const std::uint8_t status = event->pEvent()->data[0];
            if (status < STATUS_NOTEOFF || status == STATUS_SYSEX) continue;
            if (status == STATUS_META) {
                auto copy = std::make_shared<AUMIDIEventEx>(*event);
                copy->pEvent()->eventSampleTime = stamp;
                if (specialEvents.size() >= SPECIAL_EVENT_ROOM) specialEvents.clear();
                specialEvents.push_back(std::move(copy));
                continue;
            }
            if (!contains(channelFilter, status & 0x0F) || contains(statusFilter, status & 0xF0)) continue;
            if (stamp > upper) {
                warnClamped(true, time, upper, upper, stamp, speed);
                stamp = upper;
            } else if (stamp < lower) {
                warnClamped(false, time, lower, upper, stamp, speed);
                stamp = AUEventSampleTimeImmediate;
                if (isNote(*event)) continue; // a late note would sound out of place: drop it
            }
            trackEvents(event);
            AUMIDIEvent header = event->event();
            header.eventSampleTime = stamp;
            lastResult.append(header, event->data(), event->length());
            if (i == last) {
                endOfFile(t, true);
                ended = true;
            }
        }
        if (!ended) sequencerPositionV = windowEnd;
    }
    return lastResult.head();
}

std::vector<AUMIDIEvent> AUMIDISequencer::processInternal(std::int64_t time, std::int64_t frameCount) {
    currentFrames = frameCount;
    currentSampleTime = time;
    if (fileEvents.empty() || stopped) return {};
    std::vector<AUMIDIEvent> result;
    result.reserve(MAXEVENTS);
    sequencerPosition = std::max<std::int64_t>(time - sequencerStartTime, 0);
    const std::int64_t windowEnd = sequencerPosition + frameCount;
    const auto last = static_cast<std::int64_t>(fileEvents.size()) - 1;
    for (std::int64_t i = std::max<std::int64_t>(currentEventIndex, 0); i <= last; ++i) {
        currentEventIndex = i;
        const AUMIDIEventExRef& event = fileEvents[static_cast<std::size_t>(i)];
        const std::int64_t t = event->pEvent()->eventSampleTime;
        if (t > windowEnd) break;
        if (!contains(channelFilter, event->pEvent()->data[0] & 0x0F)) continue;
        const std::int64_t startTime = sequencerStartTime; // a wrap moves it on; the last event keeps the old one
        if (i == last) endOfFile(t, false);
        AUMIDIEvent value = event->event();
        value.next = nullptr;
        value.eventSampleTime = startTime + t;
        result.push_back(value);
        trackEvents(event);
    }
    return result;
}

void AUMIDISequencer::endOfFile(std::int64_t lastEventTime, bool applyPendingLoad) {
    if (!isLooping) {
        stop();
        if (delegate) delegate->onSequencerEnd();
        return;
    }
    const std::int64_t wraps = loopCount;
    rewind(); // sets `seeking`: the next call silences what is sounding
    loopCount = wraps + 1;
    sequencerStartTime += lastEventTime;
    if (delegate) delegate->onSequencerLoop(loopCount);
    if (applyPendingLoad && isLoadPending) loadMIDIFileInternal();
}

void AUMIDISequencer::warnClamped(bool late, std::int64_t time, std::int64_t bound, std::int64_t upper,
                                  std::int64_t stamp, double speed) const {
    debugprint("sequencer position: " + std::to_string(sequencerPosition));
    debugprint(late ? "AUMIDISequencer::WARNING: A MIDI events is out of the timeframe (in the future) and will be "
                      "scheduled earlier."
                    : "AUMIDISequencer::WARNING: A MIDI events is out of the timeframe (in the past) and will be "
                      "scheduled now.");
    debugprint("expected frame time: " + std::to_string(time));
    debugprint((late ? "allowed frame max: " : "allowed frame min: ") + std::to_string(bound));
    debugprint("current: " + std::to_string(stamp) + " (" + (late ? "+" : "") + std::to_string(stamp - upper) + ")");
    debugprint("tempo factor: " + doubleText(speed) + " (" + doubleText(120.0 * speed) + ") bpm");
}
