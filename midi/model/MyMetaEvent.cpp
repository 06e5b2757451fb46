#include "midi/model/MyMetaEvent.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The platform record with its one declared data byte, padded to 4: the block
// is this much plus the data.
constexpr std::ptrdiff_t RECORD_SIZE = sizeof(MIDIMetaEvent);

// 0 when the data do not fit the record's 32-bit length field.
std::ptrdiff_t blockSize(std::size_t dataCount)
{
    if (dataCount > std::numeric_limits<std::uint32_t>::max()) return 0;
    return RECORD_SIZE + static_cast<std::ptrdiff_t>(dataCount);
}

} // namespace

MyMetaEvent::MyMetaEvent(std::uint8_t type, std::span<const std::uint8_t> data) : size_(blockSize(data.size()))
{
    if (size_ == 0) return;
    mem_ = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size_));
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
