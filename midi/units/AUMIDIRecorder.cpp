#include "midi/units/AUMIDIRecorder.h"

#include "support/Extensions.h"
#include "midi/model/MIDIConstants.h"
#include "midi/sequence/MIDIRecorder.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Descriptor.h"
#include "platform/foundation/SandboxFiles.h"
#include "platform/sequence/MusicSequence.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <sys/stat.h>
#include <thread>

namespace {
std::string describe(const AUMIDIEvent& e) {
    return "AUMIDIEvent(next: " + std::string(e.next ? "set" : "null") +
           ", eventSampleTime: " + std::to_string(e.eventSampleTime) +
           ", eventType: " + std::to_string(static_cast<int>(e.eventType)) +
           ", reserved: " + std::to_string(e.reserved) + ", length: " + std::to_string(e.length) +
           ", cable: " + std::to_string(e.cable) + ", data: (" + std::to_string(e.data[0]) + ", " +
           std::to_string(e.data[1]) + ", " + std::to_string(e.data[2]) + "))";
}

// Why the file system took no take, from the write's errno; the cause is named
// where the reason alone would not tell it.
std::string reasonForWriteError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return "its folder does not exist";
    case EINVAL: return "it is not a regular file";
    case EACCES:
    case EPERM:
    case EROFS: return std::string("it may not be written (") + std::strerror(error) + ")";
    case EFBIG: return "the take is larger than the process's file-size limit allows";
    case 0: return "it cannot be written there";
    default: return std::string("it cannot be written there (") + std::strerror(error) + ")";
    }
}

// Why a save wrote nothing, from the status the sequence layer gave and, for a
// write that failed, the file system's reason.
std::string reasonFor(OSStatus status, int error = 0) {
    switch (status) {
    case fnfErr: return "its folder does not exist";
    case ioErr: return reasonForWriteError(error);
    case paramErr: return "no file name was given";
    default: return "status " + std::to_string(status);
    }
}

