/*
 * Connects one sequencer track to an engine audio unit node and reports the track's length.
 * setDestinationAudioUnit wraps the node in a UnitDestination sink, shares the sequencer's
 * dropped-message counter with it and installs it on the track. The sequencer then calls receive
 * once per due message. Messages that cannot be delivered increase the shared counter.
 * lengthInSeconds builds on lengthInBeats.
 */
#include "platform/engine/AVMusicTrack.h"

#include "platform/audio/AUAudioUnit.h"
#include "platform/audio/AudioUnitCalls.h"
#include "platform/engine/AVAudioUnit.h"
#include "platform/sequence/MusicPlayer.h"
#include "platform/sequence/TempoMap.h"

namespace {

// Hands a playing track's messages to an audio unit node.
class UnitDestination final : public MIDISink {
public:
    UnitDestination(std::shared_ptr<AVAudioUnit> unit, std::shared_ptr<std::atomic<std::uint64_t>> dropped)
        : unit_(std::move(unit)), dropped_(std::move(dropped)) {}

    // Status bytes 0x80 to 0xEF are channel messages. A missing data byte is sent as 0: a two-byte
    // program change C0 05 gives data1 5 and data2 0.
    void receive(double, const std::uint8_t* bytes, std::uint32_t length) override {
        const std::uint8_t status = bytes[0];
        if (status >= 0x80 && status < 0xF0) {
            const std::uint32_t data1 = length > 1 ? bytes[1] : 0;
            const std::uint32_t data2 = length > 2 ? bytes[2] : 0;
            // The last argument is the offset frame, 0, so the event applies at once. Any
            // non-noErr status counts as a drop.
            if (MusicDeviceMIDIEvent(unit_->audioUnit(), status, data1, data2, 0) != noErr) dropped_->fetch_add(1);
            return;
        }
        const auto au = unit_->auAudioUnit();
        // Status bytes of 0xF0 and up, such as system exclusive, come here. They are dropped when
        // the node has no unit or the unit offers no schedule block.
        const auto block = au ? au->scheduleMIDIEventBlock() : AUScheduleMIDIEventBlock{};
        if (!block) {
            dropped_->fetch_add(1);
            return;
        }
        // The whole message goes to cable 0 at the immediate sample time, with its length as
        // given.
        block(AUEventSampleTimeImmediate, 0, static_cast<NSInteger>(length), bytes);
    }

private:
    std::shared_ptr<AVAudioUnit> unit_;
    std::shared_ptr<std::atomic<std::uint64_t>> dropped_;
};

} // namespace

AVMusicTrack::AVMusicTrack(MusicSequence sequence, MusicTrack track,
                           std::shared_ptr<std::atomic<std::uint64_t>> dropped)
    : sequence_(std::move(sequence)), track_(track), dropped_(std::move(dropped)) {}

void AVMusicTrack::setDestinationAudioUnit(std::shared_ptr<AVAudioUnit> unit) {
    destination_ = std::move(unit);
    std::shared_ptr<MIDISink> sink;
    // A null node installs a null sink, which detaches the track. The sink holds its own reference
    // to the node, so the node lives as long as the track uses it.
    if (destination_) sink = std::make_shared<UnitDestination>(destination_, dropped_);
    MusicTrackSetDestinationSink(track_, std::move(sink));
}

double AVMusicTrack::lengthInBeats() const {
    MusicTimeStamp length = 0.0;
    std::uint32_t size = sizeof length;
    // Any failure to read the property reports a length of 0 beats.
    if (MusicTrackGetProperty(track_, kSequenceTrackProperty_TrackLength, &length, &size) != noErr) return 0.0;
    return length;
}

double AVMusicTrack::lengthInSeconds() const {
    double seconds = 0.0;
    // Converts through the sequence's tempo, so a tempo change alters this result. A failed
    // conversion gives 0.
    if (MusicSequenceGetSecondsForBeats(sequence_, lengthInBeats(), &seconds) != noErr) return 0.0;
    return seconds;
}
