// The pattern track editor: its one track, writing nodes into it, range checks
// and the edit operations.

#include "midi/sequence/MIDIPattern.h"
#include "platform/dispatch/PrintLine.h"

#include "support/DoubleText.h"

#include <cstdio>
#include <string>

namespace {

// Each of these texts is printed as one line to standard output when a node-writing or edit method
// finds its precondition missing, and the method then returns without changing anything.
const char* const PATTERN_NO_TARGET_SEQUENCE = "Fehler: Die Ziel Sequenz ist undefiniert.";
const char* const PATTERN_NO_TARGET_TRACK = "Fehler: Die Ziel Spur ist undefiniert.";
const char* const PATTERN_NO_SOURCE_TRACK = "Fehler: Die Quell Spur ist undefiniert.";
const char* const MERGE_FAILED = "Fehler: Die Spuren konnten nicht zusammengeführt werden.";

} // namespace

MIDIPattern::MIDIPattern() {
    // maxTracks takes trackCount, which the header fixes at 1.
    maxTracks = trackCount;
    // Files are read as they are, without spreading channels over tracks.
    loadFlag = 0;
}

// The requested track count is ignored: exactly one sequence and one track are made.
void MIDIPattern::create(std::uint16_t) {
    // Whatever fails below leaves the pattern without a track, never with a stale one.
    musicTrack = MusicTrack();
    // The new handle goes into a local first, so musicSequence is only ever assigned a handle that
    // was made, or reset to empty on failure.
    MusicSequence sequence;
    OSStatus status = NewMusicSequence(&sequence);
    if (status != noErr) {
        musicSequence = MusicSequence();
        dispatch::writeLine(stdout, "51 Fehler: " + std::to_string(status) + ". \nEs konnte keine Sequenz erzeugt werden.");
        return;
    }
    musicSequence = sequence;
    // If only this step fails, musicSequence stays set while musicTrack is empty, so hasTrack() is
    // false and every edit returns early.
    status = MusicSequenceNewTrack(musicSequence, &musicTrack);
    if (status != noErr) {
        musicTrack = MusicTrack();
        dispatch::writeLine(stdout, "Fehler: Die interne Spur konnte nicht erzeugt werden. : " + std::to_string(status));
    }
}

// The index is ignored, so getTrack(0) and getTrack(5) return the same handle.
MusicTrack MIDIPattern::getTrack(std::int64_t) { return musicTrack; }

double MIDIPattern::getLength() {
    MusicTimeStamp length = 0.0;
    // size goes in as the byte size of the buffer and may be rewritten by the call.
    std::uint32_t size = sizeof length;
    const OSStatus status = MusicTrackGetProperty(musicTrack, kSequenceTrackProperty_TrackLength, &length, &size);
    // A length of 0.0 on failure makes check() clamp every bound to 0, so each range becomes empty
    // and is rejected: from 1.0 and to 3.0 both become 0.0.
    if (status != noErr) {
        dispatch::writeLine(stdout, "83 Fehler: " + std::to_string(status) + ". \nDie Länge der Spur konnte nicht ermittelt werden.");
        return 0.0;
    }
    return length;
}

bool MIDIPattern::hasTrack() {
    if (musicTrack) return true;
    dispatch::writeLine(stdout, PATTERN_NO_TARGET_TRACK);
    return false;
}

void MIDIPattern::trackNodeToMusicTrack(const std::shared_ptr<TrackNode>& trackNode, MusicTrack) {
    // The checks run in this order, and the first missing piece is the only one reported; the
    // unnamed MusicTrack argument is not used, since writing always targets musicTrack.
    if (!musicSequence) return dispatch::writeLine(stdout, PATTERN_NO_TARGET_SEQUENCE);
    if (!musicTrack) return dispatch::writeLine(stdout, PATTERN_NO_TARGET_TRACK);
    if (!trackNode) return dispatch::writeLine(stdout, PATTERN_NO_SOURCE_TRACK);
    // Emptying the track first means the node's events replace what was there instead of adding to
    // it.
    clear(musicTrack);
    for (const auto& event : trackNode->eventChildren()) eventsToMusicTrack(event, musicTrack);
    for (const auto& pattern : trackNode->patternChildren()) patternNodeToMusicTrack(pattern, musicTrack);
}

