// Feeds arbitrary bytes to the Standard MIDI File reader with both load flags;
// whatever loads is written out again and must load again.

#include "platform/sequence/MusicSequence.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    // Each input is tried as written and with channels split into tracks.
    for (MusicSequenceLoadFlags flags : {0u, kMusicSequenceLoadSMF_ChannelsToTracks}) {
        MusicSequence sequence;
        if (NewMusicSequence(&sequence) != noErr) std::abort();
        const OSStatus status = MusicSequenceFileLoadData(sequence, bytes, kMusicSequenceFile_MIDIType, flags);
        // A load may only succeed or report an invalid file; any other status aborts.
        if (status != noErr && status != kAudioFileInvalidFileError) std::abort();
        if (status == noErr) {
            std::vector<std::uint8_t> written;
            // A failed write is tolerated, but data that was written must load again with the same
            // flags.
            if (MusicSequenceFileCreateData(sequence, kMusicSequenceFile_MIDIType, 0, 0, &written) == noErr) {
                MusicSequence again;
                NewMusicSequence(&again);
                if (MusicSequenceFileLoadData(again, written, kMusicSequenceFile_MIDIType, flags) != noErr)
                    std::abort();
                DisposeMusicSequence(again);
            }
        }
        DisposeMusicSequence(sequence);
    }
    return 0;
}
