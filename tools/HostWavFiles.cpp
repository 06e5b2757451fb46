/*
 * Reads input audio through libsndfile into one array per channel, and writes the output WAV under
 * a temporary name in the target's folder. The temporary name is registered with pendingoutput
 * from just before its creation until finish renames it or the destructor removes it, so a signal
 * that ends the program removes it too. write interleaves the per-channel arrays and appends them;
 * finish closes the file, which writes the header sizes, then renames it over the name asked for.
 */
#include "tools/HostWavFiles.h"

#include "tools/HostOptions.h"
#include "tools/OptionChecks.h"
#include "tools/PendingOutput.h"
#include "platform/foundation/AtomicFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct SndfileCloser {
    // Lets unique_ptr close the file on every path out, including throws.
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePointer = std::unique_ptr<SNDFILE, SndfileCloser>;
} // namespace

HostAudio readHostAudioFile(const std::string& path, std::uint64_t maxFrames, std::uint64_t byteLimit) {
    // libsndfile opens the path itself: it must meet a regular file within the limit.
    requireReadableFile("--in", path, byteLimit);
    SF_INFO info{};
    SndfilePointer file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) throw HostUsageError("--in: cannot read " + path + " as audio (" + sf_strerror(nullptr) + ")");
    // A file with no channels or no sample rate is refused as holding no audio.
    if (info.channels <= 0 || info.samplerate <= 0) throw HostUsageError("--in: " + path + " holds no audio");

    HostAudio audio;
    audio.sampleRate = info.samplerate;
    audio.channels = static_cast<std::uint32_t>(info.channels);
    // A negative frame count from the header is taken as 0.
    audio.framesInFile = static_cast<std::uint64_t>(std::max<sf_count_t>(info.frames, 0));
    // Only what the render reaches is read; the header says how much more there is.
    const std::uint64_t wanted = std::min(audio.framesInFile, maxFrames);
    audio.samples.assign(audio.channels, {});
    for (auto& channel : audio.samples) channel.reserve(static_cast<std::size_t>(wanted));
    // Reads go through 4096 frames at a time, interleaved, and are then split per channel.
    std::vector<float> block(4096 * audio.channels);
    for (std::uint64_t done = 0; done < wanted;) {
        const auto ask = static_cast<sf_count_t>(std::min<std::uint64_t>(4096, wanted - done));
        const sf_count_t read = sf_readf_float(file.get(), block.data(), ask);
        // A short or failed read ends the loop early, leaving shorter channels; a read error is
        // reported below.
        if (read <= 0) break;
        for (std::uint32_t c = 0; c < audio.channels; ++c)
            for (sf_count_t f = 0; f < read; ++f) audio.samples[c].push_back(block[f * audio.channels + c]);
        done += static_cast<std::uint64_t>(read);
    }
    // Checked once after the loop, so a failure mid-file is still reported as a usage error.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        throw HostUsageError("--in: error while reading " + path + " (" + sf_strerror(file.get()) + ")");
    return audio;
}

struct HostWavWriter::File {
    SndfilePointer handle;
};

HostWavWriter::HostWavWriter(const std::string& path, double sampleRate, std::uint32_t channels)
    : channels_(channels), path_(path) {
    // A link stays a link: the file it leads to is the one replaced.
    std::error_code linkError;
    // Resolved to the file the link leads to, so the rename replaces that file and the link is
    // kept.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, linkError))) {
        path_ = std::filesystem::canonical(path, linkError).string();
        if (linkError) throw HostUsageError("--out: cannot create " + path + " (" + linkError.message() + ")");
    }
    const std::filesystem::path target(path_);
    // Made as a file under the name would be (the umask applies); a name of another
    // writer's is skipped.
    int fd = -1;
    // Up to 100 names built from the process id and the attempt number. O_EXCL makes a taken name
    // fail with EEXIST, which moves on to the next name; any other error ends the loop.
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const std::string tail = "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
        temporary_ = (target.parent_path() / foundation::temporaryNameBeside(target.filename().string(), tail)).string();
        // Named before it is made: a signal that ends the program removes it from then on.
        pendingoutput::arm(temporary_);
        fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        pendingoutput::disarm();
        temporary_.clear();
        throw HostUsageError("--out: cannot create " + path + " (" + std::strerror(errno) + ")");
    }
    // A file replaced keeps its permission bits.
    struct stat existing {};
    // Bits are copied only when a file already stands under the name.
    if (::stat(path_.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);
    SF_INFO info{};
    // The rate is rounded to the nearest integer: for example, 44100.4 becomes 44100.
    info.samplerate = static_cast<int>(sampleRate + 0.5);
    info.channels = static_cast<int>(channels);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    // SF_TRUE hands the descriptor to libsndfile, which closes it with the handle.
    SndfilePointer handle(sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE));
    if (!handle) {
        ::unlink(temporary_.c_str());
        pendingoutput::disarm();
        throw HostUsageError("--out: cannot create " + path + " (" + sf_strerror(nullptr) + ")");
    }
    file_ = std::make_unique<File>(File{std::move(handle)});
}

HostWavWriter::~HostWavWriter() {
    // Closed before the unlink, so the temporary file is not written to after its removal.
    file_.reset();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        pendingoutput::disarm();
    }
}

bool HostWavWriter::write(const float* const* channels, std::uint32_t frames) {
    // The buffer is reused across calls and only grows to frames × channels.
    interleaved_.resize(static_cast<std::size_t>(frames) * channels_);
    for (std::uint32_t f = 0; f < frames; ++f)
        for (std::uint32_t c = 0; c < channels_; ++c) interleaved_[f * channels_ + c] = channels[c][f];
    // errno is cleared so that a value set afterwards comes from this write; otherwise
    // libsndfile's own message is used.
    errno = 0;
    if (sf_writef_float(file_->handle.get(), interleaved_.data(), frames) == frames) return true;
    error_ = errno ? std::strerror(errno) : sf_strerror(file_->handle.get());
    return false;
}

bool HostWavWriter::finish() {
    // The header's sizes are written as the file is closed.
    errno = 0;
    // Released first, so the deleter does not close the handle a second time.
    const int closed = sf_close(file_->handle.release());
    file_.reset();
    if (closed != 0) {
        error_ = errno ? std::strerror(errno) : sf_error_number(closed);
        return false;
    }
    // The temporary file is in the same folder as the target, so the rename stays on one file
    // system.
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    // Cleared once renamed, so the destructor does not unlink the finished file.
    pendingoutput::disarm();
    temporary_.clear();
    return true;
}
