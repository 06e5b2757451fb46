/*
 * Checks the Standard MIDI File writer and reader against hand-built bytes. Files are produced
 * with save and split with trackBodies, or assembled with the smf and chunk helpers; events go in
 * and come out through add and eventsOf, so each expectation compares Event lists or raw chunk
 * bodies. The reader tests cover note pairing, tempo routing, and how chunks become tracks for
 * each format and load flag. They also check that malformed input is refused without touching the
 * sequence, and that a save-then-load round trip works both in memory and on disk.
 */
#include "platform/sequence/MusicSequence.h"

#include "tests/common/TestSupport.h"
#include "tests/platform/sequence/SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

using namespace seqtest;

namespace {

// A resolution of 0 is passed through, and the fresh-sequence test shows it is written as 480
// (0x01E0). EXPECT_EQ only records a failure, so a failed save still returns out as the call left
// it.
Bytes save(MusicSequence s, std::int16_t resolution = 0) {
    Bytes out;
    EXPECT_EQ(MusicSequenceFileCreateData(s, kMusicSequenceFile_MIDIType, 0, resolution, &out), noErr);
    return out;
}

// The bodies of the file's MTrk chunks.
std::vector<Bytes> trackBodies(const Bytes& file) {
    std::vector<Bytes> out;
    // Starts past the MThd chunk: 4 id bytes, 4 length bytes and 6 header bytes. Each chunk after
    // that is an 8-byte header whose last four bytes are a big-endian body length (00 00 00 04
    // gives n = 4), then n body bytes. The id is not checked, and the loop stops once fewer than 8
    // bytes remain.
    std::size_t pos = 14;
    while (pos + 8 <= file.size()) {
        const std::size_t n = (file[pos + 4] << 24) | (file[pos + 5] << 16) | (file[pos + 6] << 8) | file[pos + 7];
        out.emplace_back(file.begin() + pos + 8, file.begin() + pos + 8 + n);
        pos += 8 + n;
    }
    return out;
}

// A zero delta and the end-of-track meta FF 2F with an empty body, which is the whole body of a
// chunk with no events.
const Bytes EOT{0x00, 0xFF, 0x2F, 0x00};

} // namespace

