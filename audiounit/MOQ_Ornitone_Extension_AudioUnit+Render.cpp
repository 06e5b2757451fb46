// The render block and the script commands it carries out at the start of each call.

#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"

#include "audiounit/UnitRenderHandoff.h"
#include "core/MOQ_Ornitone_ExtensionDSPKernelAdapter.h"
#include "core/MOQ_Ornitone_Extension_DSPKernel.h"
#include "midi/events/AUMIDIEventListMixer.h"
#include "midi/events/MIDIInputRoom.h"
#include "midi/units/AUMIDIRecorder.h"
#include "midi/units/AUMIDISequencer.h"
#include "platform/dispatch/ConsoleRing.h"
#include "support/ConsoleLine.h"
#include "support/Extensions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Every save a script's cycle queues is carried out: the ring that takes them over
// holds as many as the kernel's queue, and each path the kernel keeps fits. Loads
// replace the loads before them, so the player never refuses one.
static_assert(UnitRenderHandoff::COMMANDS >= MOQ_Ornitone_Extension_DSPKernel::QUEUE_SLOT_COUNT);
static_assert(UnitRenderHandoff::PATH_ROOM >= MOQ_Ornitone_Extension_DSPKernel::PATH_CAPACITY);
static_assert(PlayerFileWork::PATH_ROOM >= MOQ_Ornitone_Extension_DSPKernel::PATH_CAPACITY);
// Every MIDI message one render call hands over for the monitor and a take finds
// room: the events a busy call kept, then the mixer's channel messages.
static_assert(UnitRenderHandoff::EVENTS >=
              MOQ_Ornitone_Extension_DSPKernel::DEFERRED_EVENT_COUNT + AUMIDIEventListMixer::MAX_EVENTS);

} // namespace

AUInternalRenderBlock MOQ_Ornitone_Extension_AudioUnit::internalRenderBlock() {
    // The unit is held weakly: the base keeps the block, so a strong hold would keep
    // the unit alive for ever. The parts the block works with are held strongly.
    std::weak_ptr<MOQ_Ornitone_Extension_AudioUnit> weakUnit = weak_from_this();
    auto player = sequencer;
    auto mixer = std::make_shared<AUMIDIEventListMixer>();
    // Every sample time a call's messages can be at: the host's the mixer takes, the
    // player's note-offs, queued messages and file events, and the call's start.
    auto room = std::make_shared<MIDIInputRoom>(AUMIDIEventListMixer::MAX_EVENTS + RunningNoteStore::CAPACITY +
                                                RealtimeEventQueue::CAPACITY + AUMIDISequencer::FILE_EVENTS_PER_CALL +
                                                1);
    auto adapter = kernelAdapter;
    auto mainThread = handoff;

    return [weakUnit, player, mixer, room, adapter, mainThread](
               AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timestamp,
               AUAudioFrameCount frameCount, NSInteger outputBusNumber, AudioBufferList* outputData,
               const AURenderEvent* realtimeEventListHead,
               const AURenderPullInputBlock* pullInputBlock) -> AUAudioUnitStatus {
        auto unit = weakUnit.lock();
        if (!unit) return kAudioComponentErr_InstanceInvalidated;
        // The host may let go of the unit while this call runs: this hold then ends
        // on the main thread.
        struct HandBack {
            UnitRenderHandoff& to;
            std::shared_ptr<MOQ_Ornitone_Extension_AudioUnit>& unit;
            ~HandBack() { to.release(std::move(unit)); }
        } handBack{*mainThread, unit};

        auto bus0 = unit->outputBusArray ? (*unit->outputBusArray)[0] : nullptr;
        if (!bus0 || !bus0->isEnabled()) return kAudioUnitErr_NoConnection;

        // The one engine critical section of the call. Host threads hold it while they
        // reset or remake render resources; the render thread never waits for them:
        // the audio passes through and the host's events wait for the next cycle.
        auto lock = adapter->tryLockEngine();
        if (!lock)
            return adapter->renderBusy(actionFlags, timestamp, frameCount, outputData, realtimeEventListHead,
                                       pullInputBlock);

        unit->popScriptMessageQueue();

        if (outputBusNumber != 0) {
            (ConsoleLine(kPrefix) << ":: We have a got a bus number != 0 : "
                                  << static_cast<std::int64_t>(outputBusNumber))
                .write();
            return noErr;
        }

        unit->takeRenderTime(timestamp, frameCount);
        const AUEventSampleTime now = unit->internalSampletime.load(std::memory_order_relaxed);

        // The player's messages take the script's input slots that each cycle of the
        // call leaves beside the host's messages due with them: each goes at its own
        // time where its cycle has room, else at the next time with room, and what
        // finds none waits for the next calls, in order, instead of being dropped.
        const auto input = adapter->scriptMIDIInputLocked();
        if (input.bounded) {
            room->begin(now, frameCount, input.slots, input.taken, input.oneCycle);
            room->addHostEvents(realtimeEventListHead, AUMIDIEventListMixer::MAX_EVENTS);
        } else {
            room->beginUnbounded();
        }
        const AURenderEvent* playerEvents = player->process(now, static_cast<std::int64_t>(frameCount), room.get());
        // What the player carried through a call with no room leads the host's at the start.
        const AURenderEvent* merged =
            mixer->mixEvents(realtimeEventListHead, playerEvents, 0, 0, false, input.bounded ? room->leadsUpTo() : std::nullopt);

        // Events a busy call kept reach the script first in this cycle: the monitor
        // and a running take get them first too, as the script sees them.
        const KeptEventListener keptToMainThread{[](void* handoff, const AUMIDIEvent& event) {
                                                     if (event.eventType == AURenderEventType::MIDI)
                                                         static_cast<UnitRenderHandoff*>(handoff)->pushEvent(event);
                                                 },
                                                 mainThread.get()};
        adapter->deliverKeptEvents(now, frameCount, keptToMainThread);
        for (const AURenderEvent* ev = merged; ev; ev = ev->head.next)
            if (ev->head.eventType == AURenderEventType::MIDI) mainThread->pushEvent(ev->MIDI);
        mainThread->reportDrops();

        const AUAudioUnitStatus status =
            adapter->renderLocked(actionFlags, timestamp, frameCount, outputData, merged, pullInputBlock);
        if (status != noErr)
            (ConsoleLine(kPrefix) << "::ERROR: We have a problem with the kernel! " << static_cast<std::int64_t>(status))
                .write();
        return status;
    };
}

