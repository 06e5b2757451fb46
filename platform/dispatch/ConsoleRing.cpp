#include "platform/dispatch/ConsoleRing.h"

namespace dispatch {

ConsoleRing::ConsoleRing() {
    records_.prepareCells([](std::string& text) { text.reserve(RECORD_CAPACITY); });
}

ConsoleRing& ConsoleRing::shared() {
    static ConsoleRing ring;
    return ring;
}

bool ConsoleRing::write(std::string_view text) {
    // Within the reserved capacity the copy needs no heap call.
    if (records_.push([&](std::string& record) { record.assign(text.data(), text.size()); })) return true;
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
}

std::size_t ConsoleRing::flush(std::FILE* out) {
    std::lock_guard lock(flushMutex_);
    std::size_t written = 0;
    while (records_.pop([&](std::string& record) {
        std::fwrite(record.data(), 1, record.size(), out);
        if (record.empty() || record.back() != '\n') std::fputc('\n', out);
        record.clear(); // keeps its capacity
    }))
        ++written;
    if (written) std::fflush(out);
    return written;
}

} // namespace dispatch
