#pragma once
// One log line put together in a fixed buffer and handed to the console ring:
// for code on the render thread, which may neither call the heap (as building a
// std::string does) nor queue a closure on the main run loop (as debugprint
// does). The ring writes the line out later, in order with the ring's other
// records. A line longer than a ring record is cut at the record's size.
//
// Any thread; one line per object, on one thread.

#include "platform/dispatch/ConsoleRing.h"
#include "support/DoubleText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

class ConsoleLine {
public:
    ConsoleLine() = default;
    explicit ConsoleLine(std::string_view text) { *this << text; }
    ConsoleLine(const ConsoleLine&) = delete;
    ConsoleLine& operator=(const ConsoleLine&) = delete;

    ConsoleLine& operator<<(std::string_view text) {
        const std::size_t count = std::min(text.size(), CAPACITY - size_);
        std::memcpy(text_ + size_, text.data(), count);
        size_ += count;
        return *this;
    }
    ConsoleLine& operator<<(const char* text) { return *this << std::string_view(text); }
    ConsoleLine& operator<<(std::int64_t value) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        return *this << std::string_view(digits, static_cast<std::size_t>(result.ptr - digits));
    }
    // Doubles as the log shows them: shortest text that reads back, "1.0" for one.
    ConsoleLine& operator<<(double value) { return *this << doubleChars(value).view(); }

    std::string_view view() const { return {text_, size_}; }
    // Queues the line; false when the ring was full (the ring counts the drop).
    bool write() const { return dispatch::ConsoleRing::shared().write(view()); }

private:
    static constexpr std::size_t CAPACITY = dispatch::ConsoleRing::RECORD_CAPACITY;
    char text_[CAPACITY];
    std::size_t size_ = 0;
};
