#pragma once
// Shared pieces of the sequence-core tests: printed lines, a 16-track sequence,
// reading a platform track back.

#include "midi/sequence/MIDISequence.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/sequence/MusicSequenceTestHooks.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// The lines an action prints, safeprint's included (they wait on the main run loop).
inline std::vector<std::string> linesPrintedBy(const std::function<void()>& action) {
    dispatch::RunLoop::main().drain();
    moqtest::CaptureStdout out;
    action();
    std::fflush(stdout);
    dispatch::RunLoop::main().drain();
    const std::string text = out.finish();
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The platform's description of a status, as checkStatus prints it on its second line.
inline std::string description(OSStatus status) {
    return "The operation couldn't be completed. (NSOSStatusErrorDomain error " + std::to_string(status) + ".)";
}

// A sequence of sixteen tracks, one per MIDI channel, as the file player uses.
class Sequence16 : public MIDISequence {
public:
    static std::shared_ptr<Sequence16> make16() {
        auto s = MIDISequence::make<Sequence16>();
        s->setMaxTracks(16);
        s->create(16);
        return s;
    }
};

// Resets the layer's hooks around each test.
class SequenceCoreTest : public ::testing::Test {
protected:
    void SetUp() override { MusicSequenceTestHooks::reset(); }
    void TearDown() override {
        MusicSequenceTestHooks::reset();
        dispatch::RunLoop::main().drain();
    }
};

inline std::size_t eventCount(MusicTrack track) {
    std::size_t n = 0;
    MusicEventIterator it;
    if (NewMusicEventIterator(track, &it) != noErr) return 0;
    Boolean has = 0;
    while (MusicEventIteratorHasCurrentEvent(it, &has) == noErr && has) {
        ++n;
        MusicEventIteratorNextEvent(it);
    }
    DisposeMusicEventIterator(it);
    return n;
}

// A Standard MIDI File made by csvmidi from the given lines; its path.
inline std::string midiFileFromCsv(const moqtest::TempDir& dir, const std::string& name, const std::string& csv) {
    const auto csvPath = dir.write(name + ".csv", csv);
    const std::string mid = dir.str() + "/" + name + ".mid";
    EXPECT_EQ(std::system(("csvmidi '" + csvPath.string() + "' '" + mid + "'").c_str()), 0) << "csvmidi refused";
    return mid;
}

// One music-track event as the factory wrote it: channel messages as status and
// two data bytes, notes as channel, note, velocity, release velocity; raw data as
// its bytes; meta events as the type byte followed by the payload; tempo events
// as their tempo.
struct TrackEvent {
    double time = 0.0;
    MusicEventType type = kMusicEventType_NULL;
    std::vector<std::uint8_t> bytes;
    float duration = 0.0f;
    double bpm = 0.0; // extended tempo events
};

inline std::vector<TrackEvent> trackEvents(MusicTrack track) {
    std::vector<TrackEvent> out;
    MusicEventIterator it;
    if (NewMusicEventIterator(track, &it) != noErr) return out;
    Boolean has = 0;
    while (MusicEventIteratorHasCurrentEvent(it, &has) == noErr && has) {
        TrackEvent e;
        const void* data = nullptr;
        std::uint32_t size = 0;
        MusicEventIteratorGetEventInfo(it, &e.time, &e.type, &data, &size);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (e.type == kMusicEventType_MIDIChannelMessage) {
            e.bytes.assign(bytes, bytes + 3);
        } else if (e.type == kMusicEventType_MIDINoteMessage) {
            MIDINoteMessage note;
            std::memcpy(&note, data, sizeof note);
            e.bytes = {note.channel, note.note, note.velocity, note.releaseVelocity};
            e.duration = note.duration;
        } else if (e.type == kMusicEventType_MIDIRawData) {
            std::uint32_t length = 0;
            std::memcpy(&length, data, 4);
            e.bytes.assign(bytes + 4, bytes + 4 + length);
        } else if (e.type == kMusicEventType_ExtendedTempo) {
            std::memcpy(&e.bpm, data, sizeof e.bpm);
        } else if (e.type == kMusicEventType_Meta) {
            std::uint32_t length = 0;
            std::memcpy(&length, bytes + 4, 4);
            e.bytes.push_back(bytes[0]);
            e.bytes.insert(e.bytes.end(), bytes + 8, bytes + 8 + length);
        }
        out.push_back(e);
        MusicEventIteratorNextEvent(it);
    }
    DisposeMusicEventIterator(it);
    return out;
}
