#pragma once
// The container's audio: picks one of the program's 80 loops at random, plays
// it over and over through the engine, and wires the plug-in's node between the
// player and the main mixer. Reports state and loops to its delegate on the main
// queue and prints the plug-in's MIDI output there.
//
// Thread contract: toggle, start, stop, load on the main thread (never on the
// state queue); connect on any thread but the render thread (graph edits of
// load and connect are serialised here); the MIDI output block on the plug-in's
// render thread, where it only copies into a preallocated ring that the main
// queue drains in call order. Start and stop decisions, and every completed
// pass, run on the serial state queue, the only writer of isPlaying.

#include "container/AUEnginePlayerDelegate.h"
#include "container/ContainerBundle.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/SpscRing.h"
#include "platform/engine/AVAudioEngine.h"
#include "platform/engine/AVAudioFile.h"
#include "platform/engine/AVAudioPlayerNode.h"
#include "platform/engine/AVAudioUnit.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AUEnginePlayer : public std::enable_shared_from_this<AUEnginePlayer> {
public:
    static constexpr int LOOP_COUNT = 80;
    static constexpr std::size_t MIDI_RING_SIZE = 1024;

    // Draws the number of the next loop (1 to LOOP_COUNT).
    using LoopNumberSource = std::function<int()>;
    // A uniform draw from a std::mt19937 seeded by std::random_device.
    static LoopNumberSource randomLoopNumbers();

    // The program's own bundle and random loops.
    AUEnginePlayer();
    AUEnginePlayer(container::ContainerBundle bundle, LoopNumberSource numbers);
    ~AUEnginePlayer();
    AUEnginePlayer(const AUEnginePlayer&) = delete;
    AUEnginePlayer& operator=(const AUEnginePlayer&) = delete;

    std::shared_ptr<AUEnginePlayerDelegate> delegate() const;
    void setDelegate(std::shared_ptr<AUEnginePlayerDelegate> delegate);
    std::shared_ptr<AVAudioUnit> activeAVAudioUnit() const;
    bool isPlaying() const { return isPlaying_.load(); }
    long loopCount() const { return loopCount_.load(); }
    std::shared_ptr<AVAudioFile> file() const;
    std::optional<foundation::URL> fileURL() const;

    // Stops, then disconnects the plug-in.
    void finalize();
    void disconnect();
    // Opens the file and rewires the player (with the plug-in when one is connected).
    void load(const foundation::URL& url);
    // Loads a new random loop, then starts session, engine and player unless playing.
    void start();
    void stop();
    // Stop when playing, else start; whether it plays afterwards.
    bool toggle();
    // Replaces the connected plug-in (none disconnects) and calls `completion`
    // on this thread once the graph is rewired.
    void connect(std::shared_ptr<AVAudioUnit> avAudioUnit, std::function<void()> completion = {});

    // The graph, for the program's tests and diagnostics.
    AVAudioEngine& engine() { return engine_; }
    std::shared_ptr<AVAudioPlayerNode> playerNode() const { return player_; }

    // The plug-in's MIDI output (its render thread): copies and returns 0.
    OSStatus midiOutBlock(AUEventSampleTime sampleTime, std::uint8_t cable, NSInteger length,
                          const std::uint8_t* bytes);

private:
    struct MIDIRecord {
        AUEventSampleTime sampleTime = 0;
        NSInteger length = 0;
        std::uint8_t bytes[3] = {0, 0, 0};
    };
    // Shared with the block installed on the plug-in, which may outlive this player.
    struct MIDIQueue {
        dispatch::SpscRing<MIDIRecord, MIDI_RING_SIZE> ring;
        std::atomic<std::uint64_t> dropped{0};
        std::uint64_t dropReported = 0; // main thread
    };

    void randomizeFile();
    void setSessionActive(bool active);
    void startPlayingInternal();
    void scheduleEffectLoop();
    void passCompleted();
    void stopPlayingInternal();
    void resetAudioLoop();
    static void drainMIDIOutput(MIDIQueue& queue);
    static OSStatus enqueueMIDI(MIDIQueue& queue, AUEventSampleTime sampleTime, NSInteger length,
                                const std::uint8_t* bytes);
    std::shared_ptr<AVAudioFormat> hardwareFormat() const;

    container::ContainerBundle bundle_;
    LoopNumberSource numbers_;

    mutable std::mutex stateMutex_; // delegate, plug-in, file and its URL
    std::shared_ptr<AUEnginePlayerDelegate> delegate_;
    std::shared_ptr<AVAudioUnit> activeAVAudioUnit_;
    std::shared_ptr<AVAudioFile> file_;
    std::optional<foundation::URL> fileURL_;
    std::atomic<bool> isPlaying_{false};
    std::atomic<long> loopCount_{0};

    // load and connect rewire the graph one at a time.
    std::recursive_mutex editMutex_;
    AVAudioEngine engine_;
    dispatch::SerialQueue stateChangeQueue_;
    std::shared_ptr<AVAudioPlayerNode> player_;

    std::shared_ptr<MIDIQueue> midiQueue_;
    std::uint64_t drainHook_ = 0;
};
