#include "midi/units/AUMIDISequencer.h"

#include "support/Extensions.h"

#include <filesystem>
#include <string>

namespace {
constexpr std::size_t FILE_EVENT_ROOM = AUMIDIMonitor::MAXEVENTS * 4;
constexpr std::uint8_t CHANNELS = 16;
} // namespace

AUMIDISequencer::AUMIDISequencer() {
    channelFilter.reserve(CHANNELS);
    fileEvents.reserve(FILE_EVENT_ROOM);
    specialEvents.reserve(FILE_EVENT_ROOM);
    // The base constructor could only run the base reset(); this one fills the channel filter.
    reset();
}

void AUMIDISequencer::reset() {
    AUMIDIMonitor::reset();
    isMultiChannel = true;
    isLooping = false;
    setCurrentFile(std::nullopt);
    currentChannel = 0;
    loopCount = 0;
    tempoFactor = 1.0;
    stopped = true;
    channelFilter.clear();
    clearFileEvents();
    realtimeEvents.drain([](const AUMIDIEvent&) {});
    sequencerStartTime = 0;
    isLoadPending = false;
    for (std::uint8_t channel = 0; channel < CHANNELS; ++channel) channelFilter.push_back(channel);
}

std::optional<foundation::URL> AUMIDISequencer::currentFile() const {
    const auto url = currentFile_.load();
    if (!url) return std::nullopt;
    return *url;
}

void AUMIDISequencer::setCurrentFile(std::optional<foundation::URL> url) {
    currentFile_.store(url ? std::make_shared<const foundation::URL>(std::move(*url)) : nullptr);
}

void AUMIDISequencer::setSamplerate(double rate) { samplerate = rate; }

void AUMIDISequencer::clearFileEvents() {
    fileEvents.clear();
    currentEventIndex = 0;
    sequencerPosition = 0;
    sequencerPositionV = 0;
    updateDurations();
    publishEvents();
}

void AUMIDISequencer::publishEvents() {
    std::shared_ptr<std::vector<AUMIDIEventExRef>> copies;
    if (!fileEvents.empty()) {
        copies = std::make_shared<std::vector<AUMIDIEventExRef>>();
        copies->reserve(fileEvents.size());
        for (const auto& event : fileEvents) copies->push_back(std::make_shared<AUMIDIEventEx>(*event));
    }
    unpublishedEvents = std::move(copies);
    publishPending = true;
    tryPublish();
}

void AUMIDISequencer::tryPublish() {
    std::unique_lock lock(publishMutex, std::try_to_lock);
    if (!lock) return; // a reader is copying: the next call publishes
    publishedEvents.swap(unpublishedEvents);
    publishPending = false;
    // The earlier copies now sit in unpublishedEvents; the next publish replaces them.
}

std::vector<AUMIDIEventExRef> AUMIDISequencer::getEventList() const {
    std::shared_ptr<const std::vector<AUMIDIEventExRef>> published;
    {
        std::lock_guard lock(publishMutex);
        published = publishedEvents;
    }
    return published ? *published : std::vector<AUMIDIEventExRef>{};
}

void AUMIDISequencer::updateDurations() {
    durationInSamples = fileEvents.empty() ? 0 : fileEvents.back()->pEvent()->eventSampleTime;
    durationInBeats = fileEvents.empty() ? 0.0 : fileEvents.back()->beats;
}

void AUMIDISequencer::setEventList(std::vector<AUMIDIEventExRef> events) {
    clearFileEvents();
    fileEvents = std::move(events);
    if (fileEvents.capacity() < FILE_EVENT_ROOM) fileEvents.reserve(FILE_EVENT_ROOM);
    updateDurations();
    if (!isMultiChannel) setChannel(currentChannel);
    else publishEvents();
    isLoadPending = false;
    if (delegate) delegate->onSequencerLoaded();
}

AUMIDIEventExRef AUMIDISequencer::getCurrentEvent() const {
    const std::int64_t index = currentEventIndex;
    if (index < 0 || index >= static_cast<std::int64_t>(fileEvents.size())) return nullptr;
    return fileEvents[static_cast<std::size_t>(index)];
}

void AUMIDISequencer::loadMIDIFile(const foundation::URL& url, bool force) {
    stop();
    setTempoFactor(1.0);
    setCurrentFile(url);
    std::error_code error;
    if (!std::filesystem::exists(url.path(), error)) {
        debugprint("AUMIDISequencer::ERROR: The given MIDI file (" + url.path() + ") does not exist.");
        setCurrentFile(std::nullopt);
        return;
    }
    debugprint("AUMIDISequencer: The following MIDI file will be loaded and parsed: " + url.path());
    if (force) {
        rewind();
        loadMIDIFileInternal();
    } else {
        isLoadPending = true;
    }
}

void AUMIDISequencer::loadMIDIFileInternal() {
    const auto url = currentFile();
    if (!url) return;
    clearFileEvents();
    // The Standard MIDI File reader does not exist yet: say so, and load nothing
    // rather than pretend. Once it exists, its converted events go to setEventList().
    debugprint("AUMIDISequencer::ERROR: Reading Standard MIDI Files is not available yet; no events were loaded from " +
               url->path());
    isLoadPending = false;
}

std::uint8_t AUMIDISequencer::getPatchForChannel(std::uint8_t) const {
    // Programs come from the sequence a file is read into. No reader exists yet,
    // so no sequence is loaded and no channel has a program set.
    return 0;
}

void AUMIDISequencer::dumpout() const {
    debugprint("AUMIDISequencer: The following MIDI data is loaded and scheduled for playing: ");
    for (const auto& event : fileEvents) {
        const AUMIDIEvent& e = *event->pEvent();
        debugprint(" - " + std::to_string(e.eventSampleTime) + " : (" + std::to_string(e.data[0]) + ", " +
                   std::to_string(e.data[1]) + ", " + std::to_string(e.data[2]) + ")");
    }
}
