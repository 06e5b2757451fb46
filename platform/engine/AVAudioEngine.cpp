/*
 * Keeps a graph of attached nodes and connections under mutex_, and compiles it into a RenderPlan:
 * the nodes that feed the output node, upstream first, each with its own buffers. Edits change
 * nodes_ and connections_ under the lock and, while running, build and publish a new plan. Renders
 * read the published plan without that lock and announce it in planInUse_, so publishLocked frees
 * an old plan only once no render holds it. start() allocates resources, builds the plan and,
 * outside manual mode, starts an output that renders through renderPlan; stop() ends that output
 * before it withdraws the plan and frees resources.
 */
#include "platform/engine/AVAudioEngine.h"

#include "platform/audio/AUAudioUnit.h"
#include "platform/audio/AudioBufferListStorage.h"
#include "platform/audio/AudioUnitCalls.h"
#include "platform/engine/AudioOutput.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>

namespace {
// Returned by connect for a bus that is not rendered or that the destination refuses.
constexpr OSStatus kAudioUnitErr_InvalidElement = -10877;
// The outputs' rate: what the output node answers before manual rendering sets another.
constexpr double DEFAULT_SAMPLE_RATE = engine::AudioOutput::SAMPLE_RATE;
// Bounds the stack array of channel pointers in renderOffline; a buffer with more channels is
// refused with kAudio_ParamError.
constexpr std::uint32_t MAXIMUM_OUTPUT_CHANNELS = 64;
} // namespace

// One edge of the graph; the shared pointers keep both ends alive while they are connected, and
// format is the given format or, without one, the source's output format at connect time.
struct AVAudioEngine::Connection {
    std::shared_ptr<AVAudioNode> from;
    AVAudioNodeBus fromBus = 0;
    std::shared_ptr<AVAudioNode> to;
    AVAudioNodeBus toBus = 0;
    std::shared_ptr<AVAudioFormat> format;
};

// What one render call does, fixed when it is built: the nodes that feed the
// output, upstream first, each with its input slots and its own output buffers.
struct AVAudioEngine::RenderPlan {
    // Each render points output's buffers into samples for that call's frame count, and points
    // inputs at the outputs of earlier steps.
    struct Step {
        AVAudioNode* node = nullptr;
        std::vector<int> inputSlots;                  // per input bus: a step's index, or -1
        std::vector<const AudioBufferList*> inputs;   // filled per render
        std::uint32_t channels = 0;
        std::vector<float> samples;                   // channels × maximumFrames
        AudioBufferListStorage output;
    };
    // Holds every node in the plan, because steps keep only raw pointers: a node detached
    // meanwhile stays alive until the plan is replaced.
    std::vector<std::shared_ptr<AVAudioNode>> keepAlive;
    std::vector<Step> steps;
    // Index of the step feeding the output node's bus 0; -1 means the render writes silence.
    int outputSlot = -1;
    std::uint32_t outputChannels = 0;
    double sampleRate = DEFAULT_SAMPLE_RATE;
    // Copied from maximumFrames_ at build time; it sizes every step's samples, and renders with
    // more frames are refused.
    AVAudioFrameCount maximumFrames = 0;
};

// The output node is attached from construction, in stereo at the default rate, and detachNode
// refuses to remove it.
AVAudioEngine::AVAudioEngine()
    : outputNode_(std::make_shared<AVAudioOutputNode>(AVAudioFormat::standardFormat(DEFAULT_SAMPLE_RATE, 2))) {
    outputNode_->setEngine(this);
    nodes_.push_back(outputNode_);
}

// Clearing each node's engine lets it be attached to another engine afterwards, since attachNode
// refuses a node whose engine() is set.
AVAudioEngine::~AVAudioEngine() {
    stop();
    output_.reset();
    std::lock_guard lock(mutex_);
    for (const auto& node : nodes_) node->setEngine(nullptr);
}

// Linear search; the caller holds mutex_. It returns the engine's own shared pointer for the raw
// one.
std::shared_ptr<AVAudioNode> AVAudioEngine::findAttached(const AVAudioNode* node) const {
    for (const auto& n : nodes_)
        if (n.get() == node) return n;
    return nullptr;
}

