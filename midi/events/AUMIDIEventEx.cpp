/*
 * Each event owns one zero-filled block the size of the render-event header plus its data count.
 * _event views the block's start as the header; _data starts at the header's data member, so the
 * first bytes overlap that member and the rest run past the header, as they do in a render-event
 * list. Every constructor caps the count through fitting, allocates, and then fills the block.
 */
#include "midi/events/AUMIDIEventEx.h"

#include "support/Extensions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr std::size_t HEADER_SIZE = sizeof(AUMIDIEvent);
constexpr std::size_t DATA_OFFSET = offsetof(AUMIDIEvent, data);
constexpr std::size_t HEADER_DATA_BYTES = sizeof(AUMIDIEvent::data);

// Where a render event's bytes start; in a render-event list, bytes beyond the header's own
// continue from here.
const std::uint8_t* bytesOf(const AUMIDIEvent& ev) { return reinterpret_cast<const std::uint8_t*>(&ev) + DATA_OFFSET; }
} // namespace

// The block is HEADER_SIZE + n while the data starts at DATA_OFFSET, so it keeps spare bytes after
// the data: with the 24-byte header and data at byte 21, n = 3 gives 27 bytes, and bytes 21 to 23
// lie inside the header. n never exceeds MAXLENGTH, so it fits the 16-bit length.
void AUMIDIEventEx::allocate(std::size_t n) {
    size_ = static_cast<std::int64_t>(HEADER_SIZE + n);
    mem_ = std::make_unique<std::uint8_t[]>(HEADER_SIZE + n); // zero-filled
    _event = reinterpret_cast<AUMIDIEvent*>(mem_.get());
    _data = mem_.get() + DATA_OFFSET;
    _datacount = static_cast<std::uint32_t>(n);
    _event->length = static_cast<std::uint16_t>(n);
}

// length and the data bytes are left out; allocate has already set length to the data count.
void AUMIDIEventEx::takeHeaderFields(const AUMIDIEvent& src) {
    _event->next = src.next;
    _event->eventSampleTime = src.eventSampleTime;
    _event->eventType = src.eventType;
    _event->reserved = src.reserved;
    _event->cable = src.cable;
}

// Warns on each cut: 70000 becomes 65535.
std::size_t AUMIDIEventEx::fitting(std::size_t n) {
    if (n <= MAXLENGTH) return n;
    safeprint("AUMIDIEvents::AUMIDIEventEx() : WARNING: An event of " + std::to_string(n) +
              " bytes was cut to its first " + std::to_string(MAXLENGTH) + " bytes.");
    return MAXLENGTH;
}

// The data count comes from bytes.size(), never from length; next and the remaining fields stay
// zero from allocate.
AUMIDIEventEx::AUMIDIEventEx(AURenderEventType type, const std::vector<std::uint8_t>& bytes, std::uint32_t length,
                             AUEventSampleTime time) {
    if (bytes.size() < length)
        safeprint("WARNING: The length parameter " + std::to_string(length) + " is not equal to the data length " +
                  std::to_string(bytes.size()) + ".");
    const std::size_t n = fitting(bytes.size());
    allocate(n);
    _event->eventSampleTime = time;
    _event->eventType = type;
    std::copy_n(bytes.data(), n, _data);
}

AUMIDIEventEx::AUMIDIEventEx(AUEventSampleTime time)
    : AUMIDIEventEx(AURenderEventType::MIDI, std::vector<std::uint8_t>{0, 0, 0}, 3, time) {}

AUMIDIEventEx::AUMIDIEventEx(AURenderEventType type, const std::uint8_t* raw, std::uint32_t length,
                             AUEventSampleTime time) {
    // A null raw gives an empty event whatever length says.
    const std::size_t n = raw ? fitting(length) : 0;
    allocate(n);
    _event->eventSampleTime = time;
    _event->eventType = type;
    if (n > 0) std::memcpy(_data, raw, n);
}

AUMIDIEventEx::AUMIDIEventEx(const AUMIDIEvent& ev, std::uint16_t length) {
    // Reading past what the source holds would read foreign memory.
    const std::size_t held = std::max<std::size_t>(ev.length, HEADER_DATA_BYTES);
    const std::size_t n = std::min<std::size_t>(length, held);
    allocate(n);
    takeHeaderFields(ev);
    std::memcpy(_data, bytesOf(ev), n);
    // Refills the three header bytes, which matters when n is below three.
    std::memcpy(_event->data, ev.data, HEADER_DATA_BYTES);
}

AUMIDIEventEx::AUMIDIEventEx(const AUMIDIEventEx& e) {
    // The data count and header are copied, and length is reset to that count; the annotations
    // keep their defaults.
    allocate(e._datacount);
    takeHeaderFields(*e._event);
    std::memcpy(_data, e._data, e._datacount);
}

AUMIDIEventEx::AUMIDIEventEx(const std::vector<std::uint8_t>& bytes) {
    const std::size_t n = fitting(bytes.size());
    allocate(n);
    _event->eventType = AURenderEventType::MIDISysEx;
    std::copy_n(bytes.data(), n, _data);
}

// The whole header is overwritten, including next and length. An event of three bytes or fewer
// already sits in the header's data member, so only the count changes; a longer one also needs a
// block made large enough at construction, because copy refuses anything beyond it.
void AUMIDIEventEx::InitializeWith(const AUMIDIEvent& aumi) {
    if (aumi.length > MAXBYTES) return;
    *_event = aumi;
    if (aumi.length > HEADER_DATA_BYTES)
        copy(bytesOf(aumi), aumi.length);
    else
        _datacount = aumi.length;
}

void AUMIDIEventEx::copy(const std::uint8_t* from, std::uint32_t length) {
    // The room is the data count fixed by allocate; a longer copy is skipped and the count is left
    // unchanged.
    if (length > static_cast<std::uint64_t>(size_) - HEADER_SIZE) return;
    std::memmove(_data, from, length);
    _datacount = length;
}

std::string AUMIDIEventEx::toHex() const {
    std::string text;
    text.reserve(_datacount * 2);
    char digits[3];
    for (std::uint32_t i = 0; i < _datacount; ++i) {
        // "%2X" pads with a space, not a zero: 0x0A gives " A", and 0xF0 gives "F0".
        std::snprintf(digits, sizeof digits, "%2X", _data[i]);
        text += digits;
    }
    return text;
}

// Built from pointer and count, so zero bytes are kept.
std::string AUMIDIEventEx::toText() const { return {reinterpret_cast<const char*>(_data), _datacount}; }
