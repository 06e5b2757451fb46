#include "platform/engine/AVAudioFile.h"

#include "platform/engine/AudioFileDecoder.h"
#include "platform/foundation/BoundedFile.h"

AVAudioFile::AVAudioFile(foundation::URL url, std::shared_ptr<AVAudioFormat> format, std::vector<std::vector<float>> channels)
    : url_(std::move(url)), format_(std::move(format)), channels_(std::move(channels)),
      length_(channels_.empty() ? 0 : static_cast<AVAudioFramePosition>(channels_.front().size())) {}

std::shared_ptr<AVAudioFile> AVAudioFile::initForReading(const foundation::URL& url, NSError* outError) {
    const engine::DecodeLimit limit{MAXIMUM_SECONDS};
    // The decoders open the path themselves: a FIFO would block them and a huge
    // file keep them reading, so both are refused here first. A missing file
    // takes the decoders' own way to its error.
    std::string why;
    const auto status = foundation::checkBoundedFile(url.path(), foundation::readlimit::AUDIO_FILE, &why);
    if (status != foundation::FileReadStatus::ok && status != foundation::FileReadStatus::missing) {
        if (outError) *outError = NSError{NSOSStatusErrorDomain, engine::kAudioFileInvalidFileError, why};
        return nullptr;
    }
    NSError sndfileError;
    auto decoded = engine::decodeWithSndfile(url.path(), limit, sndfileError);
    NSError ffmpegError;
    // libsndfile refuses what it does not know; only then is FFmpeg asked. A file
    // libsndfile knows but finds broken or too long is not tried again.
    if (!decoded && sndfileError.code == engine::kAudioFileUnsupportedFileTypeError)
        decoded = engine::decodeWithFFmpeg(url.path(), limit, ffmpegError);
    else if (!decoded)
        ffmpegError = sndfileError;
    if (!decoded) {
        if (outError) *outError = ffmpegError;
        return nullptr;
    }
    const auto channels = static_cast<AVAudioChannelCount>(decoded->channels.size());
    auto format = AVAudioFormat::standardFormat(decoded->sampleRate, channels);
    return std::make_shared<AVAudioFile>(url, std::move(format), std::move(decoded->channels));
}
