#pragma once
// An audio engine: a graph of nodes ending in an output node, with a main mixer
// in front of it, rendered on demand (manual rendering) into a caller's buffer,
// or, once started without manual rendering, by the output that
// MOQ_AUDIO_OUTPUT names (sound device, null, WAV file; 48 kHz stereo).
// Every node renders at the output's rate: sources of stored audio (the player)
// convert to it before rendering, so mixer inputs may name another rate, and a
// unit's busses take that rate whatever rate its connections name.
//
// Thread contract: edits (attach, detach, connect, disconnect, prepare, start,
// stop, manual-rendering set-up) may come from any thread; one engine mutex
// serialises them. renderOffline() runs on the caller's thread, which becomes
// the render thread: it reads an immutable render plan that edits swap in
// atomically, never takes the mutex, never waits and never allocates; a plan
// that an edit replaced is freed by that edit, once the render thread has let
// go of it. Render resources of a node are allocated by the editing thread
// before the node enters a plan.

#include "platform/audio/AVAudioPCMBuffer.h"
#include "platform/engine/AVAudioMixerNode.h"
#include "platform/engine/AVAudioNode.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

enum class AVAudioEngineManualRenderingMode { Offline = 0, Realtime = 1 };

enum class AVAudioEngineManualRenderingStatus {
    Error = -1,
    Success = 0,
    InsufficientDataFromInputNode = 1,
    CannotDoInCurrentContext = 2,
};

namespace engine {
class AudioOutput;
}

struct AVAudioConnectionPoint {
    std::shared_ptr<AVAudioNode> node;
    AVAudioNodeBus bus = 0;
};

class AVAudioEngine {
public:
    AVAudioEngine();
    ~AVAudioEngine();
    AVAudioEngine(const AVAudioEngine&) = delete;
    AVAudioEngine& operator=(const AVAudioEngine&) = delete;

    // The graph. Every edit answers false (with the error) and changes nothing
    // when it is refused: a node of another engine, an unattached node, a bus the
    // node lacks, a format of zero channels, a connection that would close a loop.
    bool attachNode(const std::shared_ptr<AVAudioNode>& node, NSError* outError = nullptr);
    bool detachNode(const std::shared_ptr<AVAudioNode>& node, NSError* outError = nullptr);
    // A null format takes the source's output format. An existing connection
    // from the source bus or into the destination bus is replaced.
    bool connect(const std::shared_ptr<AVAudioNode>& from, const std::shared_ptr<AVAudioNode>& to,
                 AVAudioNodeBus fromBus, AVAudioNodeBus toBus, std::shared_ptr<AVAudioFormat> format,
                 NSError* outError = nullptr);
    bool connect(const std::shared_ptr<AVAudioNode>& from, const std::shared_ptr<AVAudioNode>& to,
                 std::shared_ptr<AVAudioFormat> format, NSError* outError = nullptr);
    void disconnectNodeInput(const std::shared_ptr<AVAudioNode>& node);
    void disconnectNodeInput(const std::shared_ptr<AVAudioNode>& node, AVAudioNodeBus bus);
    void disconnectNodeOutput(const std::shared_ptr<AVAudioNode>& node);
    void disconnectNodeOutput(const std::shared_ptr<AVAudioNode>& node, AVAudioNodeBus bus);

    std::vector<std::shared_ptr<AVAudioNode>> attachedNodes() const;
    bool isAttached(const AVAudioNode* node) const;
    std::optional<AVAudioConnectionPoint> inputConnectionPointForNode(const AVAudioNode* node,
                                                                     AVAudioNodeBus bus) const;
    std::vector<AVAudioConnectionPoint> outputConnectionPointsForNode(const AVAudioNode* node,
                                                                      AVAudioNodeBus bus) const;

    // The output node, and the main mixer: made, attached and connected to the
    // output node on first use.
    std::shared_ptr<AVAudioOutputNode> outputNode() const { return outputNode_; }
    std::shared_ptr<AVAudioMixerNode> mainMixerNode();

