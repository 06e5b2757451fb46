/*
 * Replaces a bus format only when present and within the channel limit.
 */
#include "platform/audio/AUAudioUnitBus.h"

bool AUAudioUnitBus::setFormat(std::shared_ptr<AVAudioFormat> format) {
    if (!format || format->channelCount() > maximumChannelCount_) return false;
    format_ = std::move(format);
    return true;
}
