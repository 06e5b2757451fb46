#pragma once
// The queue of printed lines: the thread that runs scripts writes, the main thread
// reads. Each slot carries its own atomic state (empty → writing → full → reading →
// empty), so neither side ever waits, and keeps its text's capacity, so the writer
// needs no heap call: the writer takes the first empty slot and drops the line when
// none is left, the reader takes the first full slot.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Data.h"

class PrintQueue {
public:
    static constexpr size_t SLOT_COUNT = 256;
    // Bytes a slot holds without a heap call; a longer line still fits, at the price
    // of one allocation.
    static constexpr size_t SLOT_CAPACITY = 512;

    PrintQueue();

    // Stores prefix + text in the lowest free slot; false when every slot is taken.
    bool Push(const char* prefix, std::string_view text);
    // Copies the text of the lowest full slot into `into` and empties the slot;
    // false (and `into` untouched) when no slot holds text.
    bool Pop(SDO::CString& into);

private:
    enum State : uint8_t { EMPTY, WRITING, FULL, READING };
    struct Slot {
        std::atomic<uint8_t> state{EMPTY};
        std::string text;
    };
    std::array<Slot, SLOT_COUNT> slots_;
};