void MIDIPattern::patternNodeToMusicTrack(const std::shared_ptr<PatternNode>& patternNode, MusicTrack) {
    if (!musicSequence) return dispatch::writeLine(stdout, PATTERN_NO_TARGET_SEQUENCE);
    if (!musicTrack) return dispatch::writeLine(stdout, PATTERN_NO_TARGET_TRACK);
    if (!patternNode) return dispatch::writeLine(stdout, "Fehler: Das Quell Pattern ist undefiniert.");
    clear(musicTrack);
    for (const auto& event : patternNode->eventChildren()) eventsToMusicTrack(event, musicTrack);
    // The loop and track length are in beats: 4 beats × 2 bars gives 8.0, and the loop set below
    // runs over 9.0.
    const double length = double(patternNode->beats) * double(patternNode->bars);
    setTrackLength(musicTrack, length);
    // One beat longer than the track, looping without end (0 loops).
    if (patternNode->loop) setLoopInfo(musicTrack, 0.0, length + 1.0, 0);
    // Only flags that are set lead to a call; a false flag or a negative offset leaves that track
    // setting untouched, while an offset of exactly 0.0 is still written.
    if (patternNode->mute) setMuteStatus(musicTrack, true);
    if (patternNode->solo) setSoloStatus(musicTrack, true);
    if (patternNode->offset >= 0.0) setOfssetTime(musicTrack, patternNode->offset);
}

void MIDIPattern::sequenceNodeToMusicSequence() {
    // Without a node tree, nothing is cleared and nothing is written.
    if (!sequenceNode) return dispatch::writeLine(stdout, PATTERN_NO_SOURCE_TRACK);
    clear();
    // Only track node 0 of the tree is written, because the pattern holds one track.
    trackNodeToMusicTrack(sequenceNode->getTrack(0), musicTrack);
}

// No sequence-node check here; the node itself is checked inside trackNodeToMusicTrack.
void MIDIPattern::trackNodeToMusicSequence(const std::shared_ptr<TrackNode>& trackNode) {
    trackNodeToMusicTrack(trackNode, musicTrack);
}

void MIDIPattern::patternNodeToMusicSequence(const std::shared_ptr<PatternNode>& patternNode) {
    clear();
    // getTrack(0) returns musicTrack, so the pattern node goes into the pattern's single track.
    patternNodeToMusicTrack(patternNode, getTrack(0));
}

void MIDIPattern::saveToFile(const foundation::URL& url) {
    // The tree check comes first so that, without a tree, nothing is written to the file.
    if (!sequenceNode) return dispatch::writeLine(stdout, PATTERN_NO_SOURCE_TRACK);
    sequenceNodeToMusicSequence();
    MIDISequence::saveToFile(url);
}

void MIDIPattern::loadFromFile(const foundation::URL& url) {
    // The base load replaces musicSequence, so the old musicTrack handle must be replaced by one
    // from the new sequence.
    MIDISequence::loadFromFile(url);
    // The load made a new music sequence: from now on its first track is ours.
    MusicTrack first;
    // Because of the short-circuit, a new track is made only when the file has no track 0; if both
    // calls fail, the pattern is left without a track.
    if (MusicSequenceGetIndTrack(musicSequence, 0, &first) == noErr ||
        MusicSequenceNewTrack(musicSequence, &first) == noErr)
        musicTrack = first;
    else
        musicTrack = MusicTrack();
    // The track is adopted before this check, so a pattern without a node tree still gets the
    // file's events in its track.
    if (!sequenceNode) return dispatch::writeLine(stdout, PATTERN_NO_SOURCE_TRACK);
    musicSequenceToSequenceNode();
}

// Has no effect: the channel is ignored.
void MIDIPattern::setChannel(std::uint8_t) {}

// Steps: clamp from into [0, length], clamp to into [0, length], swap if reversed, then reject an
// empty range. With length 8, from 10 and to 3 become 8 and 3, then 3 to 8, giving true; from -1
// and to -5 both become 0, giving false.
bool MIDIPattern::check(double& from, double& to) {
    const double length = getLength();
    if (from < 0.0) {
        from = 0.0;
        dispatch::writeLine(stdout, "Warnung: Die Anfangsposition ist kleiner als 0.0.");
    } else if (from > length) {
        from = length;
        dispatch::writeLine(stdout, "Warnung: Die Anfangsposition ist größer als die Länge " + doubleText(length) + ".");
    }
    if (to < 0.0) {
        to = 0.0;
        dispatch::writeLine(stdout, "Warnung: Die Endposition ist kleiner als 0.0.");
    } else if (to > length) {
        to = length;
        dispatch::writeLine(stdout, "Warnung: Die Endposition ist größer als die Länge " + doubleText(length) + ".");
    }
    if (to < from) {
        std::swap(from, to);
        dispatch::writeLine(stdout, "Warnung: Die Anfangsposition ist größer als die Endposition.");
    }
    if (from == to) {
        dispatch::writeLine(stdout, "Fehler: Die Anfangsposition ist gleich der Endposition.");
        return false;
    }
    return true;
}

