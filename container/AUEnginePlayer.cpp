/*
 * Plays a randomly picked bundled m4a file in an endless loop through an audio engine, either
 * straight into the main mixer or through a plug-in audio unit placed between player and mixer,
 * and logs any MIDI the unit sends. Start and stop run their work synchronously on the state
 * queue. Each finished pass of the file posts back to that queue, which schedules the next pass
 * while the player is still playing and reports the loop to the delegate on the main run loop.
 * stateMutex_ guards the delegate, file, URL and active unit, while editMutex_ is held around
 * graph rewiring in load, connect and the start path. MIDI from the unit's render thread goes into
 * a ring buffer that a drain hook on the main run loop empties.
 */
#include "container/AUEnginePlayer.h"

#include "container/ContainerOutput.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/engine/AVAudioSession.h"

#include <random>

using container::printLine;

namespace {

std::string boolText(bool value) { return value ? "true" : "false"; }

} // namespace

// The lambda is not mutable, so the generator and distribution sit behind shared pointers to be
// advanced on each call; every copy of the callable also draws from that one state. Values run
// from 1 to LOOP_COUNT inclusive.
AUEnginePlayer::LoopNumberSource AUEnginePlayer::randomLoopNumbers() {
    auto generator = std::make_shared<std::mt19937>(std::random_device{}());
    auto distribution = std::make_shared<std::uniform_int_distribution<int>>(1, LOOP_COUNT);
    return [generator, distribution] { return (*distribution)(*generator); };
}

// The two-argument form lets a caller fix the resource bundle and the sequence of file numbers.
AUEnginePlayer::AUEnginePlayer() : AUEnginePlayer(container::ContainerBundle::main(), randomLoopNumbers()) {}

AUEnginePlayer::AUEnginePlayer(container::ContainerBundle bundle, LoopNumberSource numbers)
    : bundle_(std::move(bundle)), numbers_(std::move(numbers)), stateChangeQueue_("com.qelmarin.AUEnginePlayer.stateQueue"),
      player_(std::make_shared<AVAudioPlayerNode>()), midiQueue_(std::make_shared<MIDIQueue>()) {
    engine_.attachNode(player_);
    // The hook captures the MIDI queue by shared pointer rather than this, so draining needs
    // nothing else from the player.
    drainHook_ = dispatch::RunLoop::main().addDrainHook([queue = midiQueue_] { drainMIDIOutput(*queue); });
}

AUEnginePlayer::~AUEnginePlayer() {
    // The hook is removed before the engine stops, so the main run loop no longer drains this
    // player's queue.
    dispatch::RunLoop::main().removeDrainHook(drainHook_);
    engine_.stop();
}

std::shared_ptr<AUEnginePlayerDelegate> AUEnginePlayer::delegate() const {
    std::lock_guard lock(stateMutex_);
    return delegate_;
}

void AUEnginePlayer::setDelegate(std::shared_ptr<AUEnginePlayerDelegate> delegate) {
    std::lock_guard lock(stateMutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<AVAudioUnit> AUEnginePlayer::activeAVAudioUnit() const {
    std::lock_guard lock(stateMutex_);
    return activeAVAudioUnit_;
}

std::shared_ptr<AVAudioFile> AUEnginePlayer::file() const {
    std::lock_guard lock(stateMutex_);
    return file_;
}

std::optional<foundation::URL> AUEnginePlayer::fileURL() const {
    std::lock_guard lock(stateMutex_);
    return fileURL_;
}

std::shared_ptr<AVAudioFormat> AUEnginePlayer::hardwareFormat() const { return engine_.outputNode()->outputFormatForBus(0); }

// ---------------------------------------------------------------------------
// Start and stop

bool AUEnginePlayer::toggle() {
    // The return value is the state after the call, so a start whose engine failed returns false.
    if (isPlaying_.load())
        stop();
    else
        start();
    return isPlaying_.load();
}

void AUEnginePlayer::start() {
    // A new file is picked on every start, even when already playing, before the state queue is
    // entered.
    randomizeFile();
    bool started = false;
    stateChangeQueue_.sync([&] {
        if (isPlaying_.load()) return;
        startPlayingInternal();
        started = isPlaying_.load();
    });
    // A failed engine start is no start: nothing is reported as started.
    if (!started) return;
    // shared_from_this requires the player to be owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    dispatch::RunLoop::main().async([self = shared_from_this()] {
        printLine("AUEnginePlayer: Audio engine starting.");
        if (auto d = self->delegate()) d->onPlayerStateChanged(true);
    });
}

