// Standard MIDI File load and save on sequences: the file's bytes from and to
// disk; the codec itself is SMFReader and SMFWriter.

#include "platform/sequence/MusicSequence.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BoundedFile.h"
#include "platform/sequence/MusicSequenceTestHooks.h"
#include "platform/sequence/SMFReader.h"
#include "platform/sequence/SMFWriter.h"
#include "platform/sequence/SequenceCalls.h"

#include <cerrno>
#include <filesystem>

using musicsequence::injectedFailure;
using musicsequence::SequenceData;

namespace {

// ENOENT or ENOTDIR covers a missing path, a missing parent directory or a parent that is a file;
// these map to fnfErr, as a missing file does on load, and any other error is ioErr.
OSStatus statusForErrno(int error) { return error == ENOENT || error == ENOTDIR ? fnfErr : ioErr; }

// The whole file, or the status that says why not: a missing file is fnfErr;
// one that is no regular file, too large or unreadable is ioErr.
OSStatus readWholeFile(const std::string& path, std::string& out) {
    switch (foundation::readBoundedFile(path, foundation::readlimit::MIDI_FILE, out)) {
    case foundation::FileReadStatus::ok: return noErr;
    case foundation::FileReadStatus::missing: return fnfErr;
    default: return ioErr;
    }
}

OSStatus loadBytes(const MusicSequence& sequence, const std::vector<std::uint8_t>& bytes,
                   MusicSequenceFileTypeID type, MusicSequenceLoadFlags flags) {
    SequenceData* data = nullptr;
    if (OSStatus s = musicsequence::liveSequence(sequence, data)) return s;
    // The sequence is checked before the type, so a disposed sequence reports paramErr even when
    // the type is also wrong.
    if (type != kMusicSequenceFile_MIDIType) return kAudioToolboxErr_InvalidSequenceType;
    // Parsing writes straight into the sequence's data; per the interface contract, a failed read
    // leaves the sequence as it was.
    return musicsequence::SMFReader::read(bytes.data(), bytes.size(), flags, *data);
}

} // namespace

OSStatus MusicSequenceFileLoad(MusicSequence sequence, const foundation::URL& url, MusicSequenceFileTypeID type,
                               MusicSequenceLoadFlags flags) {
    if (OSStatus s = injectedFailure("MusicSequenceFileLoad")) return s;
    SequenceData* data = nullptr;
    if (OSStatus s = musicsequence::liveSequence(sequence, data)) return s;
    // The sequence and the type are checked before reading, so a refused call never touches the
    // disk.
    if (type != kMusicSequenceFile_MIDIType) return kAudioToolboxErr_InvalidSequenceType;
    std::string bytes;
    if (OSStatus s = readWholeFile(url.path(), bytes)) return s;
    // The file's bytes are read as unsigned bytes and go to the same reader that
    // MusicSequenceFileLoadData uses.
    return musicsequence::SMFReader::read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), flags,
                                          *data);
}

OSStatus MusicSequenceFileLoadData(MusicSequence sequence, const std::vector<std::uint8_t>& data,
                                   MusicSequenceFileTypeID type, MusicSequenceLoadFlags flags) {
    if (OSStatus s = injectedFailure("MusicSequenceFileLoadData")) return s;
    // loadBytes makes its own sequence and type checks after the hook.
    return loadBytes(sequence, data, type, flags);
}

// The file flags are accepted and ignored, and the encoded bytes go into outData.
OSStatus MusicSequenceFileCreateData(MusicSequence sequence, MusicSequenceFileTypeID type,
                                     MusicSequenceFileFlags, std::int16_t resolution,
                                     std::vector<std::uint8_t>* outData) {
    if (OSStatus s = injectedFailure("MusicSequenceFileCreateData")) return s;
    SequenceData* data = nullptr;
    if (OSStatus s = musicsequence::liveSequence(sequence, data)) return s;
    if (!outData) return paramErr;
    if (type != kMusicSequenceFile_MIDIType) return kAudioToolboxErr_InvalidSequenceType;
    return musicsequence::SMFWriter::write(*data, resolution, *outData);
}

OSStatus MusicSequenceFileCreate(MusicSequence sequence, const foundation::URL& url, MusicSequenceFileTypeID type,
                                 MusicSequenceFileFlags flags, std::int16_t resolution) {
    if (OSStatus s = injectedFailure("MusicSequenceFileCreate")) return s;
    SequenceData* data = nullptr;
    if (OSStatus s = musicsequence::liveSequence(sequence, data)) return s;
    if (type != kMusicSequenceFile_MIDIType) return kAudioToolboxErr_InvalidSequenceType;
    if (url.isEmpty()) return paramErr;
    std::error_code error;
    // Without EraseFile, an existing path is refused with dupFNErr. The error_code form of exists
    // does not throw; if the check itself fails it returns false, and the write goes ahead.
    if (!(flags & kMusicSequenceFileFlags_EraseFile) && std::filesystem::exists(url.path(), error)) return dupFNErr;
    std::vector<std::uint8_t> bytes;
    // The whole file is encoded in memory first, so an encoding failure returns before anything on
    // disk changes.
    if (OSStatus s = musicsequence::SMFWriter::write(*data, resolution, bytes)) return s;
    // On a failed write, statusForErrno turns errno into fnfErr or ioErr.
    if (!foundation::writeFileAtomically(url, std::string(bytes.begin(), bytes.end())))
        return statusForErrno(errno);
    return noErr;
}
