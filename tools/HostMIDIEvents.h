#pragma once
// The host's MIDI input: a text file with one event a line,
// "<sample offset from start> <hex bytes>", e.g. "0 90 3C 64". Blank lines are
// skipped. Each message is checked (status byte first, data bytes below 0x80,
// the length its status needs, SysEx closed by F7) so the unit never sees a
// malformed one.

#include "platform/audio/RenderTypes.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

struct HostMIDIEvent {
    AUEventSampleTime sampleOffset = 0;
    std::vector<std::uint8_t> bytes;

    bool operator==(const HostMIDIEvent&) const = default;
};

// The parsed events, held as the MIDI render events the unit reads: one 24-byte
// record each, a SysEx message running on into the records after its own. A file
// at the input limit of short lines holds some 13 million events, so nothing is
// kept per event beyond its record and its place in the time order.
class HostMIDIEventList {
public:
    std::size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    // The i-th event in time order.
    const AUMIDIEvent& record(std::size_t i) const { return slots_[order_[i]]; }
    AUMIDIEvent& record(std::size_t i) { return slots_[order_[i]]; }
    AUEventSampleTime sampleOffset(std::size_t i) const { return record(i).eventSampleTime; }
    std::size_t length(std::size_t i) const { return record(i).length; }
    const std::uint8_t* bytes(std::size_t i) const;
    // A copy of the i-th event.
    HostMIDIEvent operator[](std::size_t i) const;

    // Iterates copies, in time order.
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = HostMIDIEvent;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = HostMIDIEvent;
        Iterator(const HostMIDIEventList& list, std::size_t at) : list_(&list), at_(at) {}
        HostMIDIEvent operator*() const { return (*list_)[at_]; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        const HostMIDIEventList* list_;
        std::size_t at_;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

private:
    friend HostMIDIEventList parseHostMIDIEvents(const std::string& text, const std::string& sourceName);
    void append(AUEventSampleTime sampleOffset, const std::uint8_t* bytes, std::size_t length);
    void sortByTime();

    std::vector<AUMIDIEvent> slots_;
    std::vector<std::uint32_t> order_; // the first record of each event, in time order
};

// Parses the text; events come back ordered by offset (equal offsets keep file
// order). Throws HostUsageError naming `sourceName` and the line on a bad line.
HostMIDIEventList parseHostMIDIEvents(const std::string& text, const std::string& sourceName);

// Reads and parses a file (HostUsageError when it cannot be read).
HostMIDIEventList readHostMIDIEventFile(const std::string& path);

// "90 3C 64": upper-case hex, one space between bytes.
std::string hexBytes(const std::uint8_t* bytes, std::size_t length);