// The target is only clamped into [0, length] and is never rejected.
bool MIDIPattern::check(double& to) {
    const double length = getLength();
    if (to < 0.0) {
        to = 0.0;
        dispatch::writeLine(stdout, "Warnung: Die Zielposition ist 0.0.");
    } else if (to > length) {
        to = length;
        dispatch::writeLine(stdout, "Warnung: Die Zielposition ist kleiner die Länge " + doubleText(length) + ".");
    }
    return true;
}

void MIDIPattern::clearRange(double from, double to) {
    // hasTrack() is tested first so that a missing track gives its one line, instead of a length
    // error followed by clamping warnings.
    if (!hasTrack() || !check(from, to)) return;
    if (MusicTrackClear(musicTrack, from, to) != noErr) dispatch::writeLine(stdout, "Fehler: Die Spur konnte nicht geleert werden.");
}

void MIDIPattern::cut(double from, double to) {
    if (!hasTrack() || !check(from, to)) return;
    if (MusicTrackCut(musicTrack, from, to) != noErr)
        dispatch::writeLine(stdout, "Fehler: Die Events konnten nicht ausgeschnitten werden.");
}

void MIDIPattern::move(double begin, double end, double to) {
    // The range must be non-empty; the target is clamped afterwards, and its return value is
    // ignored.
    if (!hasTrack() || !check(begin, end)) return;
    check(to);
    if (MusicTrackMoveEvents(musicTrack, begin, end, to) != noErr)
        dispatch::writeLine(stdout, "Fehler: Die Events konnten nicht verschoben werden.");
}

void MIDIPattern::betweenPatterns(const std::shared_ptr<MIDIPattern>& other, bool fromOther, double begin,
                                  double end, double to, TrackEdit edit, const char* failure) {
    // The null check comes first; hasTrack() tests only this pattern, so a trackless other pattern
    // shows up through its length of 0.0 or through the edit's status.
    if (!other) return dispatch::writeLine(stdout, PATTERN_NO_SOURCE_TRACK);
    if (!hasTrack()) return;
    // fromOther selects the direction: true reads from other into this, false reads from this into
    // other.
    MIDIPattern& source = fromOther ? *other : *this;
    MIDIPattern& destination = fromOther ? *this : *other;
    // The range is checked on the source, then the target on the destination.
    if (!source.check(begin, end)) return;
    destination.check(to);
    // MusicTrackMerge and MusicTrackCopyInsert share the TrackEdit signature, so the direction,
    // checks and failure line are written once for all the merge and copy forms.
    if (edit(source.getTrack(0), begin, end, destination.getTrack(0), to) != noErr) dispatch::writeLine(stdout, failure);
}

void MIDIPattern::mergeFrom(const std::shared_ptr<MIDIPattern>& other) {
    // The ternary keeps the argument from dereferencing a null other; betweenPatterns then reports
    // the null. The whole length of other is merged at beat 0.0.
    betweenPatterns(other, true, 0.0, other ? other->getLength() : 0.0, 0.0, MusicTrackMerge, MERGE_FAILED);
}

void MIDIPattern::mergeTo(const std::shared_ptr<MIDIPattern>& other) {
    // The end comes from the other pattern's length, checked against this one's.
    betweenPatterns(other, false, 0.0, other ? other->getLength() : 0.0, 0.0, MusicTrackMerge, MERGE_FAILED);
}

void MIDIPattern::mergeFrom(const std::shared_ptr<MIDIPattern>& other, double begin, double end, double to) {
    // begin and end are corrected against other's length, and to against this pattern's length.
    betweenPatterns(other, true, begin, end, to, MusicTrackMerge, MERGE_FAILED);
}

void MIDIPattern::mergeTo(const std::shared_ptr<MIDIPattern>& other, double begin, double end, double to) {
    betweenPatterns(other, false, begin, end, to, MusicTrackMerge, MERGE_FAILED);
}

void MIDIPattern::copyFrom(const std::shared_ptr<MIDIPattern>& other, double begin, double end, double to) {
    // Reads from other and inserts at to in this pattern.
    betweenPatterns(other, true, begin, end, to, MusicTrackCopyInsert,
                    "Fehler: Die Events konnten nicht in diese Spur eingefügt werden.");
}

void MIDIPattern::copyTo(const std::shared_ptr<MIDIPattern>& other, double begin, double end, double to) {
    // Reads from this pattern and inserts at to in other.
    betweenPatterns(other, false, begin, end, to, MusicTrackCopyInsert,
                    "Fehler: Die Events konnten nicht in die andere Spur eingefügt werden.");
}
