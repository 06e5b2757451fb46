#include "midi/model/MyMetaEvent.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// The platform record with its one declared data byte, padded to 4: the block
// is this much plus the data.
constexpr std::ptrdiff_t RECORD_SIZE = sizeof(MIDIMetaEvent);

std::ptrdiff_t blockSize(std::size_t dataCount)
{
    if (dataCount > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("meta event data longer than its 32-bit length field");
    if (dataCount > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max() - RECORD_SIZE))
        throw std::length_error("meta event data too long for one block");
    return RECORD_SIZE + static_cast<std::ptrdiff_t>(dataCount);
}

} // namespace

MyMetaEvent::MyMetaEvent(std::uint8_t type, std::span<const std::uint8_t> data)
    : size_(blockSize(data.size())), mem_(std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size_)))
{
    const auto dataLength = static_cast<std::uint32_t>(data.size());
    mem_[offsetof(MIDIMetaEvent, metaEventType)] = type;
    std::memcpy(mem_.get() + offsetof(MIDIMetaEvent, dataLength), &dataLength, sizeof dataLength);
    std::copy(data.begin(), data.end(), mem_.get() + offsetof(MIDIMetaEvent, data));
}

void test_MyMetaEvent()
{
    const std::uint8_t data[] = {0, 0, 0};
    const MyMetaEvent event(0x7F, data);
    event.withMIDIMetaEventPtr([](const MIDIMetaEvent*) {});
}