// Returns a copy so that callers can iterate without holding the lock.
std::vector<std::shared_ptr<AVAudioNode>> AVAudioEngine::attachedNodes() const {
    std::lock_guard lock(mutex_);
    return nodes_;
}

bool AVAudioEngine::isAttached(const AVAudioNode* node) const {
    std::lock_guard lock(mutex_);
    return findAttached(node) != nullptr;
}

// First match only; connect drops any edge already on the same destination bus, so there is at
// most one.
std::optional<AVAudioConnectionPoint> AVAudioEngine::inputConnectionPointForNode(const AVAudioNode* node,
                                                                                AVAudioNodeBus bus) const {
    std::lock_guard lock(mutex_);
    for (const auto& c : connections_)
        if (c.to.get() == node && c.toBus == bus) return AVAudioConnectionPoint{c.from, c.fromBus};
    return std::nullopt;
}

std::vector<AVAudioConnectionPoint> AVAudioEngine::outputConnectionPointsForNode(const AVAudioNode* node,
                                                                                 AVAudioNodeBus bus) const {
    std::lock_guard lock(mutex_);
    std::vector<AVAudioConnectionPoint> points;
    for (const auto& c : connections_)
        if (c.from.get() == node && c.fromBus == bus) points.push_back({c.to, c.toBus});
    return points;
}

// The manual format when manual rendering is enabled, otherwise stereo at the default rate; its
// rate is the rate the whole graph renders at.
std::shared_ptr<AVAudioFormat> AVAudioEngine::outputFormatLocked() const {
    return manualFormat_ ? manualFormat_ : AVAudioFormat::standardFormat(DEFAULT_SAMPLE_RATE, 2);
}

std::shared_ptr<AVAudioFormat> AVAudioEngine::manualRenderingFormat() const {
    std::lock_guard lock(mutex_);
    return manualFormat_;
}

// ---------------------------------------------------------------------------
// Graph edits

bool AVAudioEngine::attachNode(const std::shared_ptr<AVAudioNode>& node, NSError* outError) {
    if (!node) return failWithStatus(outError, kAudio_ParamError);
    std::lock_guard lock(mutex_);
    // Attaching twice is a success with no effect.
    if (findAttached(node.get())) return true;
    if (node->engine() != nullptr) return failWithStatus(outError, kAudio_ParamError); // another engine's node
    node->setEngine(this);
    nodes_.push_back(node);
    return true;
}

bool AVAudioEngine::detachNode(const std::shared_ptr<AVAudioNode>& node, NSError* outError) {
    if (!node) return failWithStatus(outError, kAudio_ParamError);
    std::lock_guard lock(mutex_);
    if (!findAttached(node.get())) return failWithStatus(outError, kAudio_ParamError);
    if (node == outputNode_) return failWithStatus(outError, kAudio_ParamError);
    // The running plan drops the node before its resources are freed, so the render thread never
    // renders a node that has given them up.
    withdrawLocked({node.get()});
    if (node->renderResourcesAllocated()) node->deallocateRenderResources();
    removeConnectionsLocked(node.get(), true, true, -1);
    nodes_.erase(std::find(nodes_.begin(), nodes_.end(), node));
    node->setEngine(nullptr);
    node->clearRenderTime();
    // mainMixerNode() then makes and connects a fresh mixer on its next call.
    if (node == mainMixer_) mainMixer_.reset();
    if (running_) rebuildLocked({}, true, nullptr);
    return true;
}

// A negative bus matches every bus; inputs and outputs choose which ends of the node are matched.
void AVAudioEngine::removeConnectionsLocked(const AVAudioNode* node, bool inputs, bool outputs, AVAudioNodeBus bus) {
    std::erase_if(connections_, [&](const Connection& c) {
        return (inputs && c.to.get() == node && (bus < 0 || c.toBus == bus)) ||
               (outputs && c.from.get() == node && (bus < 0 || c.fromBus == bus));
    });
}

