#pragma once
// Merges the host's render-event list and the file player's list of one render
// call into one list of channel messages ordered by sample time (host events
// first at equal times), with Note On velocities mapped. System messages are
// kept aside in specialEvents. Render thread only; takes no lock.
//
// The returned list belongs to the mixer and stays valid until its next call
// (or deallocateRealtimeEventListHead()); readers never relink or free it.

#include "midi/events/AUMIDIEventEx.h"
#include "midi/events/ChannelFilter.h"
#include "midi/events/RenderEventList.h"

#include <array>
#include <vector>

class AUMIDIEventListMixer : public ChannelFilter {
public:
    AUMIDIEventListMixer();

    // Note On velocity map, indexed by the incoming velocity.
    std::array<std::uint8_t, 128> velocities{};
    // The notes that pass when mixEvents is called with noteSplit true.
    std::vector<std::uint8_t> notes;
    // The system messages of the latest mixEvents call, in the order met.
    std::vector<AUMIDIEventExRef> specialEvents;

    // All channels; velocities map to themselves (0 to 1); every note passes.
    void reset() override;
    // `notes` becomes every `channels`-th note from `index` up to 127.
    void makeNoteFilter(std::int64_t channels, std::int64_t index);
    // Frees the previous result, then returns the new merged list (null when empty).
    const AURenderEvent* mixEvents(const AURenderEvent* ev1, const AURenderEvent* ev2, std::int64_t offset1,
                                   std::int64_t offset2, bool noteSplit = false);
    void deallocateRealtimeEventListHead() { lastResult.clear(); }

private:
    struct Collected {
        const AUMIDIEvent* source;
        AUEventSampleTime time;
        int velocity; // the mapped Note On velocity, or -1 when the bytes pass unchanged
    };
    void collect(const AURenderEvent* list, std::int64_t offset, bool fromHost, bool noteSplit);
    bool noteIsSplitOff(std::uint8_t note) const;

    RenderEventList lastResult;
    std::vector<Collected> collected;
    std::vector<Collected> scratch;
};
