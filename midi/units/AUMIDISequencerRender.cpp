// The player's render-time work: the events of one buffer.
#include "midi/units/AUMIDISequencer.h"

#include "support/ConsoleLine.h"
#include "midi/model/MIDIConstants.h"
#include "midi/events/MIDIInputRoom.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace {
bool contains(const std::vector<std::uint8_t>& list, std::uint8_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The bytes a queued or stored event carries in its header (at most three).
std::size_t headerBytes(const AUMIDIEvent& e) { return std::min<std::size_t>(e.length, sizeof e.data); }
} // namespace

const AURenderEvent* AUMIDISequencer::process(std::int64_t time, std::int64_t frameCount, MIDIInputRoom* room) {
    deallocateRealtimeEventListHead();
    const double speed = tempoFactor * tempoRate;
    currentFrames = frameCount;
    currentSampleTime = time;
    takeOverLoads(time, false);
    if (seekRequested.exchange(false)) seekToPosition(requestedSeek); // asked for by another thread
    if (publishPending) tryPublish();
    if (fileEvents.empty() && realtimeEvents.empty() && sounding.empty()) {
        sounding.publish();
        return nullptr;
    }

    // The player's own messages keep to the receiver's room as its file events do:
    // what does not fit waits for the next calls, in order, ahead of anything newer.
    std::size_t listed = 0; // nodes of this call's list so far
    // A file event never goes before a message sent ahead of it, however far the
    // receiver's room moved that one: a jump's note-offs stay before its new notes.
    AUEventSampleTime notBefore = std::numeric_limits<AUEventSampleTime>::min();
    const auto place = [room](AUEventSampleTime t) {
        return room ? room->take(t) : std::optional<AUEventSampleTime>(t);
    };
    // After a stop or a jump the notes still sounding get their note-off (a note-on of velocity 0).
    if (stopped || seeking || silencing) {
        sounding.takeFront([&](const AUMIDIEvent& note) {
            const std::optional<AUEventSampleTime> at = place(time);
            if (!at) return false;
            AUMIDIEvent header = note;
            header.eventSampleTime = *at;
            notBefore = *at;
            if (AUMIDIEvent* node = lastResult.append(header, note.data, headerBytes(note))) {
                node->data[2] = 0;
                ++listed;
            }
            return true;
        });
        silencing = !sounding.empty();
        if (!silencing) sounding.clear();
        seeking = false;
    }

    // Queued messages sound at the end of this buffer, past every filter, while the
    // receiver's room there lasts; the rest wait for the next calls, in order.
    const std::int64_t bufferEnd = time + frameCount;
    for (std::size_t n = 0; n < RealtimeEventQueue::CAPACITY && !realtimeEvents.empty(); ++n) {
        const std::optional<AUEventSampleTime> at = room ? room->takeAtEnd(bufferEnd) : bufferEnd;
        if (!at) break;
        realtimeEvents.drainUpTo(1, [&](const AUMIDIEvent& queued) {
            AUMIDIEvent header = queued;
            header.eventSampleTime = *at;
            if (lastResult.append(header, queued.data, headerBytes(queued))) ++listed;
        });
    }

    if (!stopped && suspendTime < time) {
        sequencerPosition = std::max<std::int64_t>(time - sequencerStartTime, 0);
        const auto span = static_cast<std::int64_t>(static_cast<double>(frameCount) * speed);
        const std::int64_t positionV = sequencerPositionV;
        const std::int64_t windowEnd = positionV + span;
        const std::int64_t upper = time + frameCount;
        const std::int64_t lower = time;
        const auto last = static_cast<std::int64_t>(fileEvents.size()) - 1;
        bool ended = false;
        // The end of the file is where its last event lies, sent or not. The loop
        // stops there: a load taken over at a wrap has replaced the events.
        const auto endsFile = [&](std::int64_t i, std::int64_t t) {
            if (i != last) return false;
            endOfFile(t, true);
            ended = true;
            return true;
        };
        // One call sends and looks at a bounded number of file events, so it makes
        // no node and takes bounded time however many events fall due at once; the
        // rest are overdue and go first, in their order, at the start of the next calls.
        std::size_t looked = 0;
        const std::size_t sendRoom =
            listed < FILE_EVENTS_PER_CALL - FILE_EVENTS_LEAST ? FILE_EVENTS_PER_CALL - listed : FILE_EVENTS_LEAST;
        std::size_t sent = 0;
        for (std::int64_t i = std::max<std::int64_t>(currentEventIndex, 0); i <= last; ++i) {
            currentEventIndex = i;
            const AUMIDIEventExRef& event = fileEvents[static_cast<std::size_t>(i)];
            const std::int64_t t = event->pEvent()->eventSampleTime;
            if (t > windowEnd) break; // an event right at the window's end still belongs to this buffer
            if (looked == FILE_EVENTS_LOOKED_PER_CALL || sent == sendRoom) {
                overdueUntil = windowEnd;
                break;
            }
            ++looked;
            const bool overdue = t <= overdueUntil;
            std::int64_t stamp =
                overdue ? lower : time + static_cast<std::int64_t>(static_cast<double>(t - positionV) * (1.0 / speed));
            const std::uint8_t status = event->pEvent()->data[0];
            if (status < STATUS_NOTEOFF || status == STATUS_SYSEX) {
                if (endsFile(i, t)) break;
                continue;
            }
            if (status == STATUS_META) {
                // Kept for inspection only, and bounded: a long looping file starts the list anew.
                if (specialCount == SPECIAL_EVENT_ROOM) specialCount = 0;
                specialEvents[specialCount++] = {static_cast<std::size_t>(i), stamp};
                if (endsFile(i, t)) break;
                continue;
            }
            const bool filtered = !contains(channelFilter, status & 0x0F) || contains(statusFilter, status & 0xF0);
            if (filtered || (stamp < lower && isNote(*event))) {
                // Not sent, but the end of the file is still the end of the file.
                if (stamp < lower && !filtered) warnClamped(false, time, lower, upper, stamp, speed);
                if (endsFile(i, t)) break;
                continue;
            }
            if (stamp > upper) {
                warnClamped(true, time, upper, upper, stamp, speed);
                stamp = upper;
            } else if (stamp < lower) {
                warnClamped(false, time, lower, upper, stamp, speed);
                stamp = AUEventSampleTimeImmediate;
            }
            const std::optional<AUEventSampleTime> at = place(std::max(stamp, notBefore));
            if (!at) { // no room left in this call: it leads the next ones
                overdueUntil = windowEnd;
                break;
            }
            notBefore = *at;
            sounding.track(*event->pEvent());
            AUMIDIEvent header = event->event();
            header.eventSampleTime = *at;
            if (lastResult.append(header, event->data(), event->length())) ++sent;
            if (endsFile(i, t)) break;
        }
        if (!ended) sequencerPositionV = windowEnd;
    }
    sounding.publish();
    return lastResult.head();
}

