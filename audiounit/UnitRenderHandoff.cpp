/*
 * Carries MIDI events and recorder commands from the render thread to the main thread through
 * fixed rings, and moves the render thread's holds on the unit across so they end on the main
 * thread. pushEvent puts each header in events_ and any bytes too long for it in longEvents_, and
 * drain takes both back in the same order. Each command is stamped with eventsPushed_, and drain
 * keeps a taken command in heldCommand_ until eventsDrained_ reaches that stamp, so commands and
 * events are carried out in push order.
 */
#include "audiounit/UnitRenderHandoff.h"

#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"
#include "core/script/ScriptFileAccess.h"
#include "midi/events/AUMIDIEventEx.h"
#include "midi/events/AUMIDIMonitor.h"
#include "midi/units/AUMIDIRecorder.h"

#include "platform/dispatch/ConsoleRing.h"
#include "support/ConsoleLine.h"

#include <algorithm>
#include <cstring>
#include <string>

bool UnitRenderHandoff::pushEvent(const AUMIDIEvent& event) {
    // A three-byte channel message fits in the header's data; anything longer needs a longEvents_
    // slot.
    const bool isLong = event.length > sizeof event.data;
    // The bytes of a list event follow its header: data[] holds the first of them.
    if (event.length > EVENT_BYTES || events_.full() ||
        (isLong && !longEvents_.emplace([&](LongBytes& slot) { std::memcpy(slot.bytes, event.data, event.length); }))) {
        // Reached when the event is over EVENT_BYTES, events_ is full, or a long event found
        // longEvents_ full; because the tests run in this order, longEvents_ is filled only once
        // events_ has room, so a bytes slot is never left without its header.
        droppedEvents_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    events_.emplace([&](Event& slot) { // room was seen above, and only this thread fills
        slot.header = event;
        // The stored copy keeps no link into the render call's event list.
        slot.header.next = nullptr;
        slot.longBytes = isLong;
    });
    // Only events that entered the ring are counted, and pushCommand stamps commands with this
    // count.
    ++eventsPushed_;
    return true;
}

void UnitRenderHandoff::reportDrops() {
    dropLine_.report(droppedEvents_.load(std::memory_order_relaxed),
                     "MOQ_Ornitone_Extension_AudioUnit: the monitor and the recorder fell behind: ",
                     " MIDI message was not handed to them.", " MIDI messages were not handed to them.");
}

bool UnitRenderHandoff::pushCommand(Kind kind, AUEventSampleTime time, std::string_view path, bool fromScript) {
    const auto fill = [&](Command& slot) {
        slot.kind = kind;
        slot.fromScript = fromScript;
        slot.time = time;
        slot.mark = eventsPushed_;
        // Only a save carries a path, and pushRecorderSave already refused any that would be cut
        // here.
        slot.pathLength = std::min(path.size(), PATH_ROOM - 1);
        if (slot.pathLength != 0) std::memcpy(slot.path.data(), path.data(), slot.pathLength);
    };
    if (commands_.emplace(fill)) return true;
    ConsoleLine refusal("MOQ_Ornitone_Extension_AudioUnit: too many recorder commands are waiting: ");
    switch (kind) {
    case Kind::RecorderStart: refusal << "the recorder was not started."; break;
    case Kind::RecorderStop:
    case Kind::RecorderAbandon: refusal << "the recorder was not stopped."; break;
    case Kind::RecorderSave: refusal << "the take was not saved to '" << path << "'."; break;
    }
    refusal.write();
    return false;
}

bool UnitRenderHandoff::pushRecorderStart(AUEventSampleTime time) { return pushCommand(Kind::RecorderStart, time, {}); }
bool UnitRenderHandoff::pushRecorderStop() { return pushCommand(Kind::RecorderStop, 0, {}); }
bool UnitRenderHandoff::pushRecorderAbandon() { return pushCommand(Kind::RecorderAbandon, 0, {}); }
bool UnitRenderHandoff::pushRecorderSave(std::string_view path, bool fromScript) {
    // Refused rather than shortened, so a take is never saved under a cut name: with PATH_ROOM
    // 4096, a 4095-byte path is kept and a 4096-byte one is refused.
    if (path.size() >= PATH_ROOM) {
        (ConsoleLine("MOQ_Ornitone_Extension_AudioUnit: the take was not saved: its path is longer than ")
         << static_cast<std::int64_t>(PATH_ROOM - 1) << " bytes.")
            .write();
        return false;
    }
    return pushCommand(Kind::RecorderSave, 0, path, fromScript);
}

void UnitRenderHandoff::release(std::shared_ptr<MOQ_Ornitone_Extension_AudioUnit>&& unit) {
    if (!releases_.push(std::move(unit))) unit.reset();
}

void UnitRenderHandoff::drainReleases() {
    // Resetting inside consume ends each hold on the main thread; the loop ends when consume finds
    // the ring empty.
    while (releases_.consume([](std::shared_ptr<MOQ_Ornitone_Extension_AudioUnit>& held) { held.reset(); })) {
    }
}

void UnitRenderHandoff::run(const Command& command, MOQ_Ornitone_Extension_AudioUnit* unit) {
    if (!unit) return;
    switch (command.kind) {
    case Kind::RecorderStart:
        // Stopping first makes a start during a take end that take before a new one begins at
        // command.time.
        unit->recorder->stop();
        unit->recorder->start(command.time);
        break;
    case Kind::RecorderStop: unit->recorder->stop(); break;
    case Kind::RecorderAbandon: unit->recorder->abandon(); break;
    case Kind::RecorderSave: {
        // The file's location is made here, on the main thread; no path names none.
        const std::string path(command.path.data(), command.pathLength);
        // An empty path gives an empty URL, left for the recorder to report.
        const foundation::URL url = path.empty() ? foundation::URL() : foundation::URL::fileURLWithPath(path);
        if (command.fromScript)
            unit->recorder->save(url, foundation::WritablePlaces::fromEnvironment(ScriptFileAccess::DOCUMENTS_FOLDER),
                                 path);
        else
            unit->recorder->save(url);
        break;
    }
    }
}

void UnitRenderHandoff::drain(MOQ_Ornitone_Extension_AudioUnit* unit) {
    for (;;) {
        // A command is taken from the ring only when none is held, and stays in heldCommand_
        // across drain calls until its events have passed; only pathLength bytes of the path are
        // copied.
        if (!heldCommand_)
            commands_.consume([this](Command& slot) {
                heldCommand_ = std::make_unique<Command>();
                heldCommand_->kind = slot.kind;
                heldCommand_->time = slot.time;
                heldCommand_->mark = slot.mark;
                heldCommand_->fromScript = slot.fromScript;
                heldCommand_->pathLength = slot.pathLength;
                std::memcpy(heldCommand_->path.data(), slot.path.data(), slot.pathLength);
            });
        // A command runs once the events handed over before it have been passed on.
        if (heldCommand_ && heldCommand_->mark <= eventsDrained_) {
            run(*heldCommand_, unit);
            heldCommand_.reset();
            // Goes back to look at the next command before any event, since it may carry the same
            // mark.
            continue;
        }
        // Events are consumed and counted even when unit is null; they are then just not passed
        // on.
        const bool drained = events_.consume([this, unit](Event& slot) {
            const auto pass = [&](const std::uint8_t* bytes) {
                if (!unit) return;
                const AUMIDIEventEx copy(slot.header.eventType, bytes, slot.header.length,
                                         slot.header.eventSampleTime);
                unit->monitor->addMonitoring(copy);
                if (unit->recorder->isRecording()) unit->recorder->record(copy);
            };
            if (!slot.longBytes) {
                pass(slot.header.data);
                return;
            }
            // The bytes of a long event are the oldest slot in longEvents_, because both rings are
            // filled in the same order.
            longEvents_.consume([&](LongBytes& bytes) { pass(bytes.bytes); });
        });
        // Stops when events_ is empty; a held command whose mark is not reached waits for a later
        // drain.
        if (!drained) break;
        ++eventsDrained_;
    }
}