TEST(SMFWriter, FreshSequenceIsATempoChunkAndOneEmptyChunk) {
    Sequence s;
    ASSERT_EQ(MusicSequenceNewTrack(s, nullptr), noErr);
    // Format 1, two chunks, division 0x01E0 = 480. The tempo track's chunk comes first even though
    // only one track was made, and both chunks hold only the end of track.
    const Bytes expected{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0,
                         'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00,
                         'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(save(s), expected);
    const Bytes at96 = save(s, 96);
    EXPECT_EQ(at96[12], 0);
    EXPECT_EQ(at96[13], 96);
    Bytes ignored;
    // An unknown file type and a negative resolution are refused with different statuses.
    EXPECT_EQ(MusicSequenceFileCreateData(s, 0x12345678, 0, 0, &ignored), kAudioToolboxErr_InvalidSequenceType);
    EXPECT_EQ(MusicSequenceFileCreateData(s, kMusicSequenceFile_MIDIType, 0, -1, &ignored), paramErr);
}

TEST(SMFWriter, EventsBecomeTheirFileBytes) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        Bytes body; // the numbered track's chunk body, end of track included
    };
    // In case one, 0x83 0x60 is the delta 3*128 + 0x60 = 480 ticks, one beat. Channel 0x11 is
    // masked to 1, giving 0x91, and key 0xBC and velocity 0xE4 keep their low seven bits (0x3C,
    // 0x64). The half-beat length becomes the delta 0x81 0x70 = 240 before the 0x81 note-off,
    // whose 0x85 becomes 0x05. System statuses become an F7 escape whose length counts the status
    // plus the data bytes it takes (F2 two, F1 one, FF none). A first byte below 0x80 writes
    // nothing.
    const Case cases[] = {
        {"note on then off, channel and data masked", {note(1.0, 0x11, 0xBC, 0xE4, 0x85, 0.5f)},
         {0x83, 0x60, 0x91, 0x3C, 0x64, 0x81, 0x70, 0x81, 0x3C, 0x05, 0x00, 0xFF, 0x2F, 0x00}},
        {"channel messages; program change has one data byte", {channel(0, 0xB3, 0x87, 0xFF), channel(0, 0xC2, 5, 9)},
         {0x00, 0xB3, 0x07, 0x7F, 0x00, 0xC2, 0x05, 0x00, 0xFF, 0x2F, 0x00}},
        {"system statuses escaped with their data bytes", {channel(0, 0xF2, 1, 2), channel(0, 0xF1, 3, 4), channel(0, 0xFF, 5, 6), channel(0, 0x45, 1, 1)},
         {0x00, 0xF7, 0x03, 0xF2, 0x01, 0x02, 0x00, 0xF7, 0x02, 0xF1, 0x03, 0x00, 0xF7, 0x01, 0xFF, 0x00, 0xFF, 0x2F, 0x00}},
        {"an exclusive message in a channel record ends at its F7, or with the record",
         {channel(0, 0xF0, 0x7D, 0xF7), channel(0, 0xF0, 0xF7, 0x05), channel(0, 0xF0, 0x01, 0x82)},
         {0x00, 0xF7, 0x03, 0xF0, 0x7D, 0xF7, 0x00, 0xF7, 0x02, 0xF0, 0xF7, 0x00, 0xF7, 0x03, 0xF0, 0x01, 0x02, 0x00, 0xFF, 0x2F, 0x00}},
        {"raw data: system exclusive and escaped packets", {raw(0, {0xF0, 0x43, 0xF7}), raw(0, {0x01, 0x02}), raw(0, {})},
         {0x00, 0xF0, 0x02, 0x43, 0xF7, 0x00, 0xF7, 0x02, 0x01, 0x02, 0x00, 0xF7, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
        {"metas as stored; no second end of track; user data not written",
         {meta(0, 0x00, {0x00, 0x05}), meta(0, 0x2F, {}), {0, kMusicEventType_User, lengthRecord({1})}, meta(0, 0x03, {'A'})},
         {0x00, 0xFF, 0x00, 0x02, 0x00, 0x05, 0x00, 0xFF, 0x03, 0x01, 'A', 0x00, 0xFF, 0x2F, 0x00}},
        {"within a tick: metas, note-offs, then the rest", {note(0, 0, 60, 100, 0, 1.0f), channel(1.0, 0xB0, 1, 2), note(1.0, 0, 62, 100, 0, 0.0f), meta(1.0, 0x01, {})},
         {0x00, 0x90, 60, 100, 0x83, 0x60, 0xFF, 0x01, 0x00, 0x00, 0x80, 60, 0, 0x00, 0xB0, 1, 2, 0x00, 0x90, 62, 100, 0x00, 0x80, 62, 0, 0x00, 0xFF, 0x2F, 0x00}},
    };
    // Each case gets its own sequence with one new track, so the file holds the empty tempo chunk
    // and the case's chunk.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sequence s;
        MusicTrack t;
        ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
        for (const auto& e : c.events) ASSERT_EQ(add(t, e), noErr);
        const auto bodies = trackBodies(save(s));
        ASSERT_EQ(bodies.size(), 2u);
        EXPECT_EQ(bodies[0], EOT);
        EXPECT_EQ(bodies[1], c.body);
    }
}