// Depth-first over connections with no visited set, so it walks every path from `from`.
bool AVAudioEngine::reachesLocked(const AVAudioNode* from, const AVAudioNode* to) const {
    // Whether `to` lies downstream of `from`.
    if (from == to) return true;
    for (const auto& c : connections_)
        if (c.from.get() == from && reachesLocked(c.to.get(), to)) return true;
    return false;
}

bool AVAudioEngine::connect(const std::shared_ptr<AVAudioNode>& from, const std::shared_ptr<AVAudioNode>& to,
                            std::shared_ptr<AVAudioFormat> format, NSError* outError) {
    // Always from bus 0; a mixer destination takes its next free input bus, any other node bus 0.
    AVAudioNodeBus toBus = 0;
    if (auto mixer = std::dynamic_pointer_cast<AVAudioMixerNode>(to)) toBus = mixer->nextAvailableInputBus();
    return connect(from, to, 0, toBus, std::move(format), outError);
}

bool AVAudioEngine::connect(const std::shared_ptr<AVAudioNode>& from, const std::shared_ptr<AVAudioNode>& to,
                            AVAudioNodeBus fromBus, AVAudioNodeBus toBus, std::shared_ptr<AVAudioFormat> format,
                            NSError* outError) {
    if (!from || !to) return failWithStatus(outError, kAudio_ParamError);
    std::lock_guard lock(mutex_);
    if (!findAttached(from.get()) || !findAttached(to.get())) return failWithStatus(outError, kAudio_ParamError);
    // Only the first output bus of a node is rendered.
    if (fromBus != 0 || fromBus >= from->numberOfOutputs() || !to->acceptsInputBus(toBus))
        return failWithStatus(outError, kAudioUnitErr_InvalidElement);
    const bool explicitFormat = format != nullptr;
    if (!format) format = from->outputFormatForBus(fromBus);
    if (!format || format->channelCount() == 0) return failWithStatus(outError, kAudioUnitErr_FormatNotSupported);
    // While manual rendering is enabled, the edge into the output node must carry exactly the
    // manual format.
    if (to == outputNode_ && manualFormat_ && !(*format == *manualFormat_))
        return failWithStatus(outError, kAudioUnitErr_FormatNotSupported);
    // A connection replaced by this one does not count as a loop.
    std::vector<Connection> kept;
    for (const auto& c : connections_)
        if (!((c.from == from && c.fromBus == fromBus) || (c.to == to && c.toBus == toBus))) kept.push_back(c);
    std::swap(kept, connections_);
    const bool loop = reachesLocked(to.get(), from.get());
    std::swap(kept, connections_);
    if (loop) return failWithStatus(outError, kAudio_ParamError);

    // Each end takes the format as it renders it: units at the engine's rate.
    const double renderRate = outputFormatLocked()->sampleRate();
    const auto outFormat = from->busFormat(format, renderRate);
    const auto inFormat = to->busFormat(format, renderRate);

    // A node whose resources depend on a format that changes leaves the running
    // plan and gives them up first; the others keep rendering meanwhile.
    const auto oldOut = from->outputFormatForBus(fromBus);
    const auto oldIn = to->inputFormatForBus(toBus);
    auto changes = [](const std::shared_ptr<AVAudioFormat>& old, const std::shared_ptr<AVAudioFormat>& now) {
        return !old || !(*old == *now);
    };
    std::vector<AVAudioNode*> affected;
    // The source's output format changes only with an explicit format. Affected nodes leave the
    // running plan and give up their resources before their formats are set.
    if (explicitFormat && changes(oldOut, outFormat) && from->resourcesDependOnFormats()) affected.push_back(from.get());
    if (changes(oldIn, inFormat) && to->resourcesDependOnFormats()) affected.push_back(to.get());
    withdrawLocked({affected.begin(), affected.end()});
    for (auto* n : affected)
        if (n->renderResourcesAllocated()) n->deallocateRenderResources();
    // If the destination refuses its input format, the source's previous output format is
    // restored.
    bool ok = !explicitFormat || from->setOutputFormat(fromBus, outFormat);
    if (ok && !to->setInputFormat(toBus, inFormat)) {
        if (explicitFormat && oldOut) from->setOutputFormat(fromBus, oldOut);
        ok = false;
    }
    if (!ok) {
        // Rebuilding with allocation brings the withdrawn nodes back into the plan at their old
        // formats.
        if (running_) rebuildLocked({}, true, nullptr);
        return failWithStatus(outError, kAudioUnitErr_FormatNotSupported);
    }
    const auto saved = connections_;
    connections_ = std::move(kept);
    connections_.push_back({from, fromBus, to, toBus, format});
    // The new edge is committed before the rebuild. If a node fails to allocate, the edges and
    // both formats are restored and the plan is rebuilt without reporting a second error.
    if (running_ && !rebuildLocked({}, true, outError)) {
        // A node that cannot allocate its resources is not connected.
        connections_ = saved;
        if (oldIn) to->setInputFormat(toBus, oldIn);
        if (explicitFormat && oldOut) from->setOutputFormat(fromBus, oldOut);
        rebuildLocked({}, true, nullptr);
        return false;
    }
    return true;
}

