/*
 * Creates the controller and links it to its unit's parameters. setAudioUnit() may run on any
 * thread: it stores the unit weakly, counts the assignment and queues linkStep() on the main loop.
 * linkStep() calls link() only when the view is loaded and that assignment is not yet linked.
 * link() hands the controller to the parameter list, registers a tree observer that forwards
 * changes to the list through a ParameterEcho, then pushes the present values. setParameter() and
 * getParameter() reach the tree by address once it is linked.
 */
#include "ui/AudioUnitViewController.h"

#include "audiounit/ViewedAudioUnit.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/MainRunLoop.h"
#include "support/Animator.h"
#include "support/Extensions.h"
#include "ui/ParameterEcho.h"
#include "ui/views/MOQWrappedView.h"

AudioUnitViewController::AudioUnitViewController() { buildStoryboard(); }

AudioUnitViewController::~AudioUnitViewController() {
    // With neither a timer nor an animation there is nothing to end, so nothing is queued.
    if (!timer && !infoAnimator_) return;
    // Both run on the main loop: they are ended there, never from another thread.
    auto end = [timer = std::move(timer), animator = std::move(infoAnimator_)] {
        if (timer) timer->invalidate();
        if (animator) animator->stop();
    };
    if (ui::isGUIThread())
        end();
    else
        dispatch::RunLoop::main().async(std::move(end));
}

std::shared_ptr<AudioUnitViewController> AudioUnitViewController::self() {
    // shared_from_this() needs the controller to be owned by a shared_ptr already, or it throws;
    // its result has a base type, so it is cast back.
    return std::static_pointer_cast<AudioUnitViewController>(shared_from_this());
}

std::shared_ptr<AUAudioUnit> AudioUnitViewController::getAudioUnit() const { return audioUnit(); }

void AudioUnitViewController::setAudioUnit(std::shared_ptr<ViewedAudioUnit> unit) {
    audioUnit_.store(std::move(unit));
    const std::uint64_t generation = ++unitGeneration_;
    safeprint("AU Diagnostics: AUAudioUnit::didSet()");
    // The queued step keeps the controller alive until it has run.
    auto keep = self();
    dispatch::RunLoop::main().async([keep, generation] { keep->linkStep(generation); });
}

void AudioUnitViewController::linkStep(std::uint64_t generation) {
    if (!isViewLoaded()) {
        safeprint("AU Diagnostics: WARNING: Plugin view is not loaded.");
        return;
    }
    // viewDidLoad() or an earlier step may have linked this assignment already.
    if (generation <= linkedGeneration_) return;
    link();
}

void AudioUnitViewController::link() {
    // Records the counter as it is now rather than the step's number, so assignments queued
    // meanwhile count as linked.
    linkedGeneration_ = unitGeneration_.load();
    safeprint("AU Diagnostics: We are about to connect the audio unit to its view controller.");
    mainView->setViewController(self());
    getPaths();
    // Fills parameterTree and parameters, which updateView() then reads, so it must come first.
    connectParameters();
    updateView();
}

void AudioUnitViewController::connectParameters() {
    const auto unit = audioUnit();
    // On a missing unit or tree, the previous tree, parameters and observer are left as they were.
    if (!unit) {
        safeprint("AudioUnitViewController::connectParameters() : WARNING: The audio unit is nil.");
        return;
    }
    safeprint("AudioUnitViewController::connectParameters() : Retriving parameters from the audio unit: ");
    parameterTree = unit->parameterTree();
    if (!parameterTree) {
        safeprint("AudioUnitViewController::connectParameters() : Retriving the parameter tree from the audio unit "
                  "failed.");
        return;
    }
    safeprint("AudioUnitViewController::connectParameters() : Extracting at the parameter tree: ");
    parameters = parameterTree->allParameters();
    // A relink replaces the observer: the list is never told twice of one change.
    if (const auto old = observedTree_.lock(); old && parameterObserverToken != 0)
        old->removeParameterObserverWithToken(parameterObserverToken);
    // Held weakly, so the observer that the tree keeps, and its echo, never keep the controller
    // alive.
    std::weak_ptr<AudioUnitViewController> weak = self();
    // A burst of changes reaches the list in one main-queue pass, each change in order.
    auto echo = std::make_shared<ParameterEcho>([weak](std::span<const ParameterEcho::Change> changes) {
        // A batch that arrives after the controller or the list is gone is dropped.
        if (const auto controller = weak.lock(); controller && controller->mainView)
            controller->mainView->setParameters(changes);
    });
    parameterObserverToken =
        parameterTree->tokenByAddingParameterObserver([weak, echo](AUParameterAddress address, AUValue value) {
            // Runs on the changing thread: no controller state is touched here, and the
            // controller is never released on this thread.
            if (weak.expired()) {
                safeprint("AudioUnitViewController::connectParameters() : The strong self shit is nil.");
                return;
            }
            echo->post(std::int64_t(address), value);
        });
    // Kept weakly, so the next relink can remove the token from the tree it was added to, even
    // after parameterTree is replaced.
    observedTree_ = parameterTree;
    // A token of 0 is taken as a failed registration.
    if (parameterObserverToken == 0)
        safeprint("AudioUnitViewController::connectParameters() :ERROR: Could not initialize parameter observer.");
    else
        safeprint("AudioUnitViewController::connectParameters() : Connected parameters to the plugins interface.");
}

void AudioUnitViewController::updateView() {
    if (!audioUnit() || !mainView) return;
    // One setParameter() call per linked parameter, in the order the tree listed them.
    for (const auto& parameter : parameters) mainView->setParameter(std::int64_t(parameter->address()), parameter->value());
}

void AudioUnitViewController::onMOQWrappedViewParameter(std::int64_t index, float value) {
    if (const auto unit = audioUnit()) unit->setParameter(std::int32_t(index), value);
}

void AudioUnitViewController::onMOQWrappedViewParameterReadOnly(std::int64_t, float) {}
void AudioUnitViewController::onMOQWrappedViewOption(std::int64_t, float) {}

namespace {
std::string missingAddressLine(std::int64_t address) {
    return "AudioUnitViewController: ERROR: The parameter address " + std::to_string(address) + " is not available.";
}
} // namespace

void AudioUnitViewController::setParameter(std::int64_t address, float value) {
    if (!parameterTree) return; // not linked yet: there is nothing to set
    if (const auto parameter = parameterTree->parameterWithAddress(AUParameterAddress(address)))
        parameter->setValue(value);
    else
        safeprint(missingAddressLine(address));
}

// Returns 0 both before linking and for an unknown address, so a caller cannot tell these apart
// from a real value of 0.
float AudioUnitViewController::getParameter(std::int64_t address) {
    if (!parameterTree) return 0.0f;
    if (const auto parameter = parameterTree->parameterWithAddress(AUParameterAddress(address)))
        return parameter->value();
    safeprint(missingAddressLine(address));
    return 0.0f;
}
