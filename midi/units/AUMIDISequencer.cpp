#include "midi/units/AUMIDISequencer.h"

#include "phrases/MIDIPhraseArranger.h"

#include "midi/sequence/MIDISequence16.h"
#include "support/ConsoleLine.h"
#include "support/Extensions.h"

#include <algorithm>
#include <string>

namespace {
constexpr std::size_t FILE_EVENT_ROOM = AUMIDIMonitor::MAXEVENTS * 4;
// List nodes made up front, and no more: the notes a stop silences, a full queue
// of messages and the file events of one call.
constexpr std::size_t LIST_NODE_ROOM =
    RunningNoteStore::CAPACITY + RealtimeEventQueue::CAPACITY + AUMIDISequencer::FILE_EVENTS_PER_CALL;
} // namespace

AUMIDISequencer::AUMIDISequencer() : arranger(std::make_shared<MIDIPhraseArranger>()) {
    // An empty sequence from the start: saving and the tempo query work before the first load.
    sequence = MIDISequence::make<MIDISequence16>();
    channelFilter.reserve(CHANNELS);
    statusFilter.reserve(CHANNELS);
    fileEvents.reserve(FILE_EVENT_ROOM);
    lastResult.reserve(LIST_NODE_ROOM, 0); // file events are at most three bytes: no long node
    // The base constructor could only run the base reset(); this one fills the channel filter.
    reset();
}

AUMIDISequencer::~AUMIDISequencer() = default;

void AUMIDISequencer::reset() {
    AUMIDIMonitor::reset();
    sounding.clear();
    sounding.publish();
    isMultiChannel = true;
    isLooping = false;
    setCurrentFile(std::nullopt);
    currentChannel = 0;
    loopCount = 0;
    tempoFactor = 1.0;
    stopped = true;
    startPending = false;
    silencing = false;
    channelFilter.clear();
    clearFileEvents();
    realtimeEvents.drain([](const AUMIDIEvent&) {});
    sequencerStartTime = 0;
    isLoadPending = false;
    fileWork->discard(std::move(waitingLoad));
    voidedBefore = requestedLoads + 1; // loads asked for before the reset are not put in place
    fileWork->voidBefore(voidedBefore); // never read: nothing is outstanding any more
    resolvedLoad = outstandingLoad.load();
    for (std::uint8_t channel = 0; channel < CHANNELS; ++channel) channelFilter.push_back(channel);
}

std::optional<foundation::URL> AUMIDISequencer::currentFile() const {
    const auto url = fileWork->currentFile();
    if (!url) return std::nullopt;
    return *url;
}

void AUMIDISequencer::setCurrentFile(std::optional<foundation::URL> url) {
    fileWork->setCurrentFile(url ? std::make_shared<const foundation::URL>(std::move(*url)) : nullptr,
                             requestedLoads + 1);
}

void AUMIDISequencer::setSamplerate(double rate) { samplerate = rate; }

void AUMIDISequencer::clearFileEvents() {
    fileEvents.clear();
    specialCount = 0;
    currentEventIndex = 0;
    overdueUntil = NONE_OVERDUE;
    sequencerPosition = 0;
    sequencerPositionV = 0;
    updateDurations();
    publishEvents();
}

