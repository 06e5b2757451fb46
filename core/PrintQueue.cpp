#include "core/PrintQueue.h"

PrintQueue::PrintQueue() {
    for (Slot& slot : slots_) slot.text.reserve(SLOT_CAPACITY);
}

bool PrintQueue::Push(const char* prefix, std::string_view text) {
    for (Slot& slot : slots_) {
        uint8_t expected = EMPTY;
        if (!slot.state.compare_exchange_strong(expected, WRITING, std::memory_order_acquire))
            continue;
        slot.text.assign(prefix);
        slot.text.append(text);
        slot.state.store(FULL, std::memory_order_release);
        return true;
    }
    return false;
}

bool PrintQueue::Pop(SDO::CString& into) {
    for (Slot& slot : slots_) {
        uint8_t expected = FULL;
        if (!slot.state.compare_exchange_strong(expected, READING, std::memory_order_acquire))
            continue;
        into = slot.text.c_str();
        slot.text.clear(); // keeps its capacity
        slot.state.store(EMPTY, std::memory_order_release);
        return true;
    }
    return false;
}
