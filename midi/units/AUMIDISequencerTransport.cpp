// The player's transport, seeking, realtime messages, channel filter and speed.
#include "midi/units/AUMIDISequencer.h"

#include "support/ConsoleLine.h"
#include "midi/model/MIDIConstants.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
constexpr double MIN_SPEED = 0.1;
constexpr double MAX_SPEED = 10.0;
constexpr const char* NO_DATA = "AUMIDISequencer::ERROR: There is no MIDI data available for playing.";

// Keeps a speed factor within its range; not-a-number leaves the old factor,
// which keeps every window and stamp of the render call finite.
void setSpeed(std::atomic<double>& factor, double value) {
    if (std::isnan(value)) return;
    factor = value < MIN_SPEED ? MIN_SPEED : (value > MAX_SPEED ? MAX_SPEED : value);
}
} // namespace

// -- Realtime events ----------------------------------------------------------

void AUMIDISequencer::sendEvent(std::uint8_t channel, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    AUMIDIEvent event{};
    event.eventSampleTime = currentSampleTime + currentFrames; // process() stamps it anew
    event.eventType = AURenderEventType::MIDI;
    event.length = 3;
    event.cable = cable;
    event.data[0] = static_cast<std::uint8_t>(status + channel);
    event.data[1] = data1;
    event.data[2] = data2;
    addRealtimeEvent(event);
}

void AUMIDISequencer::sendEvent(const std::vector<std::uint8_t>& data) {
    AUMIDIEvent event{};
    // A queued event holds three bytes: a longer message is refused whole, as a
    // fragment of it would reach the receiver as a different message.
    if (data.size() > sizeof event.data) {
        (ConsoleLine("AUMIDISequencer::sendEvent() : ERROR: A message of ")
         << static_cast<std::int64_t>(data.size())
         << " bytes does not fit a realtime event (3 bytes at most); nothing was queued.")
            .write();
        return;
    }
    event.eventSampleTime = currentSampleTime + currentFrames;
    event.eventType = AURenderEventType::MIDISysEx;
    const std::size_t count = data.size();
    event.length = static_cast<std::uint16_t>(count);
    event.cable = cable;
    std::copy_n(data.begin(), count, event.data);
    addRealtimeEvent(event);
}

void AUMIDISequencer::addRealtimeEvent(const AUMIDIEvent& event) {
    seeking = true;
    realtimeEvents.push(event);
}

void AUMIDISequencer::allNotesOff(std::uint8_t channel) { sendEvent(channel, STATUS_CONTROLLER, CONTROLLER_NOTES_OFF, 0); }

void AUMIDISequencer::allNotesOff() {
    for (std::uint8_t c = 0; c < CHANNELS; ++c) allNotesOff(c);
}

void AUMIDISequencer::allSoundsOff(std::uint8_t channel) {
    sendEvent(channel, STATUS_CONTROLLER, CONTROLLER_SOUNDS_OFF, 0);
}

void AUMIDISequencer::allSoundsOff() {
    for (std::uint8_t c = 0; c < CHANNELS; ++c) allSoundsOff(c);
}

void AUMIDISequencer::resetProgram(std::uint8_t channel) { sendEvent(channel, STATUS_PROGRAM, 0, 0); }

void AUMIDISequencer::resetPrograms() {
    for (std::uint8_t c = 0; c < CHANNELS; ++c) resetProgram(c);
}

void AUMIDISequencer::resetControllers(std::uint8_t channel) {
    sendEvent(channel, STATUS_CONTROLLER, CONTROLLER_RESET_CONTROLLERS, 0);
    sendEvent(channel, STATUS_CONTROLLER, CONTROLLER_SUSTAIN, 0);
}

void AUMIDISequencer::resetControllers() {
    for (std::uint8_t c = 0; c < CHANNELS; ++c) resetControllers(c);
}

// -- Transport ------------------------------------------------------------------

void AUMIDISequencer::start(std::int64_t time) {
    stop(); // also rewinds: playback begins at the top of the file
    currentSampleTime = time;
    sequencerStartTime = time;
    (ConsoleLine("AUMIDISequencer::start() at ") << sequencerStartTime.load()).write();
    specialCount = 0;
    if (isLoadOutstanding()) {
        startPending = true; // playback begins when the file's events arrive
        return;
    }
    if (!fileEvents.empty())
        stopped = false;
    else
        ConsoleLine(NO_DATA).write();
}

void AUMIDISequencer::beginPendingStart(std::int64_t time) {
    startPending = false;
    if (fileEvents.empty()) {
        ConsoleLine(NO_DATA).write();
        return;
    }
    // From the top of the file, in the render call that took the events over.
    currentSampleTime = time;
    sequencerStartTime = time;
    currentEventIndex = 0;
    overdueUntil = NONE_OVERDUE;
    sequencerPosition = 0;
    sequencerPositionV = 0;
    stopped = false;
}

void AUMIDISequencer::stop() {
    ConsoleLine("AUMIDISequencer::stop()").write();
    startPending = false;
    // A stop's resets repeat the last stop's when that set was queued whole and
    // nothing was queued after it: while any of it still waits (a receiver with no
    // room, stops in every call) the player has sent nothing it would need to
    // follow, so the waiting set stands for both. Repeated stops then cannot fill the queue.
    const bool lastSetWaits =
        realtimeEvents.pushCount() == resetPushMark && resetSetWhole && !realtimeEvents.empty();
    if (!lastSetWaits) {
        const long droppedBefore = realtimeEvents.dropped();
        allNotesOff();
        allSoundsOff();
        resetControllers();
        resetPrograms();
        resetPushMark = realtimeEvents.pushCount();
        resetSetWhole = realtimeEvents.dropped() == droppedBefore;
    }
    rewind();
    stopped = true;
}