void AUEnginePlayer::stop() {
    bool stopped = false;
    stateChangeQueue_.sync([&] {
        if (!isPlaying_.load()) return;
        stopPlayingInternal();
        stopped = true;
    });
    if (!stopped) return;
    dispatch::RunLoop::main().async([self = shared_from_this()] {
        printLine("AUEnginePlayer: Audio engine stopping.");
        if (auto d = self->delegate()) d->onPlayerStateChanged(false);
    });
}

void AUEnginePlayer::startPlayingInternal() {
    // Order matters: the session is activated and the pass scheduled before the engine starts, and
    // isPlaying_ becomes true only if engine_.start succeeds.
    setSessionActive(true);
    scheduleEffectLoop();
    {
        std::lock_guard edit(editMutex_);
        engine_.connect(engine_.mainMixerNode(), engine_.outputNode(), hardwareFormat());
    }
    NSError error;
    if (engine_.start(&error)) {
        player_->play();
        isPlaying_.store(true);
    } else {
        isPlaying_.store(false);
        printLine("AUEnginePlayer::ERROR: Could not start audio engine. error: " + error.localizedDescription() + ".");
    }
}

void AUEnginePlayer::stopPlayingInternal() {
    // A completion this stop triggers is posted to the state queue and runs after this block, when
    // isPlaying_ is already false, so passCompleted ends the chain.
    player_->stop();
    engine_.stop();
    isPlaying_.store(false);
    setSessionActive(false);
}

void AUEnginePlayer::setSessionActive(bool active) {
    auto& session = AVAudioSession::sharedInstance();
    NSError error;
    if (session.setCategory(AVAudioSessionCategoryPlayback, AVAudioSessionModeDefault, 0, &error) &&
        session.setActive(active, 0, &error)) {
        printLine("AUEnginePlayer: Audio session was set active.");
        return;
    }
    printLine("AUEnginePlayer::ERROR: Could not set audio session active " + boolText(active) +
              ". system error: " + error.localizedDescription() + ".");
}

// ---------------------------------------------------------------------------
// The loop

void AUEnginePlayer::scheduleEffectLoop() {
    const auto current = file();
    // With no file, nothing is scheduled and the loop chain never begins.
    if (!current) {
        printLine("AUEnginePlayer::ERROR: `file` parameter must not be nil.");
        return;
    }
    auto self = shared_from_this();
    // The node calls this on its notifier thread; the pass is handled on the state queue.
    player_->scheduleFile(current, std::nullopt, [self] {
        self->stateChangeQueue_.async([self] { self->passCompleted(); });
    });
}

void AUEnginePlayer::passCompleted() {
    // A pass that a stop ended finds the player stopped: the chain ends here.
    if (!isPlaying_.load()) return;
    // The delegate gets the count before the increment while the log shows it after: the first
    // pass reports 0 to the delegate and logs 1.
    dispatch::RunLoop::main().async([self = shared_from_this()] {
        if (auto d = self->delegate()) d->onLoop(self->loopCount_.load());
        const long count = ++self->loopCount_;
        const auto url = self->fileURL();
        printLine("AUEnginePlayer: Current audio file '" + (url ? url->path() : std::string{}) + "' looped: " +
                  std::to_string(count) + ".");
    });
    // The same file is scheduled again; a new random file is chosen only by the next start.
    scheduleEffectLoop();
}

void AUEnginePlayer::randomizeFile() {
    const int n = numbers_();
    const std::string name = std::to_string(n);
    const auto url = bundle_.URLForResource(name, "m4a");
    {
        std::lock_guard lock(stateMutex_);
        // fileURL_ is overwritten even when the lookup fails, so fileURL() then reports no file
        // while file_ keeps the previously opened one.
        fileURL_ = url;
    }
    if (!url) {
        printLine("AUEnginePlayer::ERROR: The audio file '" + name + ".m4a' was not found inside the resource folder for the app.");
        return;
    }
    load(*url);
    const auto loaded = fileURL();
    printLine(loaded ? loaded->path() : std::string{});
    // prepare takes editMutex_ only after load has released it.
    std::lock_guard edit(editMutex_);
    engine_.prepare();
}

