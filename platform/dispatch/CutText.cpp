/*
 * Turns a log text into UTF-8 output that fits a bounded record, handing it out in pieces.
 * utf8CharacterLength checks one character; unitAt maps an input position to that character or the
 * replacement. The constructor measures the whole output and, when it is too long, picks the cut
 * point and builds the mark. copy then hands out the output in slices, keeping a cursor between
 * calls so that rising offsets resume where the last call stopped.
 */
#include "platform/dispatch/CutText.h"

#include <algorithm>
#include <charconv>

namespace dispatch {

std::size_t utf8CharacterLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range (RFC 3629)
    if (first >= 0xC2 && first <= 0xDF) length = 2;
    else if (first == 0xE0) length = 3, low = 0xA0;
    else if (first == 0xED) length = 3, high = 0x9F; // no surrogates
    else if (first >= 0xE1 && first <= 0xEF) length = 3;
    else if (first == 0xF0) length = 4, low = 0x90;
    else if (first == 0xF4) length = 4, high = 0x8F; // nothing past U+10FFFF
    else if (first >= 0xF1 && first <= 0xF3) length = 4;
    else return 0;
    // The narrowed second-byte range rejects overlong and out-of-range forms: E0 80 80 gives 0,
    // since 0x80 is below low = 0xA0.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    return length;
}

CutText::CutText(std::string_view text, std::size_t limit) : text_(text) {
    // One pass to learn what the text comes out as; a second, only for a text that
    // does not fit, to find the last character that fits beside the mark.
    std::size_t out = 0;
    for (std::size_t at = 0, used = 0; at < text.size(); at += used) {
        const std::string_view unit = unitAt(at, used);
        out += unit.size();
        // Compares pointers, since unitAt returns REPLACEMENT itself for a bad byte; a bad byte
        // anywhere in the text sets the flag, sending copy down its unit-by-unit path.
        replaces_ = replaces_ || unit.data() == REPLACEMENT.data();
    }
    keptIn_ = text.size();
    keptOut_ = out;
    if (out <= limit) return;

    // Needs limit above MARK_ROOM or this wraps. With limit 32768 the room is 32728, and a 3-byte
    // character starting at output byte 32727 ends the loop, so the cut falls between characters.
    const std::size_t room = limit - MARK_ROOM;
    keptIn_ = keptOut_ = 0;
    for (std::size_t used = 0; keptIn_ < text.size(); keptIn_ += used) {
        const std::size_t unit = unitAt(keptIn_, used).size();
        if (keptOut_ + unit > room) break;
        keptOut_ += unit;
    }
    constexpr std::string_view OPEN = "… (", CLOSE = " bytes cut)";
    char* end = std::copy(OPEN.begin(), OPEN.end(), mark_);
    end = std::to_chars(end, mark_ + sizeof mark_, text.size() - keptIn_).ptr;
    end = std::copy(CLOSE.begin(), CLOSE.end(), end);
    markSize_ = static_cast<std::size_t>(end - mark_);
}

std::string_view CutText::unitAt(std::size_t at, std::size_t& inputBytes) const {
    const std::size_t length = utf8CharacterLength(text_.substr(at));
    // A bad byte uses one input byte but yields three output bytes, so the output can be three
    // times the input.
    inputBytes = length == 0 ? 1 : length;
    return length == 0 ? REPLACEMENT : text_.substr(at, length);
}

std::size_t CutText::copy(std::size_t from, std::size_t count, char* out) const {
    std::size_t copied = 0;
    if (from < keptOut_ && !replaces_) {
        copied = std::min(count, keptOut_ - from);
        std::copy_n(text_.data() + from, copied, out);
    } else if (from < keptOut_) {
        // A `from` behind the cursor restarts the scan from the front.
        if (from < cursorOut_) cursorIn_ = cursorOut_ = 0;
        while (copied < count && cursorIn_ < keptIn_) {
            std::size_t used = 0;
            const std::string_view unit = unitAt(cursorIn_, used);
            const std::size_t at = from + copied;
            if (at < cursorOut_ + unit.size()) {
                const std::size_t skip = at - cursorOut_;
                const std::size_t n = std::min(count - copied, unit.size() - skip);
                std::copy_n(unit.data() + skip, n, out + copied);
                copied += n;
                if (skip + n < unit.size()) break; // the next copy starts inside this unit
            }
            cursorIn_ += used;
            cursorOut_ += unit.size();
        }
    }
    // The mark's bytes follow the kept output, at offsets keptOut_ onward.
    if (copied < count && from + copied >= keptOut_ && from + copied - keptOut_ < markSize_) {
        const std::size_t markFrom = from + copied - keptOut_;
        const std::size_t n = std::min(count - copied, markSize_ - markFrom);
        std::copy_n(mark_ + markFrom, n, out + copied);
        copied += n;
    }
    return copied;
}

} // namespace dispatch