TEST(SMFWriter, TempoMicrosecondsAreRoundedAndClamped) {
    struct Case {
        double bpm;
        std::uint32_t microseconds;
    };
    // Microseconds per beat are 60,000,000 / bpm rounded to nearest, so 90 bpm gives 666,666.67,
    // written as 666667. Zero or negative bpm gives 500000. Results past the 24-bit field clamp to
    // 0xFFFFFF, as at 3 bpm, which would be 20,000,000. A result that rounds to 0, as at 1e12 bpm,
    // becomes 1.
    for (const Case& c : {Case{120.0, 500000}, Case{90.0, 666667}, Case{0.0, 500000}, Case{-5.0, 500000},
                          Case{1e-9, 0xFFFFFF}, Case{1e12, 1}, Case{3.0, 0xFFFFFF}}) {
        SCOPED_TRACE(c.bpm);
        Sequence s;
        ASSERT_EQ(MusicTrackNewExtendedTempoEvent(tempoTrack(s), 0.0, c.bpm), noErr);
        const auto bodies = trackBodies(save(s));
        ASSERT_EQ(bodies.size(), 1u);
        // The tempo meta FF 51 03 carries the value in three big-endian bytes.
        const Bytes expected{0x00, 0xFF, 0x51, 0x03, std::uint8_t(c.microseconds >> 16),
                             std::uint8_t(c.microseconds >> 8), std::uint8_t(c.microseconds), 0x00, 0xFF, 0x2F, 0x00};
        EXPECT_EQ(bodies[0], expected);
    }
}

TEST(SMFWriter, EndOfTrackAtTheTrackLength) {
    Sequence s;
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
    ASSERT_EQ(add(t, channel(1.0, 0xB0, 1, 2)), noErr);
    const MusicTimeStamp length = 4.0;
    ASSERT_EQ(MusicTrackSetProperty(t, kSequenceTrackProperty_TrackLength, &length, 8), noErr);
    // The event is at delta 480, beat 1. The end of track follows at delta 0x8B 0x20 = 11*128 + 32
    // = 1440, reaching tick 1920, beat 4, instead of coming right after the event.
    EXPECT_EQ(trackBodies(save(s))[1], (Bytes{0x83, 0x60, 0xB0, 1, 2, 0x8B, 0x20, 0xFF, 0x2F, 0x00}));
}

TEST(SMFReader, NotesPairFirstInFirstOutWithinTheirChunk) {
    // Format 0, 96 ticks per beat, running status.
    const Bytes body{
        0x00, 0x90, 60, 100,     // A on at 0
        0x30, 60, 90,            // B on at 48 (running status), same key
        0x30, 0x80, 60, 11,      // off at 96 ends A (the older one)
        0x00, 0x90, 60, 0,       // 9n v0 at 96 ends B, release velocity 0
        0x00, 0x81, 61, 5,       // a note-off without a note: dropped
        0x00, 0x92, 70, 80,      // never ended: lasts to the chunk's end
        0x60, 0xFF, 0x2F, 0x00}; // end of track at 192
    Sequence s;
    ASSERT_EQ(MusicSequenceFileLoadData(s, smf(0, 96, {body}), kMusicSequenceFile_MIDIType, 0), noErr);
    ASSERT_EQ(trackCount(s), 1u);
    const MusicTrack t = track(s, 0);
    // Pairing is first in, first out per key. The off at tick 96 ends A after 96 ticks (1.0 beat,
    // release 11). The zero-velocity note-on ends B after 48 ticks (0.5 beat, release 0). The
    // key-70 note is never ended, so it runs from tick 96 to the end of track at 192, one beat.
    const std::vector<Event> expected{note(0.0, 0, 60, 100, 11, 1.0f), note(0.5, 0, 60, 90, 0, 0.5f),
                                      note(1.0, 2, 70, 80, 0, 1.0f)};
    EXPECT_EQ(eventsOf(t), expected);
    // The track length is the end-of-track tick: 192 / 96 = 2 beats.
    EXPECT_EQ(lengthOf(t), 2.0);
    std::int16_t resolution = 0;
    std::uint32_t size = 2;
    ASSERT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_TimeResolution, &resolution, &size), noErr);
    EXPECT_EQ(resolution, 96);
}