void AUEnginePlayer::load(const foundation::URL& url) {
    // The whole load holds editMutex_; stateMutex_ is taken only inside it, the same order connect
    // uses.
    std::lock_guard edit(editMutex_);
    // Each load restarts loop numbering at zero.
    loopCount_.store(0);
    printLine("AUEnginePlayer: Audio file at '" + url.path() + "' was selected for loading into the player.");
    {
        std::lock_guard lock(stateMutex_);
        fileURL_ = url;
    }
    NSError error;
    auto opened = AVAudioFile::initForReading(url, &error);
    if (!opened) {
        printLine("AUEnginePlayer::ERROR: Could not create AVAudioFile instance for URL 'Optional(" +
                  url.absoluteString() + ")'. error: " + error.localizedDescription() + ".");
        return;
    }
    std::shared_ptr<AVAudioUnit> unit;
    {
        std::lock_guard lock(stateMutex_);
        file_ = opened;
        unit = activeAVAudioUnit_;
    }
    if (auto d = delegate()) d->onFileSelect(url.path());
    const bool playing = isPlaying_.load();
    auto mixer = engine_.mainMixerNode();
    // With no unit the player feeds the mixer directly in the file's processing format; a playing
    // node is stopped around the rewiring and played again afterwards.
    if (!unit) {
        if (playing) player_->stop();
        engine_.disconnectNodeInput(mixer);
        engine_.connect(player_, mixer, opened->processingFormat());
        printLine("AUEnginePlayer: The player was connected to the mainMixerNode.");
        if (playing) player_->play();
        return;
    }
    if (playing) player_->stop();
    engine_.disconnectNodeInput(mixer);
    printLine("AUEnginePlayer: Player was (temporarily) disconnecting from the main mixer.");
    engine_.disconnectNodeInput(unit);
    printLine("AUEnginePlayer: Audio unit was (temporarily) disconnecting from the player.");
    // With a unit the chain becomes player, unit, mixer, and both links pass a null format,
    // leaving the choice to the engine.
    engine_.connect(player_, unit, nullptr);
    printLine(std::to_string(opened->processingFormat()->channelCount()));
    printLine("AUEnginePlayer: Audio unit re-connecting to the player.");
    engine_.connect(unit, mixer, nullptr);
    printLine("AUEnginePlayer: Audio unit re-connectingto the main mixer.");
    if (playing) player_->play();
}

// Wires player straight to mixer without taking a lock itself; connect calls it with editMutex_
// held.
void AUEnginePlayer::resetAudioLoop() {
    const auto current = file();
    if (!current) {
        printLine("AUEnginePlayer: ERROR: There is a problem with the audio file processing format.");
        return;
    }
    // Without a file the player is left unconnected.
    engine_.connect(player_, engine_.mainMixerNode(), current->processingFormat());
}

// ---------------------------------------------------------------------------
// The plug-in

