#include "midi/units/PlayerFileWork.h"

#include "midi/sequence/MIDISequence16.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/BoundedFile.h"
#include "support/Extensions.h"

#include <algorithm>
#include <cstring>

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

bool PlayerFileWork::Request::setPath(std::string_view text) {
    if (text.size() >= PATH_ROOM) return false;
    if (!text.empty()) std::memcpy(path.data(), text.data(), text.size());
    path[text.size()] = '\0';
    pathLength = text.size();
    named = true;
    return true;
}

void PlayerFileWork::Request::copyFrom(const Request& other) {
    generation = other.generation;
    named = other.named;
    pathLength = other.pathLength;
    std::memcpy(path.data(), other.path.data(), std::min(other.pathLength + 1, PATH_ROOM));
    sequence = other.sequence;
    samplerate = other.samplerate;
    force = other.force;
    multiChannel = other.multiChannel;
    channel = other.channel;
    cable = other.cable;
}

void PlayerFileWork::request(const Request& request) {
    if (request.force) {
        // Whatever waited on this side is replaced unread.
        replaced_.fetch_add(static_cast<long>(hasOutForced_) + static_cast<long>(hasOutWaiting_),
                            std::memory_order_relaxed);
        outForced_.copyFrom(request);
        hasOutForced_ = true;
        hasOutWaiting_ = false;
    } else {
        if (hasOutWaiting_) replaced_.fetch_add(1, std::memory_order_relaxed);
        outWaiting_.copyFrom(request);
        hasOutWaiting_ = true;
    }
    // The main run loop skips what this one replaces, even when it got it already.
    (request.force ? newestForced_ : newestWaiting_).store(request.generation, std::memory_order_release);
    sendWaiting();
}

bool PlayerFileWork::replacedLater(const Request& request) const {
    const std::uint64_t forced = newestForced_.load(std::memory_order_acquire);
    if (forced > request.generation) return true;
    return !request.force && newestWaiting_.load(std::memory_order_acquire) > request.generation;
}

void PlayerFileWork::sendWaiting() {
    const auto send = [this](bool& has, Request& from) {
        if (!has) return true;
        if (!requests_.emplace([&](Request& slot) { slot.copyFrom(from); })) return false;
        has = false;
        return true;
    };
    // A forced request goes before the waiting one asked for after it.
    if (send(hasOutForced_, outForced_)) send(hasOutWaiting_, outWaiting_);
}

void PlayerFileWork::voidBefore(std::uint64_t generation) {
    voidBelow_.store(generation, std::memory_order_relaxed);
    if (hasOutForced_ && outForced_.generation < generation) hasOutForced_ = false;
    if (hasOutWaiting_ && outWaiting_.generation < generation) hasOutWaiting_ = false;
}

std::shared_ptr<const foundation::URL> PlayerFileWork::currentFile() const {
    std::lock_guard lock(currentMutex_);
    return currentFile_;
}

void PlayerFileWork::setCurrentFile(std::shared_ptr<const foundation::URL> url, std::uint64_t generation) {
    std::lock_guard lock(currentMutex_);
    if (generation < currentGeneration_) return; // a newer request named its file already
    currentGeneration_ = generation;
    currentFile_ = std::move(url);
}

std::unique_ptr<LoadedFile> PlayerFileWork::takeReady() {
    sendWaiting();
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

void PlayerFileWork::hold(Request& request) {
    if (request.generation < voidBelow_.load(std::memory_order_relaxed)) return;
    // The file asked for last is the current one from now on, read or not.
    if (request.named)
        setCurrentFile(std::make_shared<const foundation::URL>(
                           foundation::URL::fileURLWithPath(std::string(request.pathView()))),
                       request.generation);
    auto held = std::make_unique<Request>();
    held->copyFrom(request);
    if (held->force) {
        replaced_.fetch_add(static_cast<long>(heldForced_ != nullptr) + static_cast<long>(heldWaiting_ != nullptr),
                            std::memory_order_relaxed);
        heldForced_ = std::move(held);
        heldWaiting_.reset();
    } else {
        if (heldWaiting_) replaced_.fetch_add(1, std::memory_order_relaxed);
        heldWaiting_ = std::move(held);
    }
}

void PlayerFileWork::runPending() {
    freeReleased(); // what the player let go of goes before anything new is read
    while (requests_.consume([this](Request& request) {
        hold(request);
        request.sequence.reset(); // its reference ends here, not on the render thread
    })) {
    }
    // A new file is read only once the player has taken every earlier result: it
    // holds the file it plays and this one, never a row of them.
    if (readyCount_.load(std::memory_order_acquire) == 0) {
        const std::uint64_t voided = voidBelow_.load(std::memory_order_relaxed);
        for (std::unique_ptr<Request>* held : {&heldForced_, &heldWaiting_}) {
            if (*held && (*held)->generation >= voided) {
                if (replacedLater(**held))
                    replaced_.fetch_add(1, std::memory_order_relaxed); // its successor is on its way
                else
                    load(**held);
            }
            held->reset();
        }
    }
    const long replaced = replaced_.load(std::memory_order_relaxed);
    if (replaced != replacedReported_) {
        const long count = replaced - replacedReported_;
        debugprint("AUMIDISequencer: " + std::to_string(count) + (count == 1 ? " load was" : " loads were") +
                   " replaced by a later one before its file was read.");
        replacedReported_ = replaced;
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
        const std::string path(request.pathView());
        std::vector<std::uint8_t> bytes;
        std::string refusal;
        const auto status = request.named ? readFile(path, bytes, refusal) : foundation::FileReadStatus::missing;
        if (status == foundation::FileReadStatus::missing) {
            debugprint("AUMIDISequencer::ERROR: The given MIDI file (" + path + " does not exist.");
            {
                std::lock_guard lock(currentMutex_);
                if (currentGeneration_ == request.generation) currentFile_.reset();
            }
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
