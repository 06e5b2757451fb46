#pragma once
// The queue of printed lines: the thread that runs scripts writes, the main thread
// reads. Each slot carries its own atomic state (empty → writing → full → reading →
// empty), so neither side ever waits, and keeps its text's capacity, so the writer
// needs no heap call: the writer takes the first empty slot and drops the line when
// none is left, the reader takes the first full slot. A line longer than a slot
// takes the first run of empty slots long enough for it (its first slot full, the
// others parts of it); past LONGEST_LINE bytes it is cut with a mark that says how
// many bytes were cut.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Data.h"
#include "platform/dispatch/ConsoleRing.h"

class PrintQueue {
public:
    static constexpr size_t SLOT_COUNT = 256;
    // Bytes a slot holds; reserved up front.
    static constexpr size_t SLOT_CAPACITY = 512;
    // Bytes kept of one line (prefix and cut mark included), as on the console.
    static constexpr size_t LONGEST_LINE = dispatch::ConsoleRing::LONGEST_RECORD;
    static_assert(LONGEST_LINE <= SLOT_COUNT / 4 * SLOT_CAPACITY, "a long line takes at most a quarter of the queue");

    PrintQueue();

    // Stores prefix + text in the lowest free slots; false when no run of free slots
    // is long enough.
    bool Push(const char* prefix, std::string_view text);
    // Copies the line of the lowest full slot into `into` and empties its slots;
    // false (and `into` untouched) when no slot holds a line.
    bool Pop(SDO::CString& into);

private:
    enum State : uint8_t { EMPTY, WRITING, FULL, READING, PART };
    struct Slot {
        std::atomic<uint8_t> state{EMPTY};
        uint16_t span = 1; // slots of the line that starts here
        std::string text;
    };
    // Claims `count` empty slots in a row, lowest first: the index of the first, or
    // SLOT_COUNT when there is no such run.
    size_t Claim(size_t count);
    std::array<Slot, SLOT_COUNT> slots_;
};