void AUEnginePlayer::connect(std::shared_ptr<AVAudioUnit> avAudioUnit, std::function<void()> completion) {
    const bool withUnit = avAudioUnit != nullptr;
    {
        std::lock_guard edit(editMutex_);
        printLine(withUnit ? "AUEnginePlayer: A new audio unit will be connected."
                           : "AUEnginePlayer::WARNING: Function connect() with argument 'nil' causes disconnection.");
        bool resetPending = true;
        auto mixer = engine_.mainMixerNode();
        // An old unit is unwired and detached first, and the player is wired straight to the
        // mixer, so without a new unit the direct path already stands.
        if (auto old = activeAVAudioUnit()) {
            engine_.disconnectNodeInput(old);
            engine_.disconnectNodeInput(mixer);
            resetAudioLoop();
            resetPending = false;
            engine_.detachNode(old);
            printLine("AUEnginePlayer: Audio unit was disconnecting and detaching.");
            std::lock_guard lock(stateMutex_);
            activeAVAudioUnit_.reset();
        }
        {
            std::lock_guard lock(stateMutex_);
            activeAVAudioUnit_ = avAudioUnit;
        }
        // The mixer is rewired to the output in the hardware format on every call, whether a unit
        // is added or removed.
        engine_.connect(mixer, engine_.outputNode(), hardwareFormat());
        if (isPlaying_.load()) player_->pause();
        if (withUnit) {
            // The MIDI block is installed only for units that name MIDI outputs; it captures the
            // queue rather than this.
            if (auto au = avAudioUnit->auAudioUnit(); au && !au->MIDIOutputNames().empty()) {
                printLine("AUEnginePlayer: The audio unit reports MIDI output names. Assigning a handling block.");
                au->setMIDIOutputEventBlock([queue = midiQueue_](AUEventSampleTime time, std::uint8_t, NSInteger length,
                                                                  const std::uint8_t* bytes) {
                    return enqueueMIDI(*queue, time, length, bytes);
                });
            }
            engine_.attachNode(avAudioUnit);
            printLine("AUEnginePlayer: Audio unit was attached.");
            engine_.disconnectNodeInput(mixer);
            // Without a file the new unit stays attached but unconnected, and the mixer input was
            // already cleared, so nothing reaches the output.
            if (const auto current = file()) {
                engine_.connect(player_, avAudioUnit, current->processingFormat());
                printLine("AUEnginePlayer: Audio Unit was connected to the player.");
                engine_.connect(avAudioUnit, mixer, current->processingFormat());
                printLine("AUEnginePlayer: Audio Unit was connected to the main mixer.");
            } else {
                printLine("AUEnginePlayer::ERROR: There was a problem with the file processing format or the file is nil (yet).");
            }
        } else if (resetPending) {
            resetAudioLoop();
        }
        if (isPlaying_.load()) player_->play();
    }
    // The rewiring is complete: the caller hears of it on this thread.
    if (completion) completion();
    // Runs after editMutex_ is released, on the caller's thread.
    if (!withUnit) printLine("AUEnginePlayer: The audio unit was set to 'nil'.");
}

void AUEnginePlayer::disconnect() {
    connect(nullptr, [] { printLine("AUEnginePlayer: Performed audio unit disconnection."); });
}

void AUEnginePlayer::finalize() {
    // Stop comes first so the audio unit is removed from an engine that is no longer running.
    stop();
    disconnect();
}

// ---------------------------------------------------------------------------
// MIDI output

OSStatus AUEnginePlayer::midiOutBlock(AUEventSampleTime sampleTime, std::uint8_t, NSInteger length,
                                      const std::uint8_t* bytes) {
    // The same path as the block installed in connect, reached through the member.
    return enqueueMIDI(*midiQueue_, sampleTime, length, bytes);
}

OSStatus AUEnginePlayer::enqueueMIDI(MIDIQueue& queue, AUEventSampleTime sampleTime, NSInteger length,
                                     const std::uint8_t* bytes) {
    // Render thread: copy what the call lends us, nothing more, and return.
    const bool stored = queue.ring.emplace([&](MIDIRecord& record) {
        record.sampleTime = sampleTime;
        record.length = length;
        // Up to three bytes are copied and the rest zero-filled, while the full length is kept for
        // the drain's check: a length of 2 stores bytes[0], bytes[1] and a 0, with length 2.
        const NSInteger copy = bytes && length > 0 ? std::min<NSInteger>(length, 3) : 0;
        for (NSInteger i = 0; i < 3; ++i) record.bytes[i] = i < copy ? bytes[i] : 0;
    });
    // A full ring loses the event and bumps the counter, and the call still returns noErr.
    if (!stored) queue.dropped.fetch_add(1, std::memory_order_relaxed);
    return noErr;
}

void AUEnginePlayer::drainMIDIOutput(MIDIQueue& queue) {
    // Consumes until the ring is empty, logging each record on the main run loop rather than the
    // render thread.
    while (queue.ring.consume([](const MIDIRecord& record) {
        if (record.length != 3) printLine("AUEnginePlayer::WARNING: The MIDI data length is not as expected.");
        printLine("AUEnginePlayer: MIDI event from audio unit at: " + std::to_string(record.sampleTime) +
                  ", data: " + std::to_string(record.bytes[0]) + ", " + std::to_string(record.bytes[1]) + ", " +
                  std::to_string(record.bytes[2]));
    })) {
    }
    const auto dropped = queue.dropped.load(std::memory_order_relaxed);
    // dropReported is changed only here, so each loss is reported once: a counter of 5 with 2
    // already reported logs 3 dropped events, then records 5.
    if (dropped != queue.dropReported) {
        printLine("AUEnginePlayer::WARNING: " + std::to_string(dropped - queue.dropReported) +
                  " MIDI events from the audio unit were dropped: the queue was full.");
        queue.dropReported = dropped;
    }
}
