#pragma once
// One MIDI render event that owns its bytes, so that it can outlive the render
// call in which it was seen. Its block holds the platform's 24-byte MIDI
// render-event header with the MIDI bytes running on from the header's `data`
// member (byte 21), so pEvent() can be handed to anything that reads render events.

#include "platform/audio/RenderTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AUMIDIEventEx {
public:
    // The largest event a pooled scratch event takes (InitializeWith).
    static constexpr std::uint32_t MAXBYTES = 256;
    // The header's 16-bit length cannot describe more bytes than this.
    static constexpr std::size_t MAXLENGTH = 0xFFFF;

    // An event of type `type` at `time` holding exactly `bytes`. `length` only
    // serves a warning when it promises more bytes than were given.
    AUMIDIEventEx(AURenderEventType type, const std::vector<std::uint8_t>& bytes, std::uint32_t length,
                  AUEventSampleTime time);
    // A MIDI event (type 8) at `time` holding three zero bytes.
    explicit AUMIDIEventEx(AUEventSampleTime time);
    // An event holding the `length` bytes at `raw`.
    AUMIDIEventEx(AURenderEventType type, const std::uint8_t* raw, std::uint32_t length, AUEventSampleTime time);
    // An event holding `length` bytes of a render event whose bytes beyond the
    // third follow its header, as in a render-event list. No more bytes are read
    // than `ev` holds (its `length`, at least the three of the header).
    explicit AUMIDIEventEx(const AUMIDIEvent& ev, std::uint16_t length = 3);
    // A copy of the header and the bytes; id, beats, duration and meta start fresh.
    AUMIDIEventEx(const AUMIDIEventEx& e);
    // A system-exclusive event (type 9) at time 0 holding `bytes`.
    explicit AUMIDIEventEx(const std::vector<std::uint8_t>& bytes);

    AUMIDIEventEx& operator=(const AUMIDIEventEx&) = delete; // the block never changes size

    // Annotations of the sequence side; never taken over from a source.
    std::int64_t id = 0;
    double beats = 0.0;
    double duration = 0.0;
    std::uint8_t meta = 0x7F;

    std::int64_t size() const { return size_; }
    const std::uint8_t* mem() const { return mem_.get(); }

    // A copy of the header.
    AUMIDIEvent event() const { return *_event; }
    // Replaces all 24 header bytes; the block, the data count and the bytes
    // behind the header stay as they are.
    void setEvent(const AUMIDIEvent& header) { *_event = header; }
    AUMIDIEvent* pEvent() { return _event; }
    const AUMIDIEvent* pEvent() const { return _event; }

    std::uint8_t* data() { return _data; }
    const std::uint8_t* data() const { return _data; }
    // The data-count bytes, in order.
    std::vector<std::uint8_t> array() const { return {_data, _data + _datacount}; }
    // The data count (not the header's length field).
    std::uint32_t length() const { return _datacount; }

    template <typename Body>
    void with(Body&& body) const {
        body(static_cast<const AUMIDIEvent*>(_event));
    }

    // Refills this event from a render event whose extra bytes follow its header.
    // An event longer than MAXBYTES is ignored.
    void InitializeWith(const AUMIDIEvent& aumi);

    // Every data byte as "%2X", joined.
    std::string toHex() const;
    // Every data byte as one character, joined.
    std::string toText() const;

private:
    // Allocates the zero-filled block for n data bytes and sets the views.
    void allocate(std::size_t n);
    // Everything of a source header but its length and data bytes.
    void takeHeaderFields(const AUMIDIEvent& src);
    // Keeps at most MAXLENGTH of `n` bytes, saying so once.
    static std::size_t fitting(std::size_t n);
    void copy(const std::uint8_t* from, std::uint32_t length);

    std::int64_t size_ = 0;
    std::unique_ptr<std::uint8_t[]> mem_;
    AUMIDIEvent* _event = nullptr;
    std::uint8_t* _data = nullptr;
    std::uint32_t _datacount = 0;
};

using AUMIDIEventExRef = std::shared_ptr<AUMIDIEventEx>;
