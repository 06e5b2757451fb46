#pragma once
// A meta event of any length in one zero-filled heap block laid out as
// `MIDIMetaEvent`: type, three reserved bytes, 32-bit length, the data, and four
// trailing zero bytes, so the block is never shorter than the platform record.
// The block is lent for the length of one call. An instance owns its block alone:
// it is neither copied nor moved; share it through a smart pointer.

#include "platform/sequence/MusicSequenceTypes.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class MyMetaEvent final {
public:
    // Data that do not fit the 32-bit length field give an event without a block
    // (valid() false, size() 0), which lends nothing.
    MyMetaEvent(std::uint8_t type, std::span<const std::uint8_t> data);
    MyMetaEvent(const MyMetaEvent&) = delete;
    MyMetaEvent& operator=(const MyMetaEvent&) = delete;

    // Calls body once with the block viewed as the platform record and answers
    // true; the pointer is valid only during that call and is not to be written
    // through. Without a block, body is not called and the answer is false.
    template <std::invocable<const MIDIMetaEvent*> Body>
    bool withMIDIMetaEventPtr(Body&& body) const
    {
        if (!mem_) return false;
        body(reinterpret_cast<const MIDIMetaEvent*>(mem_.get()));
        return true;
    }

    bool valid() const { return mem_ != nullptr; }

    // Length of the block in bytes: 12 + the number of data bytes (0 without a block).
    std::ptrdiff_t size() const { return size_; }

private:
    std::ptrdiff_t size_;
    std::unique_ptr<std::uint8_t[]> mem_;
};

// Builds a sequencer-specific meta event with three zero bytes and lends it once.
void test_MyMetaEvent();