void AVAudioEngine::disconnectNodeInput(const std::shared_ptr<AVAudioNode>& node) {
    // Bus -1 removes the edges on every input bus.
    disconnectNodeInput(node, -1);
}

void AVAudioEngine::disconnectNodeInput(const std::shared_ptr<AVAudioNode>& node, AVAudioNodeBus bus) {
    std::lock_guard lock(mutex_);
    removeConnectionsLocked(node.get(), true, false, bus);
    if (running_) rebuildLocked({}, true, nullptr);
}

void AVAudioEngine::disconnectNodeOutput(const std::shared_ptr<AVAudioNode>& node) {
    disconnectNodeOutput(node, -1);
}

void AVAudioEngine::disconnectNodeOutput(const std::shared_ptr<AVAudioNode>& node, AVAudioNodeBus bus) {
    std::lock_guard lock(mutex_);
    removeConnectionsLocked(node.get(), false, true, bus);
    if (running_) rebuildLocked({}, true, nullptr);
}

// Made once, at the output format, and connected in place of whatever fed the output node's bus 0;
// later calls return the same mixer until it is detached.
std::shared_ptr<AVAudioMixerNode> AVAudioEngine::mainMixerNode() {
    std::lock_guard lock(mutex_);
    if (mainMixer_) return mainMixer_;
    auto mixer = std::make_shared<AVAudioMixerNode>();
    const auto format = outputFormatLocked();
    mixer->setOutputFormat(0, format);
    mixer->setInputFormat(0, format);
    mixer->setEngine(this);
    nodes_.push_back(mixer);
    removeConnectionsLocked(outputNode_.get(), true, false, 0);
    connections_.push_back({mixer, 0, outputNode_, 0, format});
    mainMixer_ = mixer;
    if (running_) rebuildLocked({}, true, nullptr);
    return mixer;
}

// ---------------------------------------------------------------------------
// Running

bool AVAudioEngine::allocateNodeLocked(AVAudioNode& node, double sampleRate, NSError* outError) {
    // Resources already allocated at this rate are kept; at another rate they are freed and
    // allocated again at the new rate and maximumFrames_.
    if (node.renderResourcesAllocated() && node.renderSampleRate() == sampleRate) return true;
    if (node.renderResourcesAllocated()) node.deallocateRenderResources();
    node.setRenderSampleRate(sampleRate);
    // Audio units render offline only in the Offline manual mode.
    if (auto unit = node.auAudioUnit()) unit->setRenderingOffline(manualMode_ == AVAudioEngineManualRenderingMode::Offline);
    return node.allocateRenderResources(maximumFrames_.load(), outError);
}

