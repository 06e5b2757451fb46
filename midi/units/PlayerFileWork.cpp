#include "midi/units/PlayerFileWork.h"

#include "midi/sequence/MIDISequence16.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/BoundedFile.h"
#include "support/Extensions.h"

#include <algorithm>

std::shared_ptr<PlayerFileWork> PlayerFileWork::create() {
    struct Made : PlayerFileWork {};
    std::shared_ptr<PlayerFileWork> work = std::make_shared<Made>();
    std::weak_ptr<PlayerFileWork> weak = work;
    work->hook_ = dispatch::RunLoop::main().addDrainHook([weak] {
        if (auto held = weak.lock()) held->runPending();
    });
    return work;
}

PlayerFileWork::~PlayerFileWork() {
    dispatch::RunLoop::main().removeDrainHook(hook_);
    while (takeReady()) {
    }
    freeReleased();
}

void PlayerFileWork::freeReleased() {
    while (released_.consume([](LoadedFile*& file) { std::unique_ptr<LoadedFile>(std::exchange(file, nullptr)); })) {
    }
}

bool PlayerFileWork::request(Request&& request) { return requests_.push(std::move(request)); }

std::unique_ptr<LoadedFile> PlayerFileWork::takeReady() {
    LoadedFile* taken = nullptr;
    if (!ready_.consume([&](LoadedFile*& file) { taken = std::exchange(file, nullptr); })) return nullptr;
    readyCount_.fetch_sub(1, std::memory_order_acq_rel);
    return std::unique_ptr<LoadedFile>(taken);
}

void PlayerFileWork::discard(std::unique_ptr<LoadedFile> file) {
    if (!file) return;
    LoadedFile* raw = file.get();
    // A full ring (many loads between two turns of the main run loop) frees here.
    if (released_.push(std::move(raw))) file.release();
}

void PlayerFileWork::hand(std::unique_ptr<LoadedFile> file) {
    // runPending() loads only while a result has room, so the push finds it.
    LoadedFile* raw = file.release();
    readyCount_.fetch_add(1, std::memory_order_acq_rel);
    ready_.push(std::move(raw));
}

void PlayerFileWork::runPending() {
    // A request stays queued while its result could not be handed on: none is lost.
    while (readyCount_.load(std::memory_order_acquire) < RING && requests_.consume([this](Request& request) {
        load(request);
        request = Request{}; // its references end here, not on the render thread
    })) {
    }
    freeReleased();
}

foundation::FileReadStatus PlayerFileWork::readFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                                                    std::string& refusal) {
    // Checked and read through one descriptor: a file swapped in after the check
    // is never the one read. A FIFO, a folder or a file over the limit is refused
    // without blocking and without a byte read.
    std::string contents;
    // Named by a script: a file of a pseudo file system (proc, sys and the like) is never opened.
    const auto status =
        foundation::readBoundedFile(path, FILE_LIMIT, contents, &refusal, foundation::PathSource::script);
    bytes.assign(contents.begin(), contents.end());
    return status;
}

void PlayerFileWork::load(Request& request) {
    std::shared_ptr<MIDISequence16> sequence = request.sequence;
    if (!sequence) {
        const std::string path = request.url ? request.url->path() : std::string();
        std::vector<std::uint8_t> bytes;
        std::string refusal;
        const auto status = request.url ? readFile(path, bytes, refusal) : foundation::FileReadStatus::missing;
        if (status == foundation::FileReadStatus::missing) {
            debugprint("AUMIDISequencer::ERROR: The given MIDI file (" + path + " does not exist.");
            auto expected = request.url;
            currentFile_.compare_exchange_strong(expected, nullptr);
            auto missing = std::make_unique<LoadedFile>();
            missing->generation = request.generation;
            missing->force = request.force;
            missing->missing = true;
            hand(std::move(missing));
            return;
        }
        debugprint("AUMIDISequencer: The following MIDI file will be loaded and parsed: " + path);
        sequence = MIDISequence::make<MIDISequence16>();
        // A file refused unread leaves the player without events, as a damaged file does.
        if (status == foundation::FileReadStatus::ok) sequence->loadFromData(bytes);
        else debugprint("AUMIDISequencer::ERROR: " + refusal);
    } else {
        sequence->diagnostics();
    }
    sequence->musicSequenceToSequenceNode();
    hand(convert(sequence, request));
}

std::unique_ptr<LoadedFile> PlayerFileWork::convert(const std::shared_ptr<MIDISequence16>& sequence,
                                                    const Request& request) {
    auto file = std::make_unique<LoadedFile>();
    file->generation = request.generation;
    file->force = request.force;
    file->events = sequence->nodesToAUMIDIEvent(request.samplerate, request.cable);
    // The player reads no node again (saving and the tempo query use the music
    // sequence): the tree's events go before the published copies are made, so the
    // two never add up at the peak of a load.
    if (const auto tree = sequence->getSequenceNodeField()) tree->clear();
    if (!request.multiChannel) {
        // A single-channel player plays every channel message on its own channel.
        for (const auto& event : file->events) {
            std::uint8_t& status = event->pEvent()->data[0];
            if (status >= 0x80 && status < 0xF0) status = static_cast<std::uint8_t>((status & 0xF0) + request.channel);
        }
    }
    // Published as they are: once handed on, the player never changes an event in place.
    file->published = std::make_shared<const std::vector<AUMIDIEventExRef>>(file->events);
    const MIDISequence::Patches patches = sequence->getPatches();
    std::copy(patches.begin(), patches.end(), file->patches.begin());
    file->sequence = sequence;
    return file;
}
