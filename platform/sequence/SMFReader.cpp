#include "platform/sequence/SMFReader.h"

#include "platform/audio/MIDIMessageLength.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace musicsequence {

namespace {

constexpr std::uint8_t TEMPO_ROUTE = 0xFE;   // the tempo track
constexpr std::uint8_t OTHER_ROUTE = 0x10;   // metas and system exclusive when split by channel
constexpr std::int32_t NONE = -1;

// A bounds-checked cursor over one chunk.
class Cursor {
public:
    Cursor(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    bool atEnd() const { return pos_ >= n_; }
    std::size_t left() const { return n_ - pos_; }
    std::optional<std::uint8_t> byte() {
        if (pos_ >= n_) return std::nullopt;
        return p_[pos_++];
    }
    std::optional<std::uint8_t> peek() const {
        if (pos_ >= n_) return std::nullopt;
        return p_[pos_];
    }
    // A variable-length quantity of at most four bytes.
    std::optional<std::uint32_t> vlq() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            auto b = byte();
            if (!b) return std::nullopt;
            value = (value << 7) | (*b & 0x7F);
            if (!(*b & 0x80)) return value;
        }
        return std::nullopt;
    }
    const std::uint8_t* take(std::size_t count) {
        if (count > left()) return nullptr;
        const std::uint8_t* at = p_ + pos_;
        pos_ += count;
        return at;
    }

private:
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t pos_ = 0;
};

struct Parsed {
    std::uint64_t tick;
    std::uint8_t route; // a channel, OTHER_ROUTE or TEMPO_ROUTE
    StoredEvent event;
};

struct Chunk {
    std::vector<Parsed> events;
    std::uint64_t endTick = 0;
    std::optional<std::uint64_t> endOfTrack;
};

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

class ChunkParser {
public:
    explicit ChunkParser(double ticksPerBeat) : ticksPerBeat_(ticksPerBeat) {}

    bool parse(Cursor in, Chunk& chunk) {
        chunk.events.clear();
        chunk.endOfTrack.reset();
        head_.fill(NONE);
        tail_.fill(NONE);
        next_.clear();
        std::uint64_t tick = 0;
        std::uint8_t running = 0;
        while (!in.atEnd()) {
            auto delta = in.vlq();
            auto first = in.byte();
            if (!delta || !first) return false;
            tick += *delta;
            std::uint8_t status = *first;
            std::optional<std::uint8_t> data1;
            if (status < 0x80) {
                if (!running) return false; // data without a status to run on
                data1 = status;
                status = running;
            }
            if (status < 0xF0) {
                running = status;
                if (!channelMessage(in, chunk, tick, status, data1)) return false;
            } else if (status == 0xFF) {
                auto type = in.byte();
                auto length = in.vlq();
                if (!type || !length) return false;
                const std::uint8_t* payload = in.take(*length);
                if (!payload) return false;
                if (*type == 0x2F) {
                    chunk.endOfTrack = tick;
                    break; // nothing after the end of the track belongs to it
                }
                meta(chunk, tick, *type, payload, *length);
            } else if (status == 0xF0 || status == 0xF7) {
                auto length = in.vlq();
                if (!length) return false;
                const std::uint8_t* payload = in.take(*length);
                if (!payload) return false;
                rawData(chunk, tick, status == 0xF0, payload, *length);
            } else {
                return false; // a real-time or common status cannot stand in a file
            }
        }
        chunk.endTick = tick;
        // Notes still sounding at the end of the chunk last until there.
        for (std::size_t i = 0; i < next_.size(); ++i) {
            if (next_[i] == OPEN) setDuration(chunk.events[i], tick, 0);
        }
        return true;
    }

private:
    static constexpr std::int32_t OPEN = -2; // a note-on still waiting for its note-off

    bool channelMessage(Cursor& in, Chunk& chunk, std::uint64_t tick, std::uint8_t status,
                        std::optional<std::uint8_t> data1) {
        const std::uint8_t kind = status & 0xF0;
        const std::uint8_t channel = status & 0x0F;
        if (!data1) data1 = in.byte();
        if (!data1 || *data1 >= 0x80) return false;
        std::uint8_t data2 = 0;
        if (midiMessageLength(status) == 3) {
            auto b = in.byte();
            if (!b || *b >= 0x80) return false;
            data2 = *b;
        }
        const std::size_t key = channel * 128u + *data1;
        if (kind == 0x90 && data2 > 0) {
            const MIDINoteMessage note{channel, *data1, data2, 0, 0.0f};
            push(chunk, tick, channel, kMusicEventType_MIDINoteMessage, &note, sizeof note);
            const auto index = static_cast<std::int32_t>(chunk.events.size() - 1);
            next_.resize(chunk.events.size(), NONE);
            next_[index] = OPEN;
            if (tail_[key] == NONE) {
                head_[key] = index;
            } else {
                link_[tail_[key]] = index;
            }
            tail_[key] = index;
            if (link_.size() < next_.size()) link_.resize(next_.size(), NONE);
            link_[index] = NONE;
            return true;
        }
        if (kind == 0x80 || kind == 0x90) {
            // The oldest sounding note of this key ends here; a note-off without one is dropped.
            const std::int32_t on = head_[key];
            if (on == NONE) return true;
            head_[key] = link_[on];
            if (head_[key] == NONE) tail_[key] = NONE;
            next_[on] = NONE;
            setDuration(chunk.events[on], tick, kind == 0x80 ? data2 : 0);
            return true;
        }
        const MIDIChannelMessage message{status, *data1, data2, 0};
        push(chunk, tick, channel, kMusicEventType_MIDIChannelMessage, &message, sizeof message);
        return true;
    }