void AUMIDISequencer::publishEvents() {
    // The events themselves are shared: a published event is never changed (setChannel replaces it).
    std::shared_ptr<const std::vector<AUMIDIEventExRef>> list;
    if (!fileEvents.empty()) list = std::make_shared<const std::vector<AUMIDIEventExRef>>(fileEvents);
    unpublishedEvents = std::move(list);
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

std::vector<AUMIDIEventExRef> AUMIDISequencer::runningNotes() const {
    std::vector<AUMIDIEventExRef> notes;
    for (const AUMIDIEvent& note : sounding.snapshot()) {
        auto copy = std::make_shared<AUMIDIEventEx>(note.eventType, std::vector<std::uint8_t>(note.data, note.data + 3),
                                                    3, note.eventSampleTime);
        copy->pEvent()->cable = note.cable;
        notes.push_back(std::move(copy));
    }
    return notes;
}

std::vector<AUMIDIEventExRef> AUMIDISequencer::getSpecialEvents() const {
    std::vector<AUMIDIEventExRef> copies;
    copies.reserve(specialCount);
    for (std::size_t i = 0; i < specialCount; ++i) {
        if (specialEvents[i].index >= fileEvents.size()) continue;
        auto copy = std::make_shared<AUMIDIEventEx>(*fileEvents[specialEvents[i].index]);
        copy->pEvent()->eventSampleTime = specialEvents[i].stamp;
        copies.push_back(std::move(copy));
    }
    return copies;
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
    ++loadGeneration;
    if (delegate) delegate->onSequencerLoaded();
}

AUMIDIEventExRef AUMIDISequencer::getCurrentEvent() const {
    const std::int64_t index = currentEventIndex;
    if (index < 0 || index >= static_cast<std::int64_t>(fileEvents.size())) return nullptr;
    return fileEvents[static_cast<std::size_t>(index)];
}

// -- Loading ------------------------------------------------------------------------

void AUMIDISequencer::loadMIDIFile(const foundation::URL& url, bool force) {
    loadMIDIFile(std::string_view(url.path()), force);
    // Off the render thread the file is named at once, not when the main run loop takes the request.
    if (requestedLoads >= voidedBefore && url.path().size() < PlayerFileWork::PATH_ROOM)
        fileWork->setCurrentFile(std::make_shared<const foundation::URL>(url), requestedLoads);
}

void AUMIDISequencer::loadMIDIFile(std::string_view path, bool force) {
    stop();
    setTempoFactor(1.0);
    // Made once, in the player's own room: a request holds a whole path, too much for the stack.
    PlayerFileWork::Request& request = scratchRequest;
    request.sequence.reset();
    if (!request.setPath(path)) {
        (ConsoleLine("AUMIDISequencer::ERROR: The path of the MIDI file is longer than ")
         << static_cast<std::int64_t>(PlayerFileWork::PATH_ROOM - 1) << " bytes; nothing was loaded.")
            .write();
        return;
    }
    request.force = force;
    if (!force) isLoadPending = true;
    requestLoad(request);
}

void AUMIDISequencer::loadSequence(const MusicSequence& musicSequence) {
    auto loaded = MIDISequence::make<MIDISequence16>();
    loaded->setMusicSequence(musicSequence);
    PlayerFileWork::Request& request = scratchRequest;
    request.named = false;
    request.pathLength = 0;
    request.sequence = std::move(loaded);
    request.force = true;
    requestLoad(request);
    request.sequence.reset();
}

void AUMIDISequencer::requestLoad(PlayerFileWork::Request& request) {
    request.generation = ++requestedLoads;
    request.samplerate = samplerate;
    request.multiChannel = isMultiChannel;
    request.channel = currentChannel;
    request.cable = cable;
    fileWork->request(request); // replaces the loads waiting before it: none is refused
    if (request.force) outstandingLoad = request.generation;
    else waitingAsked = request.generation;
}

void AUMIDISequencer::takeOverLoads(std::int64_t time, bool atWrap) {
    // Every result arrives, in the order the loads were asked for. The newest
    // forced one is put in place; a waiting one waits for the wrap unless a load
    // asked for after it (forced, or one whose file was missing) came first.
    std::unique_ptr<LoadedFile> forced;
    bool resolvedForced = false;
    while (auto ready = fileWork->takeReady()) {
        if (ready->force) {
            resolvedForced = true;
            if (ready->generation > resolvedLoad) resolvedLoad = ready->generation;
        } else {
            waitingSeen = ready->generation;
        }
        if (ready->force || ready->missing) {
            // Loads asked for before this one no longer wait for a wrap.
            voidedBefore = std::max(voidedBefore, ready->generation);
            if (waitingLoad && waitingLoad->generation < voidedBefore) fileWork->discard(std::move(waitingLoad));
        }
        if (ready->missing || ready->generation < voidedBefore ||
            (ready->force && ready->generation < outstandingLoad)) {
            fileWork->discard(std::move(ready)); // missing, or a newer load is on its way or in place
        } else if (ready->force) {
            fileWork->discard(std::move(forced));
            forced = std::move(ready);
        } else {
            fileWork->discard(std::move(waitingLoad));
            waitingLoad = std::move(ready);
        }
    }
    if (forced) adopt(std::move(forced), time);
    else if (resolvedForced && startPending && !isLoadOutstanding()) beginPendingStart(time);
    if (atWrap && waitingLoad) adopt(std::move(waitingLoad), time);
    // Still pending: a waiting file in hand, or one asked for and not yet read.
    isLoadPending = waitingLoad != nullptr || (waitingAsked > waitingSeen && waitingAsked > voidedBefore);
}

void AUMIDISequencer::adopt(std::unique_ptr<LoadedFile> file, std::int64_t time) {
    fileEvents.swap(file->events);
    specialCount = 0;
    std::swap(unpublishedEvents, file->published);
    publishPending = true;
    tryPublish();
    file->sequence = sequence.exchange(std::move(file->sequence));
    for (std::size_t c = 0; c < patches.size(); ++c) patches[c] = file->patches[c];
    currentEventIndex = 0;
    overdueUntil = NONE_OVERDUE;
    sequencerPosition = 0;
    sequencerPositionV = 0;
    updateDurations();
    ++loadGeneration;
    const bool forced = file->force;
    fileWork->discard(std::move(file)); // the replaced events and sequence end on the main run loop
    if (forced && startPending && !isLoadOutstanding()) beginPendingStart(time);
    if (delegate) delegate->onSequencerLoaded();
}

std::vector<AUMIDIEventExRef> AUMIDISequencer::getTempoEvents() const {
    const auto current = sequence.load();
    if (!current) return {};
    MusicTrack track = current->getTempoTrack();
    if (!track) return {};
    return current->getTempoEvents(track, samplerate);
}

std::uint8_t AUMIDISequencer::getPatchForChannel(std::uint8_t channel) const {
    return channel < patches.size() ? patches[channel].load() : 0;
}

void AUMIDISequencer::loadArranger() {
    if (!arranger) return;
    arranger->loadTrack(0, foundation::URL::fileURLWithPath(""));
    arranger->loadTrack(1, foundation::URL::fileURLWithPath(""));
}

void AUMIDISequencer::saveMIDIFile(const foundation::URL& url) {
    if (const auto current = sequence.load()) current->saveToFile(url);
}

void AUMIDISequencer::saveMIDIFile2(const foundation::URL&) {}

void AUMIDISequencer::dumpout() const {
    debugprint("AUMIDISequencer: The following MIDI data is loaded and scheduled for playing: ");
    for (const auto& event : fileEvents) {
        const AUMIDIEvent& e = *event->pEvent();
        debugprint(" - " + std::to_string(e.eventSampleTime) + " : (" + std::to_string(e.data[0]) + ", " +
                   std::to_string(e.data[1]) + ", " + std::to_string(e.data[2]) + ")");
    }
}