// Builds the plan depth-first from the edge into the output node, pushing a node's step after its
// inputs', so every input slot names an earlier step. Each node gets one step however many nodes
// it feeds. Excluded nodes, and nodes without resources when allocate is false, get slot -1, which
// their consumers render as a null input. If any allocation fails, nothing is published, false is
// returned and the previous plan stays.
bool AVAudioEngine::rebuildLocked(const std::vector<const AVAudioNode*>& excluded, bool allocate, NSError* outError) {
    auto plan = std::make_unique<RenderPlan>();
    plan->maximumFrames = maximumFrames_.load();
    const auto outFormat = outputFormatLocked();
    plan->sampleRate = outFormat->sampleRate();
    plan->outputChannels = outFormat->channelCount();

    std::vector<std::pair<const AVAudioNode*, int>> visited; // node → slot (-1: left out)
    bool failed = false;
    auto visit = [&](auto&& self, const std::shared_ptr<AVAudioNode>& node) -> int {
        for (const auto& [n, slot] : visited)
            if (n == node.get()) return slot;
        if (failed || std::find(excluded.begin(), excluded.end(), node.get()) != excluded.end()) return -1;
        // Marked -1 before recursing, so a path that comes back to this node takes -1 instead of
        // recursing again.
        visited.emplace_back(node.get(), -1);
        const auto inputs = std::max<NSInteger>(node->numberOfInputs(), 0);
        std::vector<int> slots(static_cast<std::size_t>(inputs), -1);
        for (NSInteger bus = 0; bus < inputs; ++bus)
            for (const auto& c : connections_) {
                if (c.to != node || c.toBus != bus) continue;
                // If several edges reach the same bus, the last one in connections_ wins.
                slots[static_cast<std::size_t>(bus)] = self(self, c.from);
            }
        if (allocate && !allocateNodeLocked(*node, plan->sampleRate, outError)) failed = true;
        if (failed || !node->renderResourcesAllocated()) return -1;
        RenderPlan::Step step;
        step.node = node.get();
        step.inputSlots = std::move(slots);
        step.inputs.assign(step.inputSlots.size(), nullptr);
        const auto format = node->outputFormatForBus(0);
        step.channels = format ? format->channelCount() : 0;
        step.samples.assign(static_cast<std::size_t>(step.channels) * plan->maximumFrames, 0.0f);
        step.output = AudioBufferListStorage(step.channels);
        plan->steps.push_back(std::move(step));
        plan->keepAlive.push_back(node);
        const int slot = static_cast<int>(plan->steps.size()) - 1;
        for (auto& [n, s] : visited)
            if (n == node.get()) s = slot;
        return slot;
    };
    for (const auto& c : connections_)
        if (c.to == outputNode_ && c.toBus == 0) plan->outputSlot = visit(visit, c.from);
    if (failed) return false;
    // The output node is allocated last, and its result is not checked.
    if (allocate) allocateNodeLocked(*outputNode_, plan->sampleRate, nullptr);
    publishLocked(std::move(plan));
    return true;
}

void AVAudioEngine::publishLocked(std::unique_ptr<RenderPlan> plan) {
    // Renders load plan_ and then announce it in planInUse_. Spinning while the old plan is
    // announced ensures that the old plan, freed by the assignment below, is not read by a render.
    // A null plan makes renders fail as uninitialized.
    RenderPlan* old = plan_.exchange(plan.get());
    // The render thread announces the plan it reads; the old plan is freed here,
    // on the editing thread, once no render holds it.
    while (old && planInUse_.load() == old) std::this_thread::yield();
    ownedPlan_ = std::move(plan);
}

// Only while running; it rebuilds without the given nodes and without allocating anything.
void AVAudioEngine::withdrawLocked(const std::vector<const AVAudioNode*>& nodes) {
    if (running_) rebuildLocked(nodes, false, nullptr);
}

void AVAudioEngine::deallocateAllLocked() {
    for (const auto& node : nodes_) {
        if (node->renderResourcesAllocated()) node->deallocateRenderResources();
        node->clearRenderTime();
    }
}

bool AVAudioEngine::prepare(NSError* outError) {
    std::lock_guard lock(mutex_);
    // A plan is built and published here too, but renders still fail until running_ is set.
    if (!rebuildLocked({}, true, outError)) return false;
    prepared_ = true;
    return true;
}

