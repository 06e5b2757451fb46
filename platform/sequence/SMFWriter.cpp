#include "platform/sequence/SMFWriter.h"

#include "platform/audio/MIDIMessageLength.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace musicsequence {

namespace {

constexpr std::uint64_t MAX_DELTA = 0x0FFFFFFF; // four bytes of variable-length quantity
// The furthest tick a track may name. Far beyond any file (a gap can never exceed
// MAX_DELTA), yet small enough that differences of ticks cannot overflow.
constexpr double MAX_TICK = 4.0e18;

// Within one tick: metas, tempos and system exclusive first, then note-offs, then
// everything else; among equals the order the track holds them in.
enum Rank : std::uint8_t { META_RANK = 0, NOTE_OFF_RANK = 1, OTHER_RANK = 2 };

struct Item {
    std::int64_t tick;
    Rank rank;
    std::uint32_t order;
    std::uint8_t sub; // a zero-length note's note-off right after its note-on
    std::uint32_t offset; // into the track's message bytes
    std::uint32_t length;
};

void putVLQ(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t buffer[5];
    int n = 0;
    buffer[n++] = value & 0x7F;
    while (value >>= 7) buffer[n++] = static_cast<std::uint8_t>((value & 0x7F) | 0x80);
    while (n > 0) out.push_back(buffer[--n]);
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Tempo in microseconds per beat, rounded and kept inside the three bytes a file holds.
std::uint32_t tempoMicroseconds(double bpm) {
    if (!(bpm > 0.0)) return 500000;
    const double us = std::clamp(60000000.0 / bpm, 1.0, double(0xFFFFFF));
    return static_cast<std::uint32_t>(std::llround(us));
}

class TrackWriter {
public:
    explicit TrackWriter(double division) : division_(division) {}

    bool write(const TrackData& track, std::vector<std::uint8_t>& out) {
        items_.clear();
        bytes_.clear();
        beyond_ = false;
        std::uint32_t order = 0;
        for (const auto& event : track.events) {
            add(event, order++);
        }
        const std::int64_t trackEnd = tick(track.length());
        if (beyond_) return false; // a position no tick count can hold
        std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
            if (a.tick != b.tick) return a.tick < b.tick;
            if (a.rank != b.rank) return a.rank < b.rank;
            if (a.order != b.order) return a.order < b.order;
            return a.sub < b.sub;
        });
        out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
        const std::size_t start = out.size();
        std::int64_t last = 0;
        for (const auto& item : items_) {
            if (item.tick - last > static_cast<std::int64_t>(MAX_DELTA)) return false;
            putVLQ(out, static_cast<std::uint32_t>(item.tick - last));
            last = item.tick;
            out.insert(out.end(), bytes_.begin() + item.offset, bytes_.begin() + item.offset + item.length);
        }
        const std::int64_t end = std::max(last, trackEnd);
        if (end - last > static_cast<std::int64_t>(MAX_DELTA)) return false;
        putVLQ(out, static_cast<std::uint32_t>(end - last));
        out.insert(out.end(), {0xFF, 0x2F, 0x00});
        const std::size_t length = out.size() - start;
        if (length > 0xFFFFFFFFu) return false;
        for (int i = 0; i < 4; ++i) out[start - 4 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
        return true;
    }

private:
    // Beats to ticks; a position beyond MAX_TICK marks the track as not writable
    // (the conversion itself would be undefined) and counts as tick 0.
    std::int64_t tick(double beats) {
        const double ticks = std::round(beats * division_);
        if (!(ticks >= 0.0 && ticks <= MAX_TICK)) {
            beyond_ = true;
            return 0;
        }
        return static_cast<std::int64_t>(ticks);
    }

    void begin(std::int64_t at, Rank rank, std::uint32_t order, std::uint8_t sub = 0) {
        items_.push_back(Item{at, rank, order, sub, static_cast<std::uint32_t>(bytes_.size()), 0});
    }
    void finish() { items_.back().length = static_cast<std::uint32_t>(bytes_.size()) - items_.back().offset; }

    void add(const StoredEvent& event, std::uint32_t order) {
        const std::uint8_t* record = event.bytes();
        const std::uint32_t size = event.size();
        const std::int64_t at = tick(event.time);
        switch (event.type) {
        case kMusicEventType_ExtendedTempo: {
            if (size < sizeof(ExtendedTempoEvent)) return;
            ExtendedTempoEvent tempo;
            std::memcpy(&tempo, record, sizeof tempo);
            const std::uint32_t us = tempoMicroseconds(tempo.bpm);
            begin(at, META_RANK, order);
            bytes_.insert(bytes_.end(), {0xFF, 0x51, 0x03, std::uint8_t(us >> 16), std::uint8_t(us >> 8),
                                         std::uint8_t(us)});
            finish();
            return;
        }
        case kMusicEventType_Meta: {
            if (size < offsetof(MIDIMetaEvent, data)) return;
            MIDIMetaEvent header;
            std::memcpy(&header, record, offsetof(MIDIMetaEvent, data));
            if (header.metaEventType == 0x2F) return; // the track's own end is written once, last
            const std::uint32_t length =
                std::min<std::uint32_t>(header.dataLength, size - offsetof(MIDIMetaEvent, data));
            begin(at, META_RANK, order);
            bytes_.insert(bytes_.end(), {0xFF, header.metaEventType});
            putVLQ(bytes_, length);
            const std::uint8_t* data = record + offsetof(MIDIMetaEvent, data);
            bytes_.insert(bytes_.end(), data, data + length);
            finish();
            return;
        }
        case kMusicEventType_MIDIRawData: {
            if (size < offsetof(MIDIRawData, data)) return;
            std::uint32_t length;
            std::memcpy(&length, record, sizeof length);
            length = std::min<std::uint32_t>(length, size - offsetof(MIDIRawData, data));
            const std::uint8_t* data = record + offsetof(MIDIRawData, data);
            begin(at, META_RANK, order);
            if (length > 0 && data[0] == 0xF0) {
                bytes_.push_back(0xF0);
                putVLQ(bytes_, length - 1);
                bytes_.insert(bytes_.end(), data + 1, data + length);
            } else {
                bytes_.push_back(0xF7);
                putVLQ(bytes_, length);
                bytes_.insert(bytes_.end(), data, data + length);
            }
            finish();
            return;
        }
        case kMusicEventType_MIDINoteMessage: {
            if (size < sizeof(MIDINoteMessage)) return;
            MIDINoteMessage note;
            std::memcpy(&note, record, sizeof note);
            const std::uint8_t channel = note.channel & 0x0F;
            // A note-on of velocity 0 is a note-off to every reader: the note is
            // written with the softest velocity that still sounds, 1.
            const auto velocity = static_cast<std::uint8_t>(std::max(note.velocity & 0x7F, 1));
            begin(at, OTHER_RANK, order);
            bytes_.insert(bytes_.end(), {std::uint8_t(0x90 | channel), std::uint8_t(note.note & 0x7F), velocity});
            finish();
            // Note-offs go before other messages of their tick, but a note never
            // ends before it starts: a zero-length note's off follows its own on.
            const std::int64_t off = tick(event.time + note.duration);
            if (off == at) {
                begin(off, OTHER_RANK, order, 1);
            } else {
                begin(off, NOTE_OFF_RANK, order);
            }
            bytes_.insert(bytes_.end(), {std::uint8_t(0x80 | channel), std::uint8_t(note.note & 0x7F),
                                         std::uint8_t(note.releaseVelocity & 0x7F)});
            finish();
            return;
        }
        case kMusicEventType_MIDIChannelMessage: {
            if (size < sizeof(MIDIChannelMessage)) return;
            MIDIChannelMessage message;
            std::memcpy(&message, record, sizeof message);
            channelMessage(message, at, order);
            return;
        }
        default: return; // user, extended-note, parameter and preset events have no place in a file
        }
    }

    void channelMessage(const MIDIChannelMessage& m, std::int64_t at, std::uint32_t order) {
        const std::uint8_t status = m.status;
        if (status < 0x80) return;
        const std::uint8_t d1 = m.data1 & 0x7F;
        const std::uint8_t d2 = m.data2 & 0x7F;
        begin(at, OTHER_RANK, order);
        const std::uint8_t length = midiRecordLength(status, m.data1);
        if (status < 0xF0) {
            bytes_.insert(bytes_.end(), {status, d1});
            if (length == 3) bytes_.push_back(d2);
        } else {
            // System messages travel as escaped packets: a bare FF would open a meta event.
            // The F7 that closes an exclusive message is its own; other data bytes stay below 80.
            bytes_.push_back(0xF7);
            putVLQ(bytes_, length);
            bytes_.push_back(status);
            const std::uint8_t data[2] = {d1, d2};
            for (std::uint8_t i = 1; i < length; ++i) {
                const bool closes = status == 0xF0 && i + 1 == length && (i == 1 ? m.data1 : m.data2) == 0xF7;
                bytes_.push_back(closes ? std::uint8_t(0xF7) : data[i - 1]);
            }
        }
        finish();
    }

    double division_;
    bool beyond_ = false;
    std::vector<Item> items_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace

OSStatus SMFWriter::write(const SequenceData& sequence, std::int16_t division, std::vector<std::uint8_t>& out) {
    if (division < 0) return paramErr;
    if (division == 0) division = 480;
    if (sequence.tracks.size() + 1 > 0xFFFF) return paramErr;
    const auto chunkCount = static_cast<std::uint16_t>(sequence.tracks.size() + 1);
    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd'};
    put32(file, 6);
    file.insert(file.end(), {0, 1, std::uint8_t(chunkCount >> 8), std::uint8_t(chunkCount),
                             std::uint8_t(division >> 8), std::uint8_t(division)});
    TrackWriter writer(division);
    if (!writer.write(*sequence.tempoTrack, file)) return paramErr;
    for (const auto& track : sequence.tracks)
        if (!writer.write(*track, file)) return paramErr;
    out = std::move(file);
    return noErr;
}

} // namespace musicsequence
