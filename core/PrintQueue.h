#pragma once
// The queue of printed lines: the thread that runs scripts writes, the main thread
// reads. Each slot carries its own atomic state (empty → writing → full → reading →
// empty), so neither side ever waits: the writer takes the first empty slot and
// drops the line when none is left, the reader takes the first full slot.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "core/Data.h"

class PrintQueue {
public:
    static constexpr size_t SLOT_COUNT = 256;

    // Stores prefix + text in the lowest free slot; false when every slot is taken.
    bool Push(const char* prefix, const std::string& text);
    // Copies the text of the lowest full slot into `into` and empties the slot;
    // false (and `into` untouched) when no slot holds text.
    bool Pop(SDO::CString& into);

private:
    enum State : uint8_t { EMPTY, WRITING, FULL, READING };
    struct Slot {
        std::atomic<uint8_t> state{EMPTY};
        SDO::CString text;
    };
    std::array<Slot, SLOT_COUNT> slots_;
};
