#include "platform/audio/AVAudioFormat.h"

#include "platform/foundation/CLocale.h"

namespace {
// Layout tags are the channel count in the low 16 bits over a kind; 0xFFFF0000
// says "unknown layout, only the count is known".
constexpr std::uint32_t kLayoutTagDiscreteInOrder = 147u << 16;
} // namespace

std::string AVAudioChannelLayout::description() const {
    return foundation::formatC("<AVAudioChannelLayout: tag 0x%08x, %u ch>", layoutTag, channelCount);
}

std::optional<AVAudioChannelLayout> AVAudioFormat::channelLayout() const {
    if (channelCount_ <= 2) return std::nullopt;
    return AVAudioChannelLayout{kLayoutTagDiscreteInOrder | channelCount_, channelCount_};
}

std::vector<std::pair<std::string, double>> AVAudioFormat::settings() const {
    return {{"AVFormatIDKey", 1819304813.0}, // 'lpcm'
            {"AVSampleRateKey", sampleRate_},
            {"AVNumberOfChannelsKey", static_cast<double>(channelCount_)},
            {"AVLinearPCMBitDepthKey", 32.0},
            {"AVLinearPCMIsFloatKey", 1.0},
            {"AVLinearPCMIsBigEndianKey", 0.0},
            {"AVLinearPCMIsNonInterleaved", 1.0}};
}

std::string AVAudioFormat::description() const {
    return foundation::formatC("<AVAudioFormat: %u ch, %.0f Hz, Float32, non-interleaved>", channelCount_,
                               sampleRate_);
}