    void meta(Chunk& chunk, std::uint64_t tick, std::uint8_t type, const std::uint8_t* payload,
              std::uint32_t length) {
        if (type == 0x51 && length == 3) {
            const std::uint32_t microseconds = (payload[0] << 16) | (payload[1] << 8) | payload[2];
            if (microseconds > 0) {
                const ExtendedTempoEvent tempo{60000000.0 / microseconds};
                push(chunk, tick, TEMPO_ROUTE, kMusicEventType_ExtendedTempo, &tempo, sizeof tempo);
                return;
            }
        }
        scratch_.assign(offsetof(MIDIMetaEvent, data) + length, 0);
        MIDIMetaEvent header{};
        header.metaEventType = type;
        header.dataLength = length;
        std::memcpy(scratch_.data(), &header, offsetof(MIDIMetaEvent, data));
        if (length) std::memcpy(scratch_.data() + offsetof(MIDIMetaEvent, data), payload, length);
        push(chunk, tick, OTHER_ROUTE, kMusicEventType_Meta, scratch_.data(),
             static_cast<std::uint32_t>(scratch_.size()));
    }

    void rawData(Chunk& chunk, std::uint64_t tick, bool startsSysEx, const std::uint8_t* payload,
                 std::uint32_t length) {
        // A system-exclusive message keeps its F0; an escaped packet (F7) is its bytes alone.
        const std::uint32_t total = length + (startsSysEx ? 1u : 0u);
        scratch_.assign(offsetof(MIDIRawData, data) + total, 0);
        std::memcpy(scratch_.data(), &total, sizeof total);
        std::uint8_t* out = scratch_.data() + offsetof(MIDIRawData, data);
        if (startsSysEx) *out++ = 0xF0;
        if (length) std::memcpy(out, payload, length);
        push(chunk, tick, OTHER_ROUTE, kMusicEventType_MIDIRawData, scratch_.data(),
             static_cast<std::uint32_t>(scratch_.size()));
    }

    void push(Chunk& chunk, std::uint64_t tick, std::uint8_t route, MusicEventType type, const void* record,
              std::uint32_t size) {
        chunk.events.push_back(Parsed{tick, route, StoredEvent(static_cast<double>(tick) / ticksPerBeat_, type,
                                                               record, size)});
    }

    void setDuration(Parsed& note, std::uint64_t offTick, std::uint8_t releaseVelocity) {
        auto* message = note.event.bytes();
        const float duration = static_cast<float>(static_cast<double>(offTick - note.tick) / ticksPerBeat_);
        std::memcpy(message + offsetof(MIDINoteMessage, duration), &duration, sizeof duration);
        message[offsetof(MIDINoteMessage, releaseVelocity)] = releaseVelocity;
    }

    double ticksPerBeat_;
    std::array<std::int32_t, 16 * 128> head_{};
    std::array<std::int32_t, 16 * 128> tail_{};
    std::vector<std::int32_t> next_; // OPEN for a note-on without its note-off yet
    std::vector<std::int32_t> link_; // the next note-on queued on the same key
    std::vector<std::uint8_t> scratch_;
};

// Gathers the chunks' events track by track. Each chunk's events arrive in time
// order; a track that several chunks fill is sorted once at the end (stably:
// events of equal time keep file order, earlier chunks first), so loading stays
// n log n however many chunks a file has.
class TrackFolder {
public:
    void append(std::vector<Parsed>& events, const std::array<TrackData*, 18>& slots) {
        std::array<bool, 18> seen{};
        for (auto& p : events) {
            TrackData* track = slots[p.route];
            if (!seen[p.route]) {
                seen[p.route] = true;
                // Only a chunk that starts before what the track already ends with needs the sort.
                if (!track->events.empty() && p.event.time < track->events.back().time) unsorted_[p.route] = true;
            }
            track->events.push_back(std::move(p.event));
        }
    }

    void finish(const std::array<TrackData*, 18>& slots) {
        for (std::size_t k = 0; k < slots.size(); ++k)
            if (unsorted_[k] && slots[k]) slots[k]->sortStable();
    }

private:
    std::array<bool, 18> unsorted_{};
};

struct Division {
    double ticksPerBeat = 0.0;
    std::int16_t resolution = 0;
};

