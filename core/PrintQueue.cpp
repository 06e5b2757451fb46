#include "core/PrintQueue.h"

bool PrintQueue::Push(const char* prefix, const std::string& text) {
    for (Slot& slot : slots_) {
        uint8_t expected = EMPTY;
        if (!slot.state.compare_exchange_strong(expected, WRITING, std::memory_order_acquire))
            continue;
        slot.text = prefix;
        slot.text += text.c_str();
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
        into = slot.text;
        slot.text.Clear();
        slot.state.store(EMPTY, std::memory_order_release);
        return true;
    }
    return false;
}
