/*
 * Keeps a fixed array of slots whose preallocated strings hold printed lines, with a per-slot
 * atomic state in place of a lock. Push claims a run of empty slots by compare-exchange, then
 * copies the prefix and the cut text across them. It marks the trailing slots PART and publishes
 * the line with a release store of FULL on the first slot. Pop acquires the lowest FULL slot by
 * switching it to READING, joins the pieces of its span into the caller's string, and returns
 * every slot to EMPTY.
 */
#include "core/PrintQueue.h"

#include "platform/dispatch/CutText.h"

#include <algorithm>
#include <cstring>

PrintQueue::PrintQueue() {
    // Reserving here means a later resize up to SLOT_CAPACITY never allocates, so Push makes no
    // heap call.
    for (Slot& slot : slots_) slot.text.reserve(SLOT_CAPACITY);
}

size_t PrintQueue::Claim(size_t count) {
    // Example: count 2 with slot 1 busy: slot 0 is taken, slot 1 fails, slot 0 is given back, and
    // the search resumes at slot 2.
    for (size_t first = 0; first + count <= SLOT_COUNT;) {
        size_t taken = 0;
        for (; taken < count; ++taken) {
            uint8_t expected = EMPTY;
            if (!slots_[first + taken].state.compare_exchange_strong(expected, WRITING, std::memory_order_acquire))
                break;
        }
        if (taken == count) return first;
        // The run is broken at first + taken: give back what was taken, look past it.
        for (size_t i = 0; i < taken; ++i) slots_[first + i].state.store(EMPTY, std::memory_order_release);
        // Any run that contains the busy slot would fail too, so the search skips past it rather
        // than retrying from first + 1.
        first += taken + 1;
    }
    return SLOT_COUNT;
}

bool PrintQueue::Push(const char* prefix, std::string_view text) {
    const std::string_view head(prefix ? prefix : "");
    // The prefix is a few bytes; the text is what may be cut.
    const dispatch::CutText body(text, LONGEST_LINE - std::min(head.size(), LONGEST_LINE / 2));
    const size_t size = head.size() + body.size();
    // Ceiling division, at least 1 so an empty line still takes a slot; for example, 1025 bytes
    // give (1025 + 511) / 512 = 3 slots.
    const size_t count = std::max<size_t>(1, (size + SLOT_CAPACITY - 1) / SLOT_CAPACITY);
    const size_t first = Claim(count);
    if (first == SLOT_COUNT) return false;
    // Each piece fits its slot's reserved capacity: no heap call.
    for (size_t i = 0; i < count; ++i) {
        std::string& piece = slots_[first + i].text;
        const size_t from = i * SLOT_CAPACITY;
        piece.resize(std::min(SLOT_CAPACITY, size - from));
        size_t filled = 0;
        if (from < head.size()) {
            filled = std::min(piece.size(), head.size() - from);
            std::memcpy(piece.data(), head.data() + from, filled);
        }
        // Position in the body where this piece continues; for example, with a 5-byte head, piece
        // 1 starts at body byte 512 + 0 - 5 = 507.
        const size_t bodyFrom = from + filled - head.size();
        body.copy(bodyFrom, piece.size() - filled, piece.data() + filled);
    }
    // Relaxed order is enough because the release store of FULL below orders these stores before
    // it.
    for (size_t i = 1; i < count; ++i) slots_[first + i].state.store(PART, std::memory_order_relaxed);
    // Written before the FULL store so the reader that acquires FULL sees the right span.
    slots_[first].span = static_cast<uint16_t>(count);
    slots_[first].state.store(FULL, std::memory_order_release); // publishes every piece
    return true;
}

bool PrintQueue::Pop(SDO::CString& into) {
    for (Slot& slot : slots_) {
        uint8_t expected = FULL;
        // Acquire pairs with Push's release store of FULL, so the span and every piece's text are
        // visible here.
        if (!slot.state.compare_exchange_strong(expected, READING, std::memory_order_acquire))
            continue;
        Slot* const first = &slot;
        into = first->text.c_str();
        for (size_t i = 1; i < first->span; ++i) into += first[i].text.c_str();
        // The trailing slots go back to EMPTY first; the head is reset and released last, so its
        // release store also publishes the cleared text to the next writer.
        for (size_t i = first->span; i-- > 1;) {
            first[i].text.clear(); // keeps its capacity
            first[i].state.store(EMPTY, std::memory_order_release);
        }
        first->span = 1;
        first->text.clear();
        first->state.store(EMPTY, std::memory_order_release);
        return true;
    }
    return false;
}