// A sample time that is no finite number continues the previous call's timeline;
// one beyond the signed 64-bit range is held at its end.
void MOQ_Ornitone_Extension_AudioUnit::takeRenderTime(const AudioTimeStamp* timestamp,
                                                      AUAudioFrameCount frameCount) {
    const double t = timestamp ? timestamp->mSampleTime : std::numeric_limits<double>::quiet_NaN();
    AUEventSampleTime time;
    if (std::isfinite(t)) {
        time = eventSampleTimeFrom(t, 0);
    } else if (__builtin_add_overflow(internalSampletime.load(std::memory_order_relaxed),
                                      static_cast<AUEventSampleTime>(currentFrameCount.load(std::memory_order_relaxed)),
                                      &time)) {
        time = std::numeric_limits<AUEventSampleTime>::max();
    }
    internalSampletime.store(time, std::memory_order_relaxed);
    currentSampletime.store(time, std::memory_order_relaxed);
    currentFrameCount.store(frameCount, std::memory_order_relaxed);
}

// ---- script commands -----------------------------------------------------------------------

// Render thread, inside the engine critical section: the queue is the kernel's and
// is read here only. The paths are copied into preallocated room on their way to
// the main run loop, where the files are read and written: no heap call here.
void MOQ_Ornitone_Extension_AudioUnit::popScriptMessageQueue() {
    MOQ_Ornitone_ExtensionDSPKernelAdapter& kernel = *kernelAdapter;
    while (const char* command = kernel.popScriptMessageQueueLocked()) {
        dispatch::ConsoleRing::shared().write(command); // a line of its own, in order
        // Each load and save comes with its own path (or none).
        const char* path = kernel.poppedPathLocked();
        const bool named = path && *path;

        if (std::strcmp(command, "SEQUENCER_LOAD") == 0) {
            if (named) {
                stopSequencer();
                sequencer->loadMIDIFile(std::string_view(path), true);
            } else
                ConsoleLine("AUMIDISequencer::ERROR: No MIDI file was named: nothing was loaded.").write();
        } else if (std::strcmp(command, "SEQUENCER_START") == 0) {
            startSequencer();
        } else if (std::strcmp(command, "SEQUENCER_STOP") == 0) {
            stopSequencer();
        } else if (std::strcmp(command, "RECORDER_START") == 0) {
            // The take belongs to the script that asked for it (a start made from outside
            // the script's commands belongs to none).
            startRecorder();
            takeRunning = true;
            takeScriptRun = kernel.poppedScriptRunLocked();
        } else if (std::strcmp(command, "RECORDER_STOP") == 0) {
            stopRecorder();
            takeRunning = false;
        } else if (std::strcmp(command, "RECORDER_SAVE") == 0) {
            // Without a path the recorder says so, and keeps the take.
            handoff->pushRecorderSave(named ? std::string_view(path) : std::string_view(), true);
        }
        // "HELLO" and every other text: the printed line is all.
    }
    endOrphanedTake();
}

// The take's script (the one that queued its start) may have been switched off or
// replaced since: then no command will end its take.
void MOQ_Ornitone_Extension_AudioUnit::endOrphanedTake() {
    if (!takeRunning) return;
    const MOQ_Ornitone_ExtensionDSPKernelAdapter& kernel = *kernelAdapter;
    if (kernel.scriptRunsLocked() && kernel.scriptRunLocked() == takeScriptRun) return;
    // A full command ring (the main thread far behind) tries again in the next call.
    if (handoff->pushRecorderAbandon()) takeRunning = false;
}

void MOQ_Ornitone_Extension_AudioUnit::loadMIDIFile(const foundation::URL& url) {
    stopSequencer();
    sequencer->loadMIDIFile(url, true);
}

void MOQ_Ornitone_Extension_AudioUnit::startSequencer() {
    currentSampletime.store(0, std::memory_order_relaxed);
    sequencer->start(currentSampletime.load(std::memory_order_relaxed));
}

void MOQ_Ornitone_Extension_AudioUnit::stopSequencer() { sequencer->stop(); }

// The recorder's work runs on the main thread, in command order among the events
// handed over for recording; the start time is taken here.
void MOQ_Ornitone_Extension_AudioUnit::startRecorder() {
    handoff->pushRecorderStart(currentSampletime.load(std::memory_order_relaxed));
}

void MOQ_Ornitone_Extension_AudioUnit::stopRecorder() { handoff->pushRecorderStop(); }

void MOQ_Ornitone_Extension_AudioUnit::saveRecorder(const foundation::URL& url) {
    handoff->pushRecorderSave(url.path());
}
