#pragma once
// Bounds a run of like log lines (one per event of a file, say): the first few are
// printed, the rest only counted, and one closing line says how many were left out.
// So a load prints a bounded log however many events its file holds. One thread.

#include <cstddef>
#include <string>

class LineBudget {
public:
    static constexpr std::size_t SHOWN = 8;

    // True when the next line of the run is to be printed.
    bool take() { return ++count_ <= SHOWN; }
    // The closing line, "<lead><count><tail>", when lines were left out; empty otherwise.
    // The run begins anew.
    std::string close(const std::string& lead, const std::string& tail) {
        const std::size_t leftOut = count_ > SHOWN ? count_ - SHOWN : 0;
        count_ = 0;
        return leftOut == 0 ? std::string() : lead + std::to_string(leftOut) + tail;
    }

private:
    std::size_t count_ = 0;
};
