// The text dump of a sequence: every track with its properties and events,
// written at once on standard output (numbers in the C locale).

#include "platform/sequence/MusicSequence.h"

#include "platform/foundation/CLocale.h"
#include "platform/dispatch/PrintLine.h"
#include "platform/sequence/SequenceCalls.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// %.10g prints up to ten significant digits and drops trailing zeros, so 480.5 stays 480.5 and
// 480.0 becomes 480.
std::string num(double value) { return foundation::formatC("%.10g", value); }

std::string hexBytes(const std::uint8_t* data, std::uint32_t count) {
    std::string text;
    // Four bytes hold " XX" plus the terminator. Only the first byte is printed without a leading
    // space.
    char buffer[4];
    for (std::uint32_t i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, i ? " %02X" : "%02X", data[i]);
        text += buffer;
    }
    return text;
}

// Each case reads the payload only when it is at least as large as the struct it is read as.
// Shorter or unknown events reach the generic line at the end.
std::string describe(const musicsequence::StoredEvent& e) {
    const std::uint8_t* r = e.bytes();
    const std::uint32_t size = e.size();
    char line[160];
    switch (e.type) {
    case kMusicEventType_MIDINoteMessage:
        if (size >= sizeof(MIDINoteMessage)) {
            MIDINoteMessage n;
            // Copying into a local reads the fields without relying on the alignment of the byte
            // buffer.
            std::memcpy(&n, r, sizeof n);
            std::snprintf(line, sizeof line, "note ch %u key %u vel %u rel %u dur %s", n.channel, n.note,
                          n.velocity, n.releaseVelocity, num(n.duration).c_str());
            return line;
        }
        break;
    case kMusicEventType_MIDIChannelMessage:
        if (size >= sizeof(MIDIChannelMessage)) {
            std::snprintf(line, sizeof line, "channel message %02X %02X %02X", r[0], r[1], r[2]);
            return line;
        }
        break;
    case kMusicEventType_ExtendedTempo:
        if (size >= sizeof(ExtendedTempoEvent)) {
            ExtendedTempoEvent t;
            std::memcpy(&t, r, sizeof t);
            return "tempo " + num(t.bpm) + " bpm";
        }
        break;
    case kMusicEventType_Meta:
        if (size >= offsetof(MIDIMetaEvent, data)) {
            // The first payload byte is printed as the meta type, and the bytes from the data
            // field onward follow as hex.
            std::snprintf(line, sizeof line, "meta type %02X: ", r[0]);
            return line + hexBytes(r + offsetof(MIDIMetaEvent, data), size - offsetof(MIDIMetaEvent, data));
        }
        break;
    case kMusicEventType_MIDIRawData:
    case kMusicEventType_User:
        // The first four bytes are skipped, and the rest are printed as hex.
        if (size >= 4) {
            return std::string(e.type == kMusicEventType_User ? "user data: " : "raw data: ") +
                   hexBytes(r + 4, size - 4);
        }
        break;
    }
    // snprintf truncates to the 160-byte buffer, so the line always ends within it.
    std::snprintf(line, sizeof line, "event type %u, %u bytes", e.type, size);
    return line;
}

void showTrack(std::string& out, const char* name, const musicsequence::TrackData& t) {
    out += name;
    // The flag fields are printed as their low bit only, 0 or 1.
    out += ": length " + num(t.length()) + ", offset " +
           num(t.offsetTime) + ", loop " + num(t.loopInfo.loopDuration) +
           " x " + std::to_string(t.loopInfo.numberOfLoops) + ", mute " + std::to_string(t.muted & 1) +
           ", solo " + std::to_string(t.soloed & 1) + ", automated " + std::to_string(t.automatedParameters & 1) +
           ", " + std::to_string(t.events.size()) + " events\n";
    for (const auto& e : t.events) out += "  " + num(e.time) + ": " + describe(e) + "\n";
}

} // namespace

void CAShow(MusicSequence sequence) {
    musicsequence::SequenceData* data = nullptr;
    std::string out;
    // An unknown sequence handle prints a single line and no tracks.
    if (musicsequence::liveSequence(sequence, data) != noErr) {
        out = "MusicSequence: none\n";
    } else {
        out = "MusicSequence: " + std::to_string(data->tracks.size()) + " tracks, resolution " +
              std::to_string(data->resolution) + "\n";
        // The tempo track comes first and is not counted in the track total or numbered.
        showTrack(out, "tempo track", *data->tempoTrack);
        for (std::size_t i = 0; i < data->tracks.size(); ++i)
            showTrack(out, ("track " + std::to_string(i)).c_str(), *data->tracks[i]);
    }
    dispatch::writeWhole(stdout, out);
}
