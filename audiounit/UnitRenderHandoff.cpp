#include "audiounit/UnitRenderHandoff.h"

#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"
#include "midi/events/AUMIDIEventEx.h"
#include "midi/events/AUMIDIMonitor.h"
#include "midi/units/AUMIDIRecorder.h"

#include "platform/dispatch/ConsoleRing.h"
#include "support/ConsoleLine.h"

#include <cstring>

bool UnitRenderHandoff::pushEvent(const AUMIDIEvent& event) {
    if (event.length > EVENT_BYTES) {
        droppedEvents_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // The bytes of a list event follow its header: data[] holds the first of them.
    const bool pushed = events_.emplace([&](Event& slot) {
        slot.header = event;
        slot.header.next = nullptr;
        slot.length = event.length;
        std::memcpy(slot.bytes, event.data, event.length);
    });
    if (pushed)
        ++eventsPushed_;
    else
        droppedEvents_.fetch_add(1, std::memory_order_relaxed);
    return pushed;
}

bool UnitRenderHandoff::pushCommand(Kind kind, AUEventSampleTime time, std::shared_ptr<const foundation::URL> url) {
    // The line is made before the file's reference moves into the ring.
    ConsoleLine refusal("MOQ_Ornitone_Extension_AudioUnit: too many recorder commands are waiting: ");
    switch (kind) {
    case Kind::RecorderStart: refusal << "the recorder was not started."; break;
    case Kind::RecorderStop: refusal << "the recorder was not stopped."; break;
    case Kind::RecorderSave:
        refusal << "the take was not saved to '" << (url ? std::string_view(url->path()) : std::string_view()) << "'.";
        break;
    }
    const bool pushed = commands_.emplace([&](Command& slot) {
        slot.kind = kind;
        slot.time = time;
        slot.url = std::move(url);
        slot.mark = eventsPushed_;
    });
    if (!pushed) refusal.write();
    return pushed;
}

bool UnitRenderHandoff::pushRecorderStart(AUEventSampleTime time) { return pushCommand(Kind::RecorderStart, time, nullptr); }
bool UnitRenderHandoff::pushRecorderStop() { return pushCommand(Kind::RecorderStop, 0, nullptr); }
bool UnitRenderHandoff::pushRecorderSave(std::shared_ptr<const foundation::URL> url) {
    return pushCommand(Kind::RecorderSave, 0, std::move(url));
}

void UnitRenderHandoff::release(std::shared_ptr<MOQ_Ornitone_Extension_AudioUnit>&& unit) {
    if (!releases_.push(std::move(unit))) unit.reset();
}

void UnitRenderHandoff::drainReleases() {
    while (releases_.consume([](std::shared_ptr<MOQ_Ornitone_Extension_AudioUnit>& held) { held.reset(); })) {
    }
}

void UnitRenderHandoff::run(Command& command, MOQ_Ornitone_Extension_AudioUnit* unit) {
    const Command taken = std::move(command); // its file reference ends here, on the main thread
    if (!unit) return;
    switch (taken.kind) {
    case Kind::RecorderStart:
        unit->recorder->stop();
        unit->recorder->start(taken.time);
        break;
    case Kind::RecorderStop: unit->recorder->stop(); break;
    case Kind::RecorderSave:
        if (taken.url) unit->recorder->save(*taken.url);
        break;
    }
}

void UnitRenderHandoff::drain(MOQ_Ornitone_Extension_AudioUnit* unit) {
    for (;;) {
        if (!heldCommand_) commands_.consume([this](Command& slot) { heldCommand_ = std::move(slot); });
        // A command runs once the events handed over before it have been passed on.
        if (heldCommand_ && heldCommand_->mark <= eventsDrained_) {
            run(*heldCommand_, unit);
            heldCommand_.reset();
            continue;
        }
        const bool drained = events_.consume([unit](Event& slot) {
            if (!unit) return;
            const AUMIDIEventEx copy(slot.header.eventType, slot.bytes, slot.length, slot.header.eventSampleTime);
            unit->monitor->addMonitoring(copy);
            if (unit->recorder->isRecording()) unit->recorder->record(copy);
        });
        if (!drained) break;
        ++eventsDrained_;
    }
}
