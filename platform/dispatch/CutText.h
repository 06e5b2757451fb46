#pragma once
// A log text made fit for a preallocated record: it comes out as UTF-8, each byte
// that is no part of a valid UTF-8 character replaced by U+FFFD, so that a text of
// another encoding keeps all its readable parts; a text that fits the limit after
// that is kept whole; a longer one keeps its front, cut between characters,
// followed by a mark that says how many of the text's own bytes were cut
// ("… (N bytes cut)"). Kept and mark together never exceed the limit. No heap
// call: the mark lives in the object and replacements are made while copying.
//
// Any thread; the text must outlive the object.

#include <cstddef>
#include <string_view>

namespace dispatch {

class CutText {
public:
    // Room the mark may take ("… (" + 20 digits + " bytes cut)").
    static constexpr std::size_t MARK_ROOM = 40;
    // What stands for a byte that is no part of a valid character.
    static constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

    // `limit` must be larger than MARK_ROOM.
    CutText(std::string_view text, std::size_t limit);
    CutText(const CutText&) = delete;
    CutText& operator=(const CutText&) = delete;

    // Bytes of the text that are kept (before replacements).
    std::size_t keptBytes() const { return keptIn_; }
    // Empty when nothing was cut.
    std::string_view mark() const { return {mark_, markSize_}; }
    // Bytes of the output: the kept text with its replacements, then the mark.
    std::size_t size() const { return keptOut_ + markSize_; }
    bool wasCut() const { return markSize_ > 0; }

    // Copies bytes [from, from + count) of the output to `out`; answers how many.
    // Fastest when called with rising `from`, as records are filled cell by cell.
    std::size_t copy(std::size_t from, std::size_t count, char* out) const;

private:
    // The bytes of the output unit that starts at input byte `at`, and how many
    // input bytes it stands for.
    std::string_view unitAt(std::size_t at, std::size_t& inputBytes) const;

    std::string_view text_;
    std::size_t keptIn_ = 0;     // bytes of text_ kept
    std::size_t keptOut_ = 0;    // bytes they come out as
    bool replaces_ = false;      // some kept byte is replaced
    char mark_[MARK_ROOM] = {};
    std::size_t markSize_ = 0;
    // Where the last copy stopped: the start of a unit, in input and output bytes.
    mutable std::size_t cursorIn_ = 0;
    mutable std::size_t cursorOut_ = 0;
};

// Bytes of the valid UTF-8 character at the front of `text`: 1 to 4, or 0 when
// its first byte starts none (a stray continuation byte, an overlong form, a
// surrogate, a code point past U+10FFFF, a character cut short).
std::size_t utf8CharacterLength(std::string_view text);

} // namespace dispatch