    // Allocates the render resources of every node that feeds the output.
    bool prepare(NSError* outError = nullptr);
    // Starts rendering. Without manual rendering mode the output of
    // MOQ_AUDIO_OUTPUT drives the engine; when it cannot start, the error
    // carries its text and the engine stays stopped.
    bool start(NSError* outError = nullptr);
    // Stops, and releases what prepare() and start() allocated.
    void stop();
    void pause() { stop(); }
    bool isRunning() const { return running_.load(); }

    // Manual rendering: only while stopped. The output node takes the format;
    // a format of zero channels or a maximum of zero frames is refused.
    bool enableManualRenderingMode(AVAudioEngineManualRenderingMode mode, std::shared_ptr<AVAudioFormat> format,
                                   AVAudioFrameCount maximumFrameCount, NSError* outError = nullptr);
    void disableManualRenderingMode();
    bool isInManualRenderingMode() const { return manualMode_.has_value(); }
    std::optional<AVAudioEngineManualRenderingMode> manualRenderingMode() const { return manualMode_; }
    std::shared_ptr<AVAudioFormat> manualRenderingFormat() const;
    AVAudioFrameCount manualRenderingMaximumFrameCount() const { return maximumFrames_.load(); }
    AUEventSampleTime manualRenderingSampleTime() const { return sampleTime_.load(); }

    // Renders `frames` frames into `buffer` (in the manual rendering format) and
    // sets its frame length. Error (with the status) when the engine is not
    // running in manual mode (-10867), for more frames than the maximum (-10874)
    // or than the buffer holds, or for a buffer of another channel count (-50);
    // nothing is rendered then. A second render thread at once is refused
    // (CannotDoInCurrentContext).
    AVAudioEngineManualRenderingStatus renderOffline(AVAudioFrameCount frames, AVAudioPCMBuffer& buffer,
                                                     OSStatus* outError = nullptr);

private:
    struct Connection;
    struct RenderPlan;
    struct Graph;

    std::shared_ptr<AVAudioNode> findAttached(const AVAudioNode* node) const;
    void removeConnectionsLocked(const AVAudioNode* node, bool inputs, bool outputs, AVAudioNodeBus bus);
    bool reachesLocked(const AVAudioNode* from, const AVAudioNode* to) const;
    std::shared_ptr<AVAudioFormat> outputFormatLocked() const;

    // Builds the plan for the current graph, leaving out `excluded` nodes, and
    // swaps it in; allocates nodes on the way when `allocate`.
    bool rebuildLocked(const std::vector<const AVAudioNode*>& excluded, bool allocate, NSError* outError);
    void publishLocked(std::unique_ptr<RenderPlan> plan);
    // Takes `nodes` out of the running plan before their formats or membership change.
    void withdrawLocked(const std::vector<const AVAudioNode*>& nodes);
    bool allocateNodeLocked(AVAudioNode& node, double sampleRate, NSError* outError);
    // Renders one buffer of the current plan into `channels` planar buffers
    // (render thread: no lock, no allocation, no wait).
    AVAudioEngineManualRenderingStatus renderPlan(AVAudioFrameCount frames, AVAudioFrameCount capacity,
                                                  float* const* channels,
                                                  std::uint32_t channelCount, OSStatus* outError);
    void deallocateAllLocked();

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<AVAudioNode>> nodes_;
    std::vector<Connection> connections_;
    std::shared_ptr<AVAudioOutputNode> outputNode_;
    std::shared_ptr<AVAudioMixerNode> mainMixer_;
    std::optional<AVAudioEngineManualRenderingMode> manualMode_;
    std::shared_ptr<AVAudioFormat> manualFormat_;
    bool prepared_ = false;

    std::atomic<bool> running_{false};
    std::atomic<AVAudioFrameCount> maximumFrames_{4096};
    std::atomic<AUEventSampleTime> sampleTime_{0};

    // The plan the render thread reads, the one it holds right now, and whether a
    // render is under way.
    std::unique_ptr<RenderPlan> ownedPlan_;
    std::atomic<RenderPlan*> plan_{nullptr};
    std::atomic<RenderPlan*> planInUse_{nullptr};
    std::atomic<bool> rendering_{false};

    // The output that drives a started engine outside manual rendering.
    std::unique_ptr<engine::AudioOutput> output_;
};
