// Standard MIDI File load and save on sequences: the file's bytes from and to
// disk; the codec itself is SMFReader and SMFWriter.

#include "platform/sequence/MusicSequence.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/sequence/MusicSequenceTestHooks.h"
#include "platform/sequence/SMFReader.h"
#include "platform/sequence/SMFWriter.h"
#include "platform/sequence/SequenceCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using musicsequence::injectedFailure;
using musicsequence::SequenceData;

namespace {

OSStatus statusForErrno(int error) { return error == ENOENT || error == ENOTDIR ? fnfErr : ioErr; }

// The whole file, or the status that says why not.
OSStatus readWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return statusForErrno(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ioErr;
    }
    out.clear();
    out.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return ioErr;
        }
        if (n == 0) break;
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return noErr;
}

OSStatus loadBytes(const MusicSequence& sequence, const std::vector<std::uint8_t>& bytes,
                   MusicSequenceFileTypeID type, MusicSequenceLoadFlags flags) {
    SequenceData* data = nullptr;
    if (OSStatus s = musicsequence::liveSequence(sequence, data)) return s;
    if (type != kMusicSequenceFile_MIDIType) return kAudioToolboxErr_InvalidSequenceType;
    return musicsequence::SMFReader::read(bytes.data(), bytes.size(), flags, *data);
}

} // namespace

OSStatus MusicSequenceFileLoad(MusicSequence sequence, const foundation::URL& url, MusicSequenceFileTypeID type,
                               MusicSequenceLoadFlags flags) {
    if (OSStatus s = injectedFailure("MusicSequenceFileLoad")) return s;
    SequenceData* data = nullptr;
    if (OSStatus s = musicsequence::liveSequence(sequence, data)) return s;
    if (type != kMusicSequenceFile_MIDIType) return kAudioToolboxErr_InvalidSequenceType;
    std::vector<std::uint8_t> bytes;
    if (OSStatus s = readWholeFile(url.path(), bytes)) return s;
    return loadBytes(sequence, bytes, type, flags);
}

OSStatus MusicSequenceFileLoadData(MusicSequence sequence, const std::vector<std::uint8_t>& data,
                                   MusicSequenceFileTypeID type, MusicSequenceLoadFlags flags) {
    if (OSStatus s = injectedFailure("MusicSequenceFileLoadData")) return s;
    return loadBytes(sequence, data, type, flags);
}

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
    if (!(flags & kMusicSequenceFileFlags_EraseFile) && std::filesystem::exists(url.path(), error)) return dupFNErr;
    std::vector<std::uint8_t> bytes;
    if (OSStatus s = musicsequence::SMFWriter::write(*data, resolution, bytes)) return s;
    if (!foundation::writeFileAtomically(url, std::string(bytes.begin(), bytes.end())))
        return statusForErrno(errno);
    return noErr;
}