TEST(SMFReader, MetasTempoSysExAndEscapes) {
    const Bytes body{
        0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,  // 600000 us: 100 bpm
        0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00,  // zero tempo: kept as a meta
        0x00, 0xFF, 0x03, 0x02, 'H', 'i',
        0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7,
        0x00, 0xF7, 0x02, 0xF2, 0x05,
        0x00, 0xFF, 0x2F, 0x00};
    Sequence s;
    ASSERT_EQ(MusicSequenceFileLoadData(s, smf(0, 480, {body}), kMusicSequenceFile_MIDIType, 0), noErr);
    // 600000 microseconds per beat is 60,000,000 / 600000 = 100 bpm, which moves to the tempo
    // track. The zero tempo is left in track 0 as a plain 0x51 meta.
    EXPECT_EQ(eventsOf(tempoTrack(s)), (std::vector<Event>{tempo(0, 100.0)}));
    // The F0 message of length 3 comes back as raw data with its F0 restored in front. The F7
    // escape comes back as just the bytes it carries.
    EXPECT_EQ(eventsOf(track(s, 0)), (std::vector<Event>{meta(0, 0x51, {0, 0, 0}), meta(0, 0x03, {'H', 'i'}),
                                                          raw(0, {0xF0, 0x7E, 0x01, 0xF7}), raw(0, {0xF2, 0x05})}));
}

TEST(SMFReader, ChunksBecomeTracksByFormatAndFlags) {
    // Tempo 0x07A120 = 500000 microseconds, 120 bpm, then a track name.
    const Bytes conductor{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x03, 0x01, 'T', 0x00, 0xFF, 0x2F, 0x00};
    // Channel 2 spans both chunks; equal times keep chunk order.
    const Bytes first{0x00, 0xB2, 1, 1, 0x00, 0xC0, 7, 0x00, 0xF0, 0x01, 0xF7, 0x83, 0x60, 0xFF, 0x2F, 0x00};
    // 0x81 0x70 = 240 ticks, half a beat at 480. The end of track at tick 480 gives both music
    // chunks length 1.0.
    const Bytes second{0x00, 0xB2, 2, 2, 0x81, 0x70, 0xB2, 3, 3, 0x81, 0x70, 0xFF, 0x2F, 0x00};
    const Bytes file = smf(1, 480, {conductor, first, second});
    {
        SCOPED_TRACE("flags 0: chunk 0 is the tempo track, chunk k track k - 1");
        Sequence s;
        ASSERT_EQ(MusicSequenceFileLoadData(s, file, kMusicSequenceFile_MIDIType, 0), noErr);
        ASSERT_EQ(trackCount(s), 2u);
        // In format 1 the conductor's other metas stay on the tempo track next to the converted
        // tempo.
        EXPECT_EQ(eventsOf(tempoTrack(s)), (std::vector<Event>{tempo(0, 120.0), meta(0, 0x03, {'T'})}));
        EXPECT_EQ(eventsOf(track(s, 0)), (std::vector<Event>{channel(0, 0xB2, 1, 1), channel(0, 0xC0, 7), raw(0, {0xF0, 0xF7})}));
        EXPECT_EQ(eventsOf(track(s, 1)), (std::vector<Event>{channel(0, 0xB2, 2, 2), channel(0.5, 0xB2, 3, 3)}));
        EXPECT_EQ(lengthOf(track(s, 0)), 1.0);
        EXPECT_EQ(lengthOf(track(s, 1)), 1.0);
    }
    {
        SCOPED_TRACE("flags 1: one track per channel, then the metas and system exclusive");
        Sequence s;
        ASSERT_EQ(MusicSequenceFileLoadData(s, file, kMusicSequenceFile_MIDIType, kMusicSequenceLoadSMF_ChannelsToTracks), noErr);
        ASSERT_EQ(trackCount(s), 3u);
        EXPECT_EQ(eventsOf(tempoTrack(s)), (std::vector<Event>{tempo(0, 120.0)}));
        // Channel tracks come in channel order, 0 and then 2, with empty channels skipped. A final
        // track takes the conductor's name meta and the system exclusive.
        EXPECT_EQ(eventsOf(track(s, 0)), (std::vector<Event>{channel(0, 0xC0, 7)}));
        EXPECT_EQ(eventsOf(track(s, 1)), (std::vector<Event>{channel(0, 0xB2, 1, 1), channel(0, 0xB2, 2, 2), channel(0.5, 0xB2, 3, 3)}));
        EXPECT_EQ(eventsOf(track(s, 2)), (std::vector<Event>{meta(0, 0x03, {'T'}), raw(0, {0xF0, 0xF7})}));
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(lengthOf(track(s, i)), 1.0) << i;
    }
    {
        SCOPED_TRACE("format 2: every chunk a track");
        Sequence s;
        // Format 2 gives the conductor chunk its own track 0, yet its tempo meta does not stay in
        // it.
        ASSERT_EQ(MusicSequenceFileLoadData(s, smf(2, 480, {conductor, first}), kMusicSequenceFile_MIDIType, 0), noErr);
        EXPECT_EQ(trackCount(s), 2u);
        EXPECT_EQ(eventsOf(track(s, 0)), (std::vector<Event>{meta(0, 0x03, {'T'})}));
    }
}