void AUMIDISequencer::pause() {
    ConsoleLine("AUMIDISequencer::pause()").write();
    pausedSampletime = currentSampleTime.load();
    allNotesOff();
    stopped = true;
}

void AUMIDISequencer::_continue() {
    ConsoleLine("AUMIDISequencer::continue()").write();
    sequencerStartTime += currentSampleTime - pausedSampletime; // the pause does not count as playing time
    stopped = false;
}

void AUMIDISequencer::rewind() {
    currentEventIndex = 0;
    sequencerPosition = 0;
    sequencerPositionV = 0;
    currentSampleTime = 0;
    pausedSampletime = 0;
    suspendTime = 0;
    loopCount = 0;
    seekToPosition(0.0);
    currentEventIndex = 0;
}

void AUMIDISequencer::seekToPosition(double value) {
    (ConsoleLine("AUMIDISequencer::seek(") << value << ")").write();
    seeking = true;
    overdueUntil = NONE_OVERDUE;
    // Not-a-number counts as the start: it must not reach the integer conversion.
    const double fraction = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    const auto position = static_cast<std::int64_t>(fraction * static_cast<double>(getDurationInSamples()));
    sequencerPositionV = position;
    const auto found = std::find_if(fileEvents.begin(), fileEvents.end(), [position](const AUMIDIEventExRef& e) {
        return e->pEvent()->eventSampleTime >= position;
    });
    if (found != fileEvents.end()) currentEventIndex = found - fileEvents.begin();
}

void AUMIDISequencer::requestSeek(double value) {
    (ConsoleLine("AUMIDISequencer::seek(") << value << ")").write();
    const double fraction = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    sequencerPositionV = static_cast<std::int64_t>(fraction * static_cast<double>(getDurationInSamples()));
    requestedSeek = fraction;
    seekRequested = true;
    seeking = true;
}

void AUMIDISequencer::seekToEvent(std::int64_t index) {
    seeking = true;
    overdueUntil = NONE_OVERDUE;
    if (index < 0 || index >= static_cast<std::int64_t>(fileEvents.size())) return;
    currentEventIndex = index;
    sequencerPositionV = fileEvents[static_cast<std::size_t>(index)]->pEvent()->eventSampleTime;
}

// -- Channels ---------------------------------------------------------------------

void AUMIDISequencer::setChannel(std::uint8_t channel) {
    if (channel >= CHANNELS) {
        ConsoleLine("AUMIDISequencer::ERROR: The channel is invalid.").write();
        return;
    }
    currentChannel = channel;
    for (auto& event : fileEvents) {
        const std::uint8_t status = event->pEvent()->data[0];
        if (status < STATUS_NOTEOFF || status >= STATUS_SYSEX) continue;
        const auto moved = static_cast<std::uint8_t>((status & 0xF0) + channel);
        if (moved == status) continue;
        // Other threads may be reading the published event: the moved one is a new event.
        auto copy = std::make_shared<AUMIDIEventEx>(*event);
        copy->id = event->id;
        copy->beats = event->beats;
        copy->duration = event->duration;
        copy->meta = event->meta;
        copy->pEvent()->data[0] = moved;
        event = std::move(copy);
    }
    publishEvents();
}

void AUMIDISequencer::unmuteAll() {
    channelFilter.clear();
    for (std::uint8_t c = 0; c < CHANNELS; ++c) channelFilter.push_back(c);
}

void AUMIDISequencer::muteAll() {
    channelFilter.clear();
    allNotesOff();
}

void AUMIDISequencer::mute(std::uint8_t channel) {
    if (channel >= CHANNELS) return;
    const auto found = std::find(channelFilter.begin(), channelFilter.end(), channel);
    if (found != channelFilter.end()) channelFilter.erase(found);
    allNotesOff(channel);
}

void AUMIDISequencer::unmute(std::uint8_t channel) {
    if (channel >= CHANNELS) return;
    if (std::find(channelFilter.begin(), channelFilter.end(), channel) == channelFilter.end())
        channelFilter.push_back(channel);
}

void AUMIDISequencer::solo(std::uint8_t channel) {
    if (channel >= CHANNELS) return;
    unmuteAll();
    for (std::uint8_t c = 0; c < CHANNELS; ++c)
        if (c != channel) mute(c);
}

void AUMIDISequencer::transpose(std::int64_t) {}

// -- Speed and positions ------------------------------------------------------------

void AUMIDISequencer::setTempoFactor(double value) { setSpeed(tempoFactor, value); }

void AUMIDISequencer::setRate(double value) { setSpeed(tempoRate, value); }

double AUMIDISequencer::getPositionInSeconds() const {
    return static_cast<double>(getCurrentPositionInSamples()) / samplerate;
}

double AUMIDISequencer::getDurationInSeconds() const { return static_cast<double>(getDurationInSamples()) / samplerate; }

double AUMIDISequencer::getCurrentTimeInSeconds() const {
    return static_cast<double>(currentSampleTime - sequencerStartTime) / samplerate;
}

double AUMIDISequencer::getProgress() const {
    const std::int64_t duration = getDurationInSamples();
    if (duration <= 0) return 0.0;
    return std::min(static_cast<double>(getCurrentPositionInSamples()) / static_cast<double>(duration), 1.0);
}
