#include "core/script/ScriptTextSearch.h"

#include "core/script/ScriptWatchdog.h"

#include <angelscript.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace scripttext {
namespace {

// The bytes of a text read forwards, or backwards from its end: one search serves both
// directions, the first place found backwards being the last one forwards.
struct Forwards {
    const unsigned char* bytes;
    unsigned char operator[](std::size_t i) const { return bytes[i]; }
};
struct Backwards {
    const unsigned char* end; // one past the last byte
    unsigned char operator[](std::size_t i) const { return *(end - 1 - i); }
};

const unsigned char* bytesOf(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// Counts a search's steps and asks `overdue` at every STEPS_BETWEEN_CHECKS of them.
class StepCheck {
public:
    explicit StepCheck(Overdue overdue) : overdue_(overdue) {}
    bool stop() {
        if (!overdue_ || ++steps_ < STEPS_BETWEEN_CHECKS) return false;
        steps_ = 0;
        return overdue_();
    }

private:
    Overdue overdue_;
    std::size_t steps_ = 0;
};

// The two-way search (Crochemore and Perrin): the part is cut where its maximal suffix
// starts, the right half is compared first and a mismatch there skips as far as it
// can, and a periodic part remembers how much of it is known to match already. It
// looks at each byte of the text a bounded number of times. The first place in
// text[0, length) where `part` (of `partLength` >= 1 bytes, at most `length`) starts,
// or npos.
template <class Bytes>
std::size_t twoWay(const Bytes& text, std::size_t length, const Bytes& part, std::size_t partLength,
                   Overdue overdue) {
    const std::size_t l = partLength;
    // Which bytes the part holds, and one past the last place of each in it: when the
    // byte under the part's end is elsewhere in the part, the part moves to line it up.
    std::array<bool, 256> inPart{};
    std::array<std::size_t, 256> shift{};
    for (std::size_t i = 0; i < l; ++i) {
        inPart[part[i]] = true;
        shift[part[i]] = i + 1;
    }
    // The maximal suffix under either order of bytes; `ip` starts one before the part
    // (unsigned wrap-around, as the sums below expect).
    const auto maximalSuffix = [&](bool greater, std::size_t& period) {
        std::size_t ip = SIZE_MAX, jp = 0, k = 1, p = 1;
        while (jp + k < l) {
            const unsigned char a = part[ip + k], b = part[jp + k];
            if (a == b) {
                if (k == p) {
                    jp += p;
                    k = 1;
                } else {
                    ++k;
                }
            } else if (greater ? a > b : a < b) {
                jp += k;
                k = 1;
                p = jp - ip;
            } else {
                ip = jp++;
                k = p = 1;
            }
        }
        period = p;
        return ip;
    };
    std::size_t p = 0, otherPeriod = 0;
    std::size_t ms = maximalSuffix(true, p);
    const std::size_t other = maximalSuffix(false, otherPeriod);
    if (other + 1 > ms + 1) {
        ms = other;
        p = otherPeriod;
    }
    // A part whose left half recurs a period on is periodic: after a full match the
    // next candidate is a period on, with all but a period known to match.
    bool periodic = true;
    for (std::size_t i = 0; i < ms + 1 && periodic; ++i) periodic = part[i] == part[i + p];
    std::size_t memoryAfterMatch = 0;
    if (periodic)
        memoryAfterMatch = l - p;
    else
        p = std::max(ms, l - ms - 1) + 1;

    std::size_t at = 0, memory = 0;
    // Each step moves the part on or compares at most the part's length; the checks
    // come every so many steps, and every so many bytes compared (a step may compare
    // much of a long part).
    StepCheck check(overdue);
    std::size_t compared = 0;
    for (;;) {
        if (length - at < l || check.stop()) return npos;
        const unsigned char last = text[at + l - 1];
        if (!inPart[last]) {
            at += l;
            memory = 0;
            continue;
        }
        if (std::size_t k = l - shift[last]; k != 0) {
            at += std::max(k, memory);
            memory = 0;
            continue;
        }
        std::size_t k = std::max(ms + 1, memory);
        while (k < l && part[k] == text[at + k]) ++k;
        compared += k;
        if (compared >= STEPS_BETWEEN_CHECKS * 16) {
            compared = 0;
            if (overdue && overdue()) return npos;
        }
        if (k < l) {
            at += k - ms;
            memory = 0;
            continue;
        }
        k = ms + 1;
        while (k > memory && part[k - 1] == text[at + k - 1]) --k;
        if (k <= memory) return at;
        at += p;
        memory = memoryAfterMatch;
    }
}

// The set of bytes of `set`, looked up in constant time.
std::array<bool, 256> byteSet(std::string_view set) {
    std::array<bool, 256> members{};
    for (const unsigned char c : set) members[c] = true;
    return members;
}

// The first place at or after `from` whose byte is (`member`) or is not in `set`.
std::size_t firstWhere(std::string_view text, std::string_view set, std::size_t from, bool member,
                       Overdue overdue) {
    const auto members = byteSet(set);
    const unsigned char* bytes = bytesOf(text);
    StepCheck check(overdue);
    for (std::size_t i = from; i < text.size(); ++i) {
        if (members[bytes[i]] == member) return i;
        if (check.stop()) return npos;
    }
    return npos;
}

// The last place at or before `upTo` whose byte is (`member`) or is not in `set`.
std::size_t lastWhere(std::string_view text, std::string_view set, std::size_t upTo, bool member, Overdue overdue) {
    if (text.empty()) return npos;
    const auto members = byteSet(set);
    const unsigned char* bytes = bytesOf(text);
    StepCheck check(overdue);
    for (std::size_t i = std::min(upTo, text.size() - 1) + 1; i-- > 0;) {
        if (members[bytes[i]] == member) return i;
        if (check.stop()) return npos;
    }
    return npos;
}

} // namespace

std::size_t find(std::string_view text, std::string_view part, std::size_t from, Overdue overdue) {
    if (from > text.size() || part.size() > text.size() - from) return npos;
    if (part.empty()) return from;
    const std::string_view rest = text.substr(from);
    if (part.size() == 1) {
        const void* found = std::memchr(rest.data(), part[0], rest.size());
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : npos;
    }
    const std::size_t at =
        twoWay(Forwards{bytesOf(rest)}, rest.size(), Forwards{bytesOf(part)}, part.size(), overdue);
    return at == npos ? npos : from + at;
}

std::size_t findLast(std::string_view text, std::string_view part, std::size_t upTo, Overdue overdue) {
    if (part.size() > text.size()) return npos;
    const std::size_t lastStart = std::min(upTo, text.size() - part.size());
    if (part.empty()) return lastStart;
    // Backwards through the text up to the end of a part starting at `lastStart`.
    const std::size_t length = lastStart + part.size();
    const std::size_t at = twoWay(Backwards{bytesOf(text) + length}, length,
                                  Backwards{bytesOf(part) + part.size()}, part.size(), overdue);
    return at == npos ? npos : length - at - part.size();
}

std::size_t findFirstOf(std::string_view text, std::string_view set, std::size_t from, Overdue overdue) {
    return firstWhere(text, set, from, true, overdue);
}
std::size_t findFirstNotOf(std::string_view text, std::string_view set, std::size_t from, Overdue overdue) {
    return firstWhere(text, set, from, false, overdue);
}
std::size_t findLastOf(std::string_view text, std::string_view set, std::size_t upTo, Overdue overdue) {
    return lastWhere(text, set, upTo, true, overdue);
}
std::size_t findLastNotOf(std::string_view text, std::string_view set, std::size_t upTo, Overdue overdue) {
    return lastWhere(text, set, upTo, false, overdue);
}

bool scriptCallOverdue() {
    if (!ScriptWatchdog::runningCallOverdue()) return false;
    if (AngelScript::asIScriptContext* ctx = AngelScript::asGetActiveContext()) ctx->Abort();
    return true;
}

// The add-on turns a negative start of the backward searches into "from the end", and
// its result into an int (so "not found" is -1).
namespace {
std::size_t backwardStart(int start) { return start < 0 ? npos : static_cast<std::size_t>(start); }
int result(std::size_t at) { return static_cast<int>(at); }
} // namespace

int scriptFindFirst(const std::string& part, unsigned start, const std::string& self) {
    return result(scripttext::find(self, part, start, scriptCallOverdue));
}
int scriptFindLast(const std::string& part, int start, const std::string& self) {
    return result(findLast(self, part, backwardStart(start), scriptCallOverdue));
}
int scriptFindFirstOf(const std::string& set, unsigned start, const std::string& self) {
    return result(findFirstOf(self, set, start, scriptCallOverdue));
}
int scriptFindFirstNotOf(const std::string& set, unsigned start, const std::string& self) {
    return result(findFirstNotOf(self, set, start, scriptCallOverdue));
}
int scriptFindLastOf(const std::string& set, int start, const std::string& self) {
    return result(findLastOf(self, set, backwardStart(start), scriptCallOverdue));
}
int scriptFindLastNotOf(const std::string& set, int start, const std::string& self) {
    return result(findLastNotOf(self, set, backwardStart(start), scriptCallOverdue));
}

} // namespace scripttext