bool AVAudioEngine::start(NSError* outError) {
    std::lock_guard lock(mutex_);
    if (running_) return true;
    if (!manualMode_) {
        // The output is opened once per start; stop() and a failed start drop it.
        if (!output_) output_ = engine::AudioOutput::fromEnvironment(outError);
        if (!output_) return false;
    }
    if (!rebuildLocked({}, true, outError)) return false;
    prepared_ = true;
    running_ = true;
    if (!manualMode_) {
        // Runs on the output's thread; any status other than Success, such as another render in
        // progress, gives silence.
        auto render = [this](std::uint32_t frames, float* const* channels) {
            if (renderPlan(frames, frames, channels, engine::AudioOutput::CHANNELS, nullptr) !=
                AVAudioEngineManualRenderingStatus::Success)
                for (std::uint32_t c = 0; c < engine::AudioOutput::CHANNELS; ++c)
                    std::memset(channels[c], 0, frames * sizeof(float));
        };
        // Undoes everything start did, so the engine is left stopped and unprepared.
        if (!output_->start(render, outError)) {
            running_ = false;
            publishLocked(nullptr);
            deallocateAllLocked();
            prepared_ = false;
            output_.reset();
            return false;
        }
    }
    return true;
}

void AVAudioEngine::stop() {
    std::lock_guard lock(mutex_);
    // The output's render thread ends before the plan goes away.
    if (output_) output_->stop();
    output_.reset();
    running_ = false;
    publishLocked(nullptr);
    deallocateAllLocked();
    prepared_ = false;
}

bool AVAudioEngine::enableManualRenderingMode(AVAudioEngineManualRenderingMode mode,
                                              std::shared_ptr<AVAudioFormat> format,
                                              AVAudioFrameCount maximumFrameCount, NSError* outError) {
    std::lock_guard lock(mutex_);
    // Manual mode changes only while stopped, since the plan's rate and frame limit depend on it.
    if (running_) return failWithStatus(outError, kAudio_ParamError);
    if (!format || format->channelCount() == 0) return failWithStatus(outError, kAudioUnitErr_FormatNotSupported);
    if (maximumFrameCount == 0) return failWithStatus(outError, kAudio_ParamError);
    // Freed first, so the next allocation uses the new rate and maximum frame count; sample time
    // starts again at 0.
    deallocateAllLocked();
    manualMode_ = mode;
    manualFormat_ = format;
    maximumFrames_ = maximumFrameCount;
    sampleTime_ = 0;
    outputNode_->setInputFormat(0, format);
    // Only the main mixer's edge into the output node follows the new format; other sources keep
    // theirs.
    for (auto& c : connections_)
        if (c.to == outputNode_ && c.from == mainMixer_) {
            mainMixer_->setOutputFormat(0, format);
            c.format = format;
        }
    return true;
}

void AVAudioEngine::disableManualRenderingMode() {
    std::lock_guard lock(mutex_);
    // Keeps maximumFrames_ and sampleTime_ as they are.
    if (running_) return;
    manualMode_.reset();
    manualFormat_.reset();
    deallocateAllLocked();
}

// ---------------------------------------------------------------------------
// Rendering (render thread: no lock, no allocation, no wait)

AVAudioEngineManualRenderingStatus AVAudioEngine::renderOffline(AVAudioFrameCount frames, AVAudioPCMBuffer& buffer,
                                                                OSStatus* outError) {
    const auto format = buffer.format();
    const std::uint32_t channelCount = format ? format->channelCount() : 0;
    if (channelCount > MAXIMUM_OUTPUT_CHANNELS) {
        if (outError) *outError = kAudio_ParamError;
        return AVAudioEngineManualRenderingStatus::Error;
    }
    std::array<float*, MAXIMUM_OUTPUT_CHANNELS> channels{};
    // Frame length is set only on success, so a failed render leaves the buffer's length
    // unchanged.
    for (std::uint32_t c = 0; c < channelCount; ++c) channels[c] = buffer.channelData(c);
    const auto status = renderPlan(frames, buffer.frameCapacity(), channels.data(), channelCount, outError);
    if (status == AVAudioEngineManualRenderingStatus::Success) buffer.setFrameLength(frames);
    return status;
}

