#pragma once
// Names in one console line how many things a bounded stage dropped since its
// last such line: "<lead><count><one or many>", built without a heap call so the
// render thread can say it. A line the ring refuses is tried again at the next
// report, with the newer drops added. One thread.

#include "platform/dispatch/ConsoleRing.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace dispatch {

class DropLine {
public:
    void report(long dropped, std::string_view lead, std::string_view one, std::string_view many) {
        if (dropped == reported_) return;
        const long count = dropped - reported_;
        char text[ConsoleRing::RECORD_CAPACITY];
        std::size_t size = 0;
        const auto put = [&](std::string_view part) {
            const std::size_t n = std::min(part.size(), sizeof text - size);
            std::memcpy(text + size, part.data(), n);
            size += n;
        };
        put(lead);
        char digits[24];
        put({digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, count).ptr - digits)});
        put(count == 1 ? one : many);
        if (ConsoleRing::shared().write(std::string_view(text, size))) reported_ = dropped;
    }

private:
    long reported_ = 0; // drops already named
};

} // namespace dispatch