// Loading by channel folds the chunks into one track per channel: what each chunk
// holds on its own, gathered per channel and stably sorted by time, so that events
// of equal time keep file order (earlier chunks first, then their order in the chunk).
TEST(SMFReader, ChannelTracksFoldTheChunksInFileOrder) {
    std::mt19937 random(42);
    std::vector<Bytes> bodies;
    std::uint8_t serial = 0; // makes every event distinguishable
    for (int c = 0; c < 12; ++c) {
        Bytes body;
        std::uint32_t tick = 0;
        for (int i = 0; i < 40; ++i) {
            // Deltas are forced to 0 a third of the time and are otherwise 0, 24 or 48, so many
            // events share a tick and the ordering of equal times gets exercised.
            const std::uint32_t delta = random() % 3 == 0 ? 0 : 24 * (random() % 3);
            tick += delta;
            body.push_back(static_cast<std::uint8_t>(delta)); // below 0x80: one byte
            const std::uint8_t ch = random() % 3;
            serial = (serial + 1) & 0x7F;
            switch (random() % 6) {
            // Velocity serial | 1 is never 0, so each note-on starts a note rather than ending
            // one.
            case 0: body.insert(body.end(), {std::uint8_t(0x90 | ch), std::uint8_t(60 + random() % 3), std::uint8_t(serial | 1)}); break;
            case 1: body.insert(body.end(), {std::uint8_t(0x80 | ch), std::uint8_t(60 + random() % 3), serial}); break;
            case 2: body.insert(body.end(), {std::uint8_t(0xB0 | ch), 7, serial}); break;
            case 3: body.insert(body.end(), {std::uint8_t(0xC0 | ch), serial}); break;
            case 4: body.insert(body.end(), {0xFF, 0x01, 0x01, serial}); break;
            // A nonzero tempo of 0x07A1xx microseconds, so each one converts and goes to the tempo
            // track.
            default: body.insert(body.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, serial}); break;
            }
        }
        // Later chunks start again at 0, so every channel's track needs the fold.
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        bodies.push_back(std::move(body));
    }
    // Format 1 header announcing the 12 music chunks plus the conductor, at 96 ticks per beat.
    Bytes file = chunk("MThd", {0, 1, 0, std::uint8_t(bodies.size() + 1), 0, 96});
    const Bytes conductor = chunk("MTrk", {0x00, 0xFF, 0x03, 0x01, 'C', 0x00, 0xFF, 0x2F, 0x00});
    file.insert(file.end(), conductor.begin(), conductor.end());
    for (const auto& body : bodies) {
        const Bytes c = chunk("MTrk", body);
        file.insert(file.end(), c.begin(), c.end());
    }

    // Each chunk read alone, then routed: tempos to the tempo track, channel
    // events to their channel's track, metas and system exclusive to the last.
    std::vector<Event> expectedTempo;
    std::array<std::vector<Event>, 17> expected;
    expected[16].push_back(meta(0, 0x03, {'C'})); // the conductor's track name
    auto route = [](const Event& e) -> std::size_t {
        // A note's record starts with its channel, a channel message's with its status.
        const bool channelEvent =
            e.type == kMusicEventType_MIDINoteMessage || e.type == kMusicEventType_MIDIChannelMessage;
        return channelEvent ? e.record[0] & 0x0F : 16;
    };
    for (const auto& body : bodies) {
        Sequence alone;
        // Loading a chunk as a format 0 file on its own gives its own reading, note pairing
        // included, which the fold must keep.
        ASSERT_EQ(MusicSequenceFileLoadData(alone, smf(0, 96, {body}), kMusicSequenceFile_MIDIType, 0), noErr);
        for (const auto& e : eventsOf(tempoTrack(alone))) expectedTempo.push_back(e);
        for (const auto& e : eventsOf(track(alone, 0))) expected[route(e)].push_back(e);
    }
    auto byTime = [](const Event& a, const Event& b) { return a.time < b.time; };
    std::stable_sort(expectedTempo.begin(), expectedTempo.end(), byTime);
    for (auto& list : expected) std::stable_sort(list.begin(), list.end(), byTime);

    Sequence folded;
    ASSERT_EQ(MusicSequenceFileLoadData(folded, file, kMusicSequenceFile_MIDIType, kMusicSequenceLoadSMF_ChannelsToTracks), noErr);
    EXPECT_EQ(eventsOf(tempoTrack(folded)), expectedTempo);
    std::uint32_t index = 0;
    // Folded tracks are expected in route order with empty routes skipped, so index advances only
    // for routes that hold events.
    for (std::size_t r = 0; r < expected.size(); ++r) {
        if (expected[r].empty()) continue;
        SCOPED_TRACE(r);
        ASSERT_LT(index, trackCount(folded));
        EXPECT_EQ(eventsOf(track(folded, index++)), expected[r]);
    }
    EXPECT_EQ(index, trackCount(folded));
    EXPECT_GT(expectedTempo.size(), 12u); // the fixture holds what it means to
    // Channel 0 must gather more than one chunk's 40 events, which shows that events from several
    // chunks were merged.
    EXPECT_GT(expected[0].size(), 40u);
}

