#include "platform/dispatch/ConsoleRing.h"

#include "platform/dispatch/CutText.h"
#include "platform/dispatch/PrintLine.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace dispatch {

namespace {
constexpr std::string_view DROP_LINE_END = " log lines were dropped";
// A flush writes whole records in batches of at most this many bytes: the most a
// pipe takes in one piece, so not even a writer outside this process (standard
// error sharing the pipe) can come between the records of a batch.
constexpr std::size_t BATCH_BYTES = PIPE_BUF;

// "N log lines were dropped", formatted into `buffer` without a heap call.
template <std::size_t SIZE>
std::string_view dropLine(char (&buffer)[SIZE], long count) {
    auto [end, ec] = std::to_chars(buffer, buffer + SIZE - DROP_LINE_END.size(), count);
    if (ec != std::errc()) end = buffer;
    end = std::copy(DROP_LINE_END.begin(), DROP_LINE_END.end(), end);
    return std::string_view(buffer, static_cast<std::size_t>(end - buffer));
}
} // namespace

ConsoleRing::ConsoleRing() {
    records_.prepareCells([](Cell& cell) { cell.text.reserve(RECORD_CAPACITY); });
}

ConsoleRing& ConsoleRing::shared() {
    static ConsoleRing ring;
    return ring;
}

bool ConsoleRing::push(std::string_view text) {
    const CutText record(text, LONGEST_RECORD);
    const std::size_t cells = std::max<std::size_t>(1, (record.size() + RECORD_CAPACITY - 1) / RECORD_CAPACITY);
    // Each piece fits its cell's reserved capacity: the copy needs no heap call.
    return records_.pushSpan(cells, [&](std::size_t i, Cell& cell) {
        const std::size_t from = i * RECORD_CAPACITY;
        cell.text.resize(std::min(RECORD_CAPACITY, record.size() - from));
        record.copy(from, cell.text.size(), cell.text.data());
        cell.continued = i + 1 < cells;
    });
}

void ConsoleRing::queueDropLine() {
    const long count = unreported_.exchange(0, std::memory_order_relaxed);
    if (count == 0) return;
    char buffer[64];
    if (!push(dropLine(buffer, count))) unreported_.fetch_add(count, std::memory_order_relaxed); // still full
}

bool ConsoleRing::write(std::string_view text) {
    queueDropLine(); // the line goes where the dropped records would have been
    if (push(text)) return true;
    dropped_.fetch_add(1, std::memory_order_relaxed);
    unreported_.fetch_add(1, std::memory_order_relaxed);
    return false;
}

std::size_t ConsoleRing::flush(std::FILE* out) {
    std::lock_guard lock(flushMutex_);
    std::size_t written = 0;
    const auto writeBatch = [&] {
        if (!batch_.empty()) writeWhole(out, batch_);
        batch_.clear();
    };
    const auto add = [&](std::string_view record) {
        const bool hasEnd = !record.empty() && record.back() == '\n';
        if (batch_.size() + record.size() + (hasEnd ? 0 : 1) > BATCH_BYTES) writeBatch();
        batch_.append(record);
        if (!hasEnd) batch_.push_back('\n');
    };
    // The cells of one record come out one after another: the first is published last.
    bool whole = false;
    while (records_.pop([&](Cell& cell) {
        whole = !cell.continued;
        if (cell.continued || !joined_.empty()) {
            joined_.append(cell.text);
            if (whole) {
                add(joined_);
                joined_.clear();
            }
        } else {
            add(cell.text);
        }
        cell.text.clear(); // keeps its capacity
    }))
        if (whole) ++written;
    // Drops that no later record has said yet: the queue has just been emptied.
    if (const long count = unreported_.exchange(0, std::memory_order_relaxed)) {
        char buffer[64];
        add(dropLine(buffer, count));
    }
    writeBatch();
    return written;
}

} // namespace dispatch
