#pragma once
// Merges the host's render-event list and the file player's list of one render
// call into one list of channel messages ordered by sample time (host events
// first at equal times), with Note On velocities mapped. System messages are
// kept aside in specialEvents. Render thread only; takes no lock and, after
// construction, calls no heap: one call takes at most MAX_EVENTS channel
// messages and MAX_SPECIAL_EVENTS system messages (of up to
// AUMIDIEventEx::MAXBYTES bytes); the others are dropped, counted and reported
// in one console line per call, and a longer system message in a line that
// names its length. The second list's channel messages keep their room: the
// first list's past what they leave are the ones dropped.
//
// The returned list belongs to the mixer and stays valid until its next call
// (or deallocateRealtimeEventListHead()); readers never relink or free it.

#include "midi/events/AUMIDIEventEx.h"
#include "midi/events/AUMIDIEventStack.h"
#include "midi/events/ChannelFilter.h"
#include "midi/events/RenderEventList.h"
#include "platform/dispatch/DropLine.h"

#include <array>
#include <limits>
#include <optional>
#include <vector>

class AUMIDIEventListMixer : public ChannelFilter {
public:
    // Channel messages one call takes: the file player's full list (1024 nodes)
    // and as many from the host, eight times the 256 messages a script cycle sees.
    static constexpr std::size_t MAX_EVENTS = 2048;
    // System messages one call keeps: the event pool's records.
    static constexpr std::size_t MAX_SPECIAL_EVENTS = AUMIDIEventStack::MAXEVENTS;
    // Room for the channel messages of one call that run on past a common node:
    // a few of the longest a header can describe. Real hosts send none.
    static constexpr std::size_t LONG_EVENT_BYTES = 4 * (AUMIDIEventEx::MAXLENGTH + sizeof(AURenderEvent));

    AUMIDIEventListMixer();

    // Note On velocity map, indexed by the incoming velocity.
    std::array<std::uint8_t, 128> velocities{};
    // The notes that pass when mixEvents is called with noteSplit true.
    std::vector<std::uint8_t> notes;
    // The system messages of the latest mixEvents call, in the order met. They
    // are records of the mixer's pool: valid until its next call.
    std::vector<AUMIDIEventExRef> specialEvents;

    // All channels; velocities map to themselves (0 to 1); every note passes.
    void reset() override;
    // `notes` becomes every `channels`-th note from `index` up to 127.
    void makeNoteFilter(std::int64_t channels, std::int64_t index);
    // Frees the previous result, then returns the new merged list (null when empty).
    // The second list's messages at or before `secondLeadsUpTo` go before the first's
    // at equal times.
    const AURenderEvent* mixEvents(const AURenderEvent* ev1, const AURenderEvent* ev2, std::int64_t offset1,
                                   std::int64_t offset2, bool noteSplit = false,
                                   std::optional<AUEventSampleTime> secondLeadsUpTo = std::nullopt);
    void deallocateRealtimeEventListHead() { lastResult.clear(); }
    // Every message dropped so far for want of room (not those dropped for their length).
    long droppedEvents() const { return dropped; }

private:
    struct Collected {
        const AUMIDIEvent* source;
        AUEventSampleTime time;
        int velocity; // the mapped Note On velocity, or -1 when the bytes pass unchanged
    };
    // Takes the list's channel messages while fewer than `limit` are collected; with
    // `lead`, only those at or before it (true) or after it (false).
    void collect(const AURenderEvent* list, std::int64_t offset, bool fromHost, bool noteSplit, std::size_t limit,
                 std::optional<std::pair<AUEventSampleTime, bool>> lead = std::nullopt);
    bool noteIsSplitOff(std::uint8_t note) const;
    void keepSpecial(const AUMIDIEvent& midi);
    void reportDrops();

    RenderEventList lastResult;
    std::vector<Collected> collected;
    std::vector<Collected> scratch;
    AUMIDIEventStack specialPool;
    long dropped = 0;
    dispatch::DropLine dropLine;
    // System messages of this call too long for a pool record, and the longest of them.
    std::int64_t tooLong = 0;
    std::int64_t longest = 0;
};
