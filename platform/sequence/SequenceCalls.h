#pragma once
// Handle checks shared by the layer's calls: a live sequence, a live track.

#include "platform/sequence/SequenceStore.h"

#include <memory>

namespace musicsequence {

// paramErr for a null or disposed sequence.
OSStatus liveSequence(const MusicSequence& handle, SequenceData*& out);
// paramErr for a null handle, kAudioToolboxErr_TrackNotFound for a track that is gone.
OSStatus liveTrack(const MusicTrack& handle, std::shared_ptr<TrackData>& out);

} // namespace musicsequence