std::vector<AUMIDIEvent> AUMIDISequencer::processInternal(std::int64_t time, std::int64_t frameCount) {
    std::vector<AUMIDIEvent> result;
    result.reserve(MAXEVENTS);
    processInternal(time, frameCount, result);
    return result;
}

void AUMIDISequencer::processInternal(std::int64_t time, std::int64_t frameCount, std::vector<AUMIDIEvent>& into) {
    takeOverLoads(time, false);
    currentFrames = frameCount;
    currentSampleTime = time;
    if (fileEvents.empty() || stopped) return;
    sequencerPosition = std::max<std::int64_t>(time - sequencerStartTime, 0);
    const std::int64_t windowEnd = sequencerPosition + frameCount;
    const auto last = static_cast<std::int64_t>(fileEvents.size()) - 1;
    for (std::int64_t i = std::max<std::int64_t>(currentEventIndex, 0); i <= last; ++i) {
        currentEventIndex = i;
        const AUMIDIEventExRef& event = fileEvents[static_cast<std::size_t>(i)];
        const std::int64_t t = event->pEvent()->eventSampleTime;
        if (t > windowEnd) break;
        const bool filtered = !contains(channelFilter, event->pEvent()->data[0] & 0x0F);
        const std::int64_t startTime = sequencerStartTime; // a wrap moves it on; the last event keeps the old one
        if (i == last) endOfFile(t, false);
        if (filtered) continue;
        AUMIDIEvent value = event->event();
        value.next = nullptr;
        value.eventSampleTime = startTime + t;
        into.push_back(value);
        sounding.track(*event->pEvent());
    }
    sounding.publish();
}

void AUMIDISequencer::discardRealtimeEvents() { realtimeEvents.drain([](const AUMIDIEvent&) {}); }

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
    if (applyPendingLoad) takeOverLoads(currentSampleTime, true);
}

void AUMIDISequencer::warnClamped(bool late, std::int64_t time, std::int64_t bound, std::int64_t upper,
                                  std::int64_t stamp, double speed) const {
    // Render thread: the lines go through the console ring, formatted in place.
    (ConsoleLine("sequencer position: ") << sequencerPosition.load()).write();
    ConsoleLine(late ? "AUMIDISequencer::WARNING: A MIDI events is out of the timeframe (in the future) and will be "
                       "scheduled earlier."
                     : "AUMIDISequencer::WARNING: A MIDI events is out of the timeframe (in the past) and will be "
                       "scheduled now.")
        .write();
    (ConsoleLine("expected frame time: ") << time).write();
    (ConsoleLine(late ? "allowed frame max: " : "allowed frame min: ") << bound).write();
    (ConsoleLine("current: ") << stamp << " (" << (late ? "+" : "") << stamp - upper << ")").write();
    (ConsoleLine("tempo factor: ") << speed << " (" << 120.0 * speed << ") bpm").write();
}