// Ticks per quarter note, or SMPTE frames × ticks per frame at two beats per second.
std::optional<Division> readDivision(std::uint16_t division) {
    if (!(division & 0x8000)) {
        if (division == 0) return std::nullopt;
        return Division{static_cast<double>(division), static_cast<std::int16_t>(division)};
    }
    const int frames = -static_cast<std::int8_t>(division >> 8);
    const int ticksPerFrame = division & 0xFF;
    double framesPerSecond = 0.0;
    switch (frames) {
    case 24: framesPerSecond = 24.0; break;
    case 25: framesPerSecond = 25.0; break;
    case 29: framesPerSecond = 29.97; break;
    case 30: framesPerSecond = 30.0; break;
    default: return std::nullopt;
    }
    if (ticksPerFrame == 0) return std::nullopt;
    const double perBeat = framesPerSecond * ticksPerFrame / 2.0;
    return Division{perBeat, static_cast<std::int16_t>(std::clamp(std::llround(perBeat), 1LL, 32767LL))};
}

} // namespace

OSStatus SMFReader::read(const std::uint8_t* bytes, std::size_t size, MusicSequenceLoadFlags flags,
                         SequenceData& into) {
    constexpr OSStatus malformed = kAudioFileInvalidFileError;
    if (size < 14 || std::memcmp(bytes, "MThd", 4) != 0) return malformed;
    const std::uint32_t headerLength = be32(bytes + 4);
    if (headerLength < 6 || headerLength > size - 8) return malformed;
    const std::uint16_t format = be16(bytes + 8);
    const std::uint16_t chunkCount = be16(bytes + 10);
    const auto division = readDivision(be16(bytes + 12));
    if (format > 2 || !division) return malformed;

    const bool byChannel = flags & kMusicSequenceLoadSMF_ChannelsToTracks;
    TrackData tempo;
    std::vector<TrackData> chunkTracks;    // one per chunk, loading chunk by chunk
    std::array<TrackData, 17> routeTracks; // one per channel and one for the rest, loading by channel
    std::array<bool, 17> routeUsed{};
    std::optional<std::uint64_t> lastEnd;
    auto beats = [&](std::uint64_t tick) { return static_cast<double>(tick) / division->ticksPerBeat; };

    Chunk chunk; // reused: its buffers keep their capacity from chunk to chunk
    ChunkParser parser(division->ticksPerBeat);
    TrackFolder folder;
    std::array<TrackData*, 18> routeSlots{}; // loading by channel: every slot's track for the whole file
    routeSlots[17] = &tempo;
    if (byChannel)
        for (std::size_t r = 0; r < routeTracks.size(); ++r) routeSlots[r] = &routeTracks[r];
    std::size_t pos = 8 + std::size_t(headerLength);
    std::size_t chunkIndex = 0;
    while (chunkIndex < chunkCount) {
        if (size - pos < 8) return malformed; // fewer track chunks than the header announces
        const std::uint32_t length = be32(bytes + pos + 4);
        if (length > size - pos - 8) return malformed;
        const bool isTrack = std::memcmp(bytes + pos, "MTrk", 4) == 0;
        const std::uint8_t* body = bytes + pos + 8;
        pos += 8 + std::size_t(length);
        if (!isTrack) continue; // other chunks are skipped
        if (!parser.parse(Cursor(body, length), chunk)) return malformed;

        TrackData* own = &tempo;
        if (!byChannel && !(format == 1 && chunkIndex == 0)) own = &chunkTracks.emplace_back();
        if (chunk.endOfTrack) {
            lastEnd = std::max(lastEnd.value_or(0), *chunk.endOfTrack);
            if (!byChannel) own->explicitLength = beats(*chunk.endOfTrack);
        }
        // Where each event goes: slot 17 the tempo track, else its channel's track
        // or, chunk by chunk, slot 0 for the chunk's own track.
        std::array<TrackData*, 18> slots = routeSlots;
        if (!byChannel) slots[0] = own;
        for (auto& p : chunk.events) {
            p.route = p.route == TEMPO_ROUTE ? 17 : byChannel ? p.route : 0;
            if (p.route < routeUsed.size()) routeUsed[p.route] = true;
        }
        folder.append(chunk.events, slots);
        ++chunkIndex;
    }
    // A chunk's own track is only ever filled by that chunk: the tempo track and the
    // channels' tracks are the ones chunks share.
    folder.finish(routeSlots);

    std::vector<TrackData> tracks;
    if (byChannel) {
        for (std::size_t r = 0; r < routeTracks.size(); ++r) {
            if (!routeUsed[r]) continue;
            tracks.push_back(std::move(routeTracks[r]));
            if (lastEnd) tracks.back().explicitLength = beats(*lastEnd);
        }
    } else {
        tracks = std::move(chunkTracks);
    }

    // The file is read whole: only now does the sequence change.
    for (auto& old : into.tracks) old->owner = nullptr;
    into.tracks.clear();
    into.tempoTrack->events = std::move(tempo.events);
    into.tempoTrack->explicitLength = tempo.explicitLength;
    for (auto& track : tracks) {
        auto added = into.newTrack();
        added->events = std::move(track.events);
        added->explicitLength = track.explicitLength;
    }
    into.resolution = division->resolution;
    into.ticksPerBeat = division->ticksPerBeat;
    return noErr;
}

} // namespace musicsequence
