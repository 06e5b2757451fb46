#pragma once
// A log text bounded for a preallocated record: a text within the limit is kept
// as it is; a longer one keeps its front, cut at a character boundary, followed
// by a mark that says how many bytes were cut ("… (N bytes cut)"). Kept and mark
// together never exceed the limit. No heap call: the mark lives in the object.
//
// Any thread; the text must outlive the object.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string_view>

namespace dispatch {

class CutText {
public:
    // Room the mark may take ("… (" + 20 digits + " bytes cut)").
    static constexpr std::size_t MARK_ROOM = 40;

    // `limit` must be larger than MARK_ROOM.
    CutText(std::string_view text, std::size_t limit) : kept_(text) {
        if (text.size() <= limit) return;
        std::size_t cut = limit - MARK_ROOM;
        // A UTF-8 character is cut whole: never before one of its continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        kept_ = text.substr(0, cut);
        constexpr std::string_view OPEN = "… (", CLOSE = " bytes cut)";
        char* end = std::copy(OPEN.begin(), OPEN.end(), mark_);
        end = std::to_chars(end, mark_ + sizeof mark_, text.size() - cut).ptr;
        end = std::copy(CLOSE.begin(), CLOSE.end(), end);
        markSize_ = static_cast<std::size_t>(end - mark_);
    }
    CutText(const CutText&) = delete;
    CutText& operator=(const CutText&) = delete;

    std::string_view kept() const { return kept_; }
    // Empty when nothing was cut.
    std::string_view mark() const { return {mark_, markSize_}; }
    std::size_t size() const { return kept_.size() + markSize_; }
    bool wasCut() const { return markSize_ > 0; }

    // Copies bytes [from, from + count) of kept + mark to `out`; answers how many.
    std::size_t copy(std::size_t from, std::size_t count, char* out) const {
        std::size_t copied = 0;
        if (from < kept_.size()) {
            const std::size_t n = std::min(count, kept_.size() - from);
            std::copy_n(kept_.data() + from, n, out);
            copied = n;
        }
        const std::size_t markFrom = from + copied - kept_.size();
        if (copied < count && markFrom < markSize_) {
            const std::size_t n = std::min(count - copied, markSize_ - markFrom);
            std::copy_n(mark_ + markFrom, n, out + copied);
            copied += n;
        }
        return copied;
    }

private:
    std::string_view kept_;
    char mark_[MARK_ROOM] = {};
    std::size_t markSize_ = 0;
};

} // namespace dispatch