TEST(SMFReader, SMPTEDivisionAndUnknownChunks) {
    // 25 frames of 40 ticks: 1000 ticks a second, 500 a beat at two beats a second.
    Bytes file = smf(0, 0xE728, {{0x83, 0x74, 0xB0, 1, 2, 0x00, 0xFF, 0x2F, 0x00}});
    // Placed right after the 14-byte header, the unknown chunk must be skipped, leaving the MTrk
    // after it to become track 0.
    const Bytes alien = chunk("XFIH", {1, 2, 3});
    file.insert(file.begin() + 14, alien.begin(), alien.end());
    Sequence s;
    ASSERT_EQ(MusicSequenceFileLoadData(s, file, kMusicSequenceFile_MIDIType, 0), noErr);
    // Delta 0x83 0x74 = 384 + 116 = 500 ticks, one beat.
    EXPECT_EQ(eventsOf(track(s, 0)), (std::vector<Event>{channel(1.0, 0xB0, 1, 2)}));
}

TEST(SMFReader, MalformedFilesAreRefusedAndChangeNothing) {
    const Bytes good{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    auto header = [](Bytes h) { return chunk("MThd", h); };
    auto withTrack = [](Bytes head, const Bytes& body) {
        const auto c = chunk("MTrk", body);
        head.insert(head.end(), c.begin(), c.end());
        return head;
    };
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes tooLong = smf(0, 96, {good});
    // Byte 21 is the low byte of the first MTrk's length: 14 header bytes, 4 id bytes, then length
    // bytes 18 to 21.
    tooLong[21] += 1; // the chunk claims a byte the file lacks
    // Each file breaks one rule. 0xE9 gives a frame rate of 23, which is refused. 0xE700 gives
    // zero ticks per frame. A delta time may take at most four bytes.
    const Case cases[] = {
        {"empty", {}},
        {"not a MIDI file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
        {"short header", withTrack(header({0, 0, 0, 1, 0}), good)},
        {"format 3", smf(3, 96, {good})},
        {"division 0", smf(0, 0, {good})},
        {"SMPTE rate 23", smf(0, 0xE928, {good})},
        {"SMPTE without ticks", smf(0, 0xE700, {good})},
        {"chunk longer than the file", tooLong},
        {"fewer chunks than announced", withTrack(header({0, 1, 0, 2, 0, 96}), good)},
        {"five-byte delta", smf(0, 96, {{0x81, 0x81, 0x81, 0x81, 0x01, 0xB0, 1, 1}})},
        {"data without a status", smf(0, 96, {{0x00, 0x40, 0x40}})},
        {"system common status", smf(0, 96, {{0x00, 0xF1, 0x01}})},
        {"meta past the chunk", smf(0, 96, {{0x00, 0xFF, 0x01, 0x05, 'a'}})},
        {"sysex past the chunk", smf(0, 96, {{0x00, 0xF0, 0x05, 0x01}})},
        {"status byte as data", smf(0, 96, {{0x00, 0xB0, 0x01, 0x90}})},
        {"message cut short", smf(0, 96, {{0x00, 0xB0, 0x01}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sequence s;
        MusicTrack kept;
        // A refused load must leave the sequence as it was: one track holding one event.
        ASSERT_EQ(MusicSequenceNewTrack(s, &kept), noErr);
        ASSERT_EQ(add(kept, channel(3.0, 0xB0, 1, 1)), noErr);
        EXPECT_EQ(MusicSequenceFileLoadData(s, c.file, kMusicSequenceFile_MIDIType, 0), kAudioFileInvalidFileError);
        EXPECT_EQ(trackCount(s), 1u);
        EXPECT_EQ(eventsOf(kept).size(), 1u);
    }
    Sequence s;
    // A type code other than the MIDI one is refused with the sequence-type status even when the
    // data is a good file.
    EXPECT_EQ(MusicSequenceFileLoadData(s, smf(0, 96, {good}), 0x41424344, 0), kAudioToolboxErr_InvalidSequenceType);
}

TEST(SMFReader, EveryPrefixAndRandomBytesLoadOrAreRefusedCleanly) {
    Sequence source;
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(source, &t), noErr);
    ASSERT_EQ(add(t, note(0.0, 1, 60, 100, 3, 1.0f)), noErr);
    ASSERT_EQ(add(t, meta(0.5, 0x01, {'x', 'y'})), noErr);
    ASSERT_EQ(add(t, raw(1.0, {0xF0, 1, 2, 0xF7})), noErr);
    ASSERT_EQ(add(tempoTrack(source), tempo(0.0, 133.0)), noErr);
    const Bytes file = save(source);
    // Each truncation of a valid file, from empty to one byte short, must load or fail with
    // kAudioFileInvalidFileError. A failure leaves the fresh sequence with no tracks.
    for (std::size_t n = 0; n < file.size(); ++n) {
        Sequence s;
        const Bytes prefix(file.begin(), file.begin() + n);
        const OSStatus status = MusicSequenceFileLoadData(s, prefix, kMusicSequenceFile_MIDIType, 0);
        EXPECT_TRUE(status == noErr || status == kAudioFileInvalidFileError) << n;
        if (status != noErr) {
            EXPECT_EQ(trackCount(s), 0u) << n;
        }
    }
    std::mt19937 random(7);
    // Makes 2000 variants with four random bytes overwritten, where a write may hit the same
    // position twice or keep the old value. Each is loaded with flags 0 and 1, and anything
    // accepted must also save and load again.
    for (int i = 0; i < 2000; ++i) {
        Bytes bytes = file;
        for (int flips = 0; flips < 4; ++flips) bytes[random() % bytes.size()] = std::uint8_t(random());
        for (MusicSequenceLoadFlags flags : {0u, 1u}) {
            Sequence s;
            const OSStatus status = MusicSequenceFileLoadData(s, bytes, kMusicSequenceFile_MIDIType, flags);
            ASSERT_TRUE(status == noErr || status == kAudioFileInvalidFileError) << i;
            if (status == noErr) {
                Bytes again;
                ASSERT_EQ(MusicSequenceFileCreateData(s, kMusicSequenceFile_MIDIType, 0, 0, &again), noErr);
                Sequence reloaded;
                ASSERT_EQ(MusicSequenceFileLoadData(reloaded, again, kMusicSequenceFile_MIDIType, 0), noErr);
            }
        }
    }
}

TEST(SMFCodec, WhatIsSavedLoadsBackTheSame) {
    Sequence s;
    MusicTrack a, b;
    ASSERT_EQ(MusicSequenceNewTrack(s, &a), noErr);
    ASSERT_EQ(MusicSequenceNewTrack(s, &b), noErr);
    // At the default 480 ticks per beat these quarter and half beats are whole ticks, so the times
    // come back exactly.
    const std::vector<Event> onA{note(0.0, 0, 60, 100, 64, 0.5f), channel(0.25, 0xE0, 0, 64),
                                 raw(0.5, {0xF0, 0x41, 0x10, 0xF7}), note(0.5, 0, 64, 90, 0, 1.5f),
                                 channel(1.0, 0xF8, 0, 0)};
    // The meta at 0.0 is added after the tempo at 2.0. The reloaded tempo track lists them by
    // time: tempo at 0, the meta at 0, then the tempo at 2.
    const std::vector<Event> onTempo{tempo(0.0, 120.0), tempo(2.0, 96.0), meta(0.0, 0x58, {4, 2, 24, 8})};
    for (const auto& e : onA) ASSERT_EQ(add(a, e), noErr);
    for (const auto& e : onTempo) ASSERT_EQ(add(tempoTrack(s), e), noErr);
    Sequence back;
    ASSERT_EQ(MusicSequenceFileLoadData(back, save(s), kMusicSequenceFile_MIDIType, 0), noErr);
    ASSERT_EQ(trackCount(back), 2u);
    // A system message written as an escaped packet comes back as raw data.
    std::vector<Event> expectA = onA;
    expectA.back() = raw(1.0, {0xF8});
    EXPECT_EQ(eventsOf(track(back, 0)), expectA);
    EXPECT_TRUE(eventsOf(track(back, 1)).empty());
    EXPECT_EQ(eventsOf(tempoTrack(back)), (std::vector<Event>{tempo(0.0, 120.0), meta(0.0, 0x58, {4, 2, 24, 8}), tempo(2.0, 96.0)}));
}

TEST(SMFCodec, FilesOnDisk) {
    moqtest::TempDir dir;
    const auto url = foundation::URL::fileURLWithPath(dir.str() + "/song.mid");
    Sequence s;
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
    ASSERT_EQ(add(t, channel(0.0, 0xC0, 5)), noErr);
    // A missing file gives fnfErr, a directory gives ioErr, and an unknown type code gives the
    // sequence-type status. None of these changes the one-track sequence.
    EXPECT_EQ(MusicSequenceFileLoad(s, url, kMusicSequenceFile_MIDIType, 0), fnfErr);
    EXPECT_EQ(MusicSequenceFileLoad(s, foundation::URL::fileURLWithPath(dir.str()), kMusicSequenceFile_MIDIType, 0), ioErr);
    EXPECT_EQ(MusicSequenceFileLoad(s, url, 0x6D696468, 0), kAudioToolboxErr_InvalidSequenceType);
    EXPECT_EQ(trackCount(s), 1u);
    ASSERT_EQ(MusicSequenceFileCreate(s, url, kMusicSequenceFile_MIDIType, 0, 0), noErr);
    EXPECT_EQ(MusicSequenceFileCreate(s, url, kMusicSequenceFile_MIDIType, 0, 0), dupFNErr);
    ASSERT_EQ(add(t, channel(1.0, 0xC0, 6)), noErr);
    // With the erase flag an existing file is replaced, so the reload below sees the second
    // program change too.
    ASSERT_EQ(MusicSequenceFileCreate(s, url, kMusicSequenceFile_MIDIType, kMusicSequenceFileFlags_EraseFile, 0), noErr);
    EXPECT_EQ(MusicSequenceFileCreate(s, foundation::URL::fileURLWithPath(dir.str() + "/no/such/folder.mid"),
                                      kMusicSequenceFile_MIDIType, kMusicSequenceFileFlags_EraseFile, 0), fnfErr);
    Sequence back;
    ASSERT_EQ(MusicSequenceFileLoad(back, url, kMusicSequenceFile_MIDIType, 0), noErr);
    EXPECT_EQ(eventsOf(track(back, 0)), (std::vector<Event>{channel(0.0, 0xC0, 5), channel(1.0, 0xC0, 6)}));
}