// One line for a take that was not written: it stays in the recorder for another save.
void reportNotSaved(const foundation::URL& url, const std::string& reason) {
    safeprint("AUMIDIRecorder::save() : ERROR: The take could not be saved to '" + url.path() + "' (" + reason +
              "); it was kept and can be saved to another file.");
}
// Writes a script's take inside the places it may change, every step beneath the
// place's folder. The reason it was not written, or nothing once it was.
std::string writeInPlaces(const std::string& path, const std::string& bytes, const foundation::WritablePlaces& places) {
    char cwd[4096];
    const std::string absolute = foundation::lexicallyAbsolute(::getcwd(cwd, sizeof cwd) ? cwd : "/", path);
    const auto location = places.locate(absolute);
    if (!location) return "it is outside the folders a script may change (" + places.names() + ")";
    const std::string& rest = location->rest;
    if (rest.empty()) return "it is the folder " + location->place->name + " itself";
    const auto unreachable = [&] {
        if (errno == ENOENT) return std::string("its folder does not exist");
        if (errno == EXDEV || errno == ELOOP) return "a link on its path leads out of " + location->place->name;
        return std::string("it cannot be written there (") + std::strerror(errno) + ")";
    };
    foundation::Descriptor place(foundation::WritablePlaces::openPlace(*location->place));
    if (place.get() < 0) return unreachable();
    const std::size_t slash = rest.rfind('/');
    foundation::Descriptor folder(slash == std::string::npos ? ::dup(place.get())
                                                             : foundation::openBeneath(place.get(), rest.substr(0, slash),
                                                                                       O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
    if (folder.get() < 0) return unreachable();
    const std::string name = slash == std::string::npos ? rest : rest.substr(slash + 1);
    if (foundation::writeFileAtomicallyIn(folder.get(), name, bytes)) return {};
    return reasonForWriteError(errno);
}
} // namespace

AUMIDIRecorder::AUMIDIRecorder() : recorder(MIDISequence::make<MIDIRecorder>()) {
    autoClear = false; // a take is never emptied for its size
    reset();           // the base constructor could only run the base reset()
    recorder->setTempo(120.0);
}

void AUMIDIRecorder::reset() {
    AUMIDIMonitor::reset();
    writeTake(false, 0);
    eventPosition = 0;
}

void AUMIDIRecorder::start(std::int64_t time) {
    clearMonitoring();
    writeTake(true, time);
}

void AUMIDIRecorder::stop() {
    writeTake(false, 0);
    eventPosition = 0;
}

void AUMIDIRecorder::abandon() {
    if (!isRecording()) return;
    stop();
    safeprint("AUMIDIRecorder::stop() : The script that started the take no longer runs: recording stopped; "
              "the take was not saved.");
}

bool AUMIDIRecorder::filterGhostNotes(const AUMIDIEventEx& event) {
    const AUMIDIEvent& e = *event.pEvent();
    const std::uint8_t kind = e.data[0] & 0xF0;
    return (kind == STATUS_NOTEON || kind == STATUS_NOTEOFF) && e.data[1] == 0;
}

void AUMIDIRecorder::record(const AUMIDIEventEx& event) {
    const Take take = readTake();
    if (!take.started || filterGhostNotes(event)) return;
    const AUMIDIEvent header = event.event();
    const std::int64_t relative = header.eventSampleTime - take.startTime;
    AUMIDIEventEx copy(header.eventType, event.array(), event.length(), relative);
    eventPosition = relative;
    debugprint("AUMIDIRecorder::record() : Recorded MIDI event: " + describe(*copy.pEvent()));
    addMonitoring(copy);
}

void AUMIDIRecorder::save(const foundation::URL& url) { saveTake(url, nullptr); }

void AUMIDIRecorder::save(const foundation::URL& url, const foundation::WritablePlaces& places,
                          const std::string& asWritten) {
    if (foundation::namesFolder(asWritten)) {
        if (getSize() == 0) return saveTake(url, &places); // says the list is empty, as every save does
        safeprint("AUMIDIRecorder::save() : ERROR: The take could not be saved to '" + asWritten +
                  "' (its path names a folder: it ends in '/', '.' or '..'); it was kept and can be saved to "
                  "another file.");
        return;
    }
    saveTake(url, &places);
}

void AUMIDIRecorder::saveTake(const foundation::URL& url, const foundation::WritablePlaces* places) {
    if (getSize() == 0) {
        debugprint("AUMIDIRecorder::save() : ERROR: The recorder list is empty.");
        return;
    }
    if (url.isEmpty()) {
        reportNotSaved(url, reasonFor(paramErr));
        return;
    }
    // A folder of proc, sys and the like takes no file (the write checks the file it
    // made as well): said here with its reason.
    const std::string folder = url.deletingLastPathComponent().path();
    if (const char* fileSystem = foundation::pseudoFileSystemAt(folder.empty() ? "." : folder)) {
        reportNotSaved(url, std::string("it is on a pseudo file system (") + fileSystem + ")");
        return;
    }
    // A device node or a pipe would be replaced by an ordinary file: only a regular
    // file (or none yet) is written. A folder is refused by the write, as before.
    struct stat found{};
    if (::stat(url.path().c_str(), &found) == 0 && !S_ISREG(found.st_mode) && !S_ISDIR(found.st_mode)) {
        reportNotSaved(url, "it is not a regular file");
        return;
    }
    // In time order, equal times in recorded order; the copy is taken under the
    // monitor's lock, and the take itself stays for a later, longer save.
    sort();
    const std::vector<AUMIDIEventExRef> take = inputList();
    recorder = MIDISequence::make<MIDIRecorder>();
    recorder->setSamplerate(samplerate);
    recorder->setTempo(120.0);
    recorder->start();
    recorder->addAUMIDIEvents(take);
    recorder->stop(); // notes still held are not written
    if (!places) {
        recorder->saveToFile(url);
        if (const OSStatus status = recorder->getLastSaveStatus(); status != noErr)
            reportNotSaved(url, reasonFor(status, recorder->getLastSaveError()));
        return;
    }
    std::vector<std::uint8_t> bytes;
    if (const OSStatus status = MusicSequenceFileCreateData(recorder->getMusicSequenceField(), kMusicSequenceFile_MIDIType,
                                                            kMusicSequenceFileFlags_EraseFile, 0, &bytes);
        status != noErr) {
        reportNotSaved(url, reasonFor(status));
        return;
    }
    const std::string reason = writeInPlaces(url.path(), std::string(bytes.begin(), bytes.end()), *places);
    if (!reason.empty()) reportNotSaved(url, reason);
}

AUMIDIRecorder::Take AUMIDIRecorder::readTake() const {
    for (;;) {
        const std::uint64_t before = takeVersion.load(std::memory_order_acquire);
        if (before & 1) {
            std::this_thread::yield(); // a write is under way; it never waits for us
            continue;
        }
        const Take take{isStarted.load(std::memory_order_acquire), startTime.load(std::memory_order_acquire)};
        if (takeVersion.load(std::memory_order_acquire) == before) return take;
    }
}

void AUMIDIRecorder::writeTake(bool started, std::int64_t time) {
    const std::uint64_t version = takeVersion.load(std::memory_order_relaxed);
    takeVersion.store(version + 1, std::memory_order_release);
    isStarted.store(started, std::memory_order_release);
    startTime.store(time, std::memory_order_release);
    takeVersion.store(version + 2, std::memory_order_release);
}
