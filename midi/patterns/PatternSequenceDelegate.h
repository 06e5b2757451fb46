#pragma once
// Told of sections that a pattern sequence creates and deletes; called
// synchronously on the thread that changes the grid.

#include <cstdint>

class PatternSequenceDelegate {
public:
    virtual ~PatternSequenceDelegate() = default;
    // The number of sections after the new one was appended (up to 65536).
    virtual void onSectionCreated(std::uint32_t count) = 0;
    // The index the removed section had.
    virtual void onSectionDeleted(std::uint16_t index) = 0;
};