AVAudioEngineManualRenderingStatus AVAudioEngine::renderPlan(AVAudioFrameCount frames, AVAudioFrameCount capacity,
                                                             float* const* channels,
                                                             std::uint32_t channelCount, OSStatus* outError) {
    auto fail = [outError](OSStatus status) {
        if (outError) *outError = status;
        return AVAudioEngineManualRenderingStatus::Error;
    };
    // Renders are exclusive: a second concurrent call returns CannotDoInCurrentContext, and the
    // guard clears the flag on every return path.
    if (rendering_.exchange(true)) return AVAudioEngineManualRenderingStatus::CannotDoInCurrentContext;
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag.store(false); }
    } release{rendering_};

    RenderPlan* plan;
    // Loads, announces, then checks that plan_ did not change meanwhile. If publishLocked
    // exchanged it between the load and the announcement, the loop announces the new plan instead,
    // so the publisher never frees a plan it missed.
    do {
        plan = plan_.load();
        planInUse_.store(plan);
    } while (plan != plan_.load());
    struct Unhold {
        std::atomic<RenderPlan*>& inUse;
        ~Unhold() { inUse.store(nullptr); }
    } unhold{planInUse_};

    // Checked after announcing, so a null plan published by stop() is seen here.
    if (!running_.load() || !plan) return fail(kAudioUnitErr_Uninitialized);
    if (frames > plan->maximumFrames) return fail(kAudioUnitErr_TooManyFramesToProcess);
    if (frames > capacity || channelCount != plan->outputChannels) return fail(kAudio_ParamError);

    // The timestamp is in samples rendered so far; each successful render adds its frame count.
    const AUEventSampleTime start = sampleTime_.load();
    AudioTimeStamp timestamp{};
    timestamp.mSampleTime = static_cast<double>(start);
    timestamp.mFlags = kAudioTimeStampSampleTimeValid;

    // Steps run in plan order, so each input was already rendered in this call; a node that fails
    // outputs silence.
    for (auto& step : plan->steps) {
        for (std::size_t bus = 0; bus < step.inputSlots.size(); ++bus) {
            const int slot = step.inputSlots[bus];
            step.inputs[bus] = slot >= 0 ? plan->steps[static_cast<std::size_t>(slot)].output.list() : nullptr;
        }
        AudioBufferList* out = step.output.list();
        out->mNumberBuffers = step.channels;
        for (std::uint32_t c = 0; c < step.channels; ++c) {
            out->mBuffers[c].mNumberChannels = 1;
            out->mBuffers[c].mDataByteSize = frames * static_cast<std::uint32_t>(sizeof(float));
            out->mBuffers[c].mData = step.samples.data() + static_cast<std::size_t>(c) * plan->maximumFrames;
        }
        if (step.node->renderNode(timestamp, frames, step.inputs.data(), static_cast<NSInteger>(step.inputs.size()),
                                  out) != noErr)
            silenceAudioBufferList(*out, frames);
        step.node->noteRendered(start, plan->sampleRate);
    }

    // Example: a 2-channel source into a 4-channel output fills channels 0 and 1 and silences 2
    // and 3. A mono source fills all four from its one buffer, and source channels beyond the
    // output's count are dropped.
    if (plan->outputSlot >= 0) {
        const AudioBufferList* src = plan->steps[static_cast<std::size_t>(plan->outputSlot)].output.list();
        for (std::uint32_t c = 0; c < plan->outputChannels; ++c) {
            float* d = channels[c];
            if (src->mNumberBuffers == 0) {
                std::memset(d, 0, frames * sizeof(float));
                continue;
            }
            // A mono source fills every channel; otherwise channel for channel.
            if (src->mNumberBuffers == 1 || c < src->mNumberBuffers)
                std::memcpy(d, src->mBuffers[std::min(c, src->mNumberBuffers - 1)].mData, frames * sizeof(float));
            else
                std::memset(d, 0, frames * sizeof(float));
        }
    } else {
        // Nothing feeds the output: every channel is silent.
        for (std::uint32_t c = 0; c < plan->outputChannels; ++c) std::memset(channels[c], 0, frames * sizeof(float));
    }
    outputNode_->noteRendered(start, plan->sampleRate);
    sampleTime_.store(start + frames);
    return AVAudioEngineManualRenderingStatus::Success;
}
