#include "platform/foundation/PropertyListBounds.h"

#include <cstdint>
#include <vector>

namespace foundation {

namespace {

const std::string kTooDeep = "the property list is nested too deeply";
const std::string kTooMany = "the property list holds too many objects";

bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() && text.compare(at, prefix.size(), prefix) == 0;
}

// ---- XML: count the open container elements along the text ----------------------------

bool isNameEnd(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::optional<std::string> xmlPropertyListBoundsViolation(std::string_view bytes) {
    int depth = 0;
    std::size_t values = 0;
    std::size_t i = 0;
    const auto skipPast = [&](std::string_view end) {
        const auto at = bytes.find(end, i);
        i = at == std::string_view::npos ? bytes.size() : at + end.size();
    };
    while ((i = bytes.find('<', i)) != std::string_view::npos) {
        // Comments, character data, declarations and instructions hold no elements.
        if (startsWith(bytes, i, "<!--")) {
            i += 4;
            skipPast("-->");
            continue;
        }
        if (startsWith(bytes, i, "<![CDATA[")) {
            i += 9;
            skipPast("]]>");
            continue;
        }
        if (startsWith(bytes, i, "<!") || startsWith(bytes, i, "<?")) {
            i += 2;
            skipPast(">");
            continue;
        }
        const bool closing = startsWith(bytes, i, "</");
        std::size_t nameStart = i + (closing ? 2 : 1);
        std::size_t nameEnd = nameStart;
        while (nameEnd < bytes.size() && !isNameEnd(bytes[nameEnd])) ++nameEnd;
        const std::string_view name = bytes.substr(nameStart, nameEnd - nameStart);
        const auto close = bytes.find('>', nameEnd);
        if (close == std::string_view::npos) break; // an unfinished tag: the parser refuses it
        const bool container = name == "dict" || name == "array";
        if (!closing && name != "plist" && ++values > kPropertyListMaxObjects) return kTooMany;
        if (container && closing) {
            if (depth > 0) --depth;
        } else if (container && bytes[close - 1] != '/') {
            if (++depth > kPropertyListMaxDepth) return kTooDeep;
        }
        i = close + 1;
    }
    return std::nullopt;
}

// ---- binary: walk the object graph from the top object, without recursion ----------------

namespace {

class BinaryWalk {
public:
    explicit BinaryWalk(std::string_view bytes) : b_(bytes) {}

    std::optional<std::string> run() {
        constexpr std::size_t kHeader = 8, kTrailer = 32;
        if (b_.size() < kHeader + kTrailer) return std::nullopt; // the parser refuses it
        const std::size_t t = b_.size() - kTrailer;
        offsetSize_ = byte(t + 6);
        refSize_ = byte(t + 7);
        const std::uint64_t count = be(t + 8, 8);
        const std::uint64_t top = be(t + 16, 8);
        const std::uint64_t table = be(t + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return "malformed";
        if (count == 0 || top >= count || table < kHeader || table > t || (t - table) / offsetSize_ < count)
            return "malformed";
        table_ = static_cast<std::size_t>(table);
        count_ = static_cast<std::size_t>(count);
        state_.assign(count_, Unseen);
        height_.assign(count_, 0);
        size_.assign(count_, 0);
        return walk(static_cast<std::size_t>(top));
    }

private:
    enum State : std::uint8_t { Unseen, Open, Done };
    struct Frame {
        std::size_t object;
        std::size_t refsAt;   // first reference byte
        std::size_t refs;     // references to visit
        std::size_t next = 0; // next reference to visit
        bool container = false;
        bool dictionary = false; // its first half of references are keys
    };

    std::uint8_t byte(std::size_t at) const { return static_cast<std::uint8_t>(b_[at]); }
    std::uint64_t be(std::size_t at, std::size_t n) const {
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < n; ++k) v = (v << 8) | byte(at + k);
        return v;
    }

    // Where an object's references start and how many it has; nullopt for a
    // malformed container, refs 0 for a value that holds no others.
    std::optional<Frame> frameOf(std::size_t object) const {
        const std::uint64_t offset = be(table_ + object * offsetSize_, offsetSize_);
        if (offset < 8 || offset >= table_) return std::nullopt;
        std::size_t at = static_cast<std::size_t>(offset);
        const std::uint8_t marker = byte(at++);
        const std::uint8_t kind = marker & 0xF0;
        if (kind != 0xA0 && kind != 0xC0 && kind != 0xD0) return Frame{object, at, 0, 0, false};
        std::uint64_t n = 0;
        if (!count(marker, at, n)) return std::nullopt;
        if (kind == 0xD0) {
            if (n > (table_ - at) / 2) return std::nullopt;
            n *= 2; // the keys, then the values
        }
        if (n > (table_ - at) / refSize_) return std::nullopt;
        return Frame{object, at, static_cast<std::size_t>(n), 0, true, kind == 0xD0};
    }

    // The element count of the object whose marker was read, `at` just past it;
    // `at` moves past an extended count. False when the count is malformed.
    bool count(std::uint8_t marker, std::size_t& at, std::uint64_t& n) const {
        n = marker & 0x0F;
        if (n != 0x0F) return true;
        if (at >= table_) return false;
        const std::uint8_t intMarker = byte(at++);
        if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3) return false;
        const std::size_t width = std::size_t{1} << (intMarker & 0x0F);
        if (table_ - at < width) return false;
        n = be(at, width);
        at += width;
        return true;
    }

    // Whether a key object is a string holding a NUL character: the parser reads
    // keys as C strings and aborts the process on one. Malformed strings are left
    // to the parser, which refuses them.
    bool keyHoldsNul(std::size_t object) const {
        const std::uint64_t offset = be(table_ + object * offsetSize_, offsetSize_);
        if (offset < 8 || offset >= table_) return false;
        std::size_t at = static_cast<std::size_t>(offset);
        const std::uint8_t marker = byte(at++);
        const std::uint8_t kind = marker & 0xF0;
        if (kind != 0x50 && kind != 0x60) return false; // ASCII or UTF-16
        std::uint64_t n = 0;
        if (!count(marker, at, n)) return false;
        const std::size_t unit = kind == 0x60 ? 2 : 1;
        if (n > (table_ - at) / unit) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (be(at + i * unit, unit) == 0) return true;
        return false;
    }

    std::optional<std::string> walk(std::size_t top) {
        std::vector<Frame> stack;
        auto open = [&](std::size_t object) -> std::optional<std::string> {
            auto frame = frameOf(object);
            if (!frame) return "malformed";
            if (frame->container && stack.size() >= static_cast<std::size_t>(kPropertyListMaxDepth)) return kTooDeep;
            if (frame->refs == 0) {
                state_[object] = Done;
                size_[object] = 1;
                height_[object] = frame->container ? 1 : 0;
                return std::nullopt;
            }
            state_[object] = Open;
            size_[object] = 1;
            stack.push_back(*frame);
            return std::nullopt;
        };
        if (auto v = open(top)) return v;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next == f.refs) {
                state_[f.object] = Done;
                const std::size_t h = height_[f.object] += 1; // its own level on top of its children's
                const std::size_t s = size_[f.object];
                stack.pop_back();
                if (!stack.empty()) {
                    const std::size_t parent = stack.back().object;
                    if (h > height_[parent]) height_[parent] = h;
                    size_[parent] += s;
                    if (size_[parent] > kPropertyListMaxObjects) return kTooMany;
                }
                continue;
            }
            const std::uint64_t ref = be(f.refsAt + f.next * refSize_, refSize_);
            const bool key = f.dictionary && f.next < f.refs / 2;
            ++f.next;
            if (ref >= count_) return "malformed";
            const auto child = static_cast<std::size_t>(ref);
            if (key && keyHoldsNul(child)) return "the property list holds a key with a NUL character";
            if (state_[child] == Open) return "the property list refers to itself";
            if (state_[child] == Done) {
                // A shared object: the parser makes a copy of it for every reference.
                Frame& parent = stack.back();
                if (stack.size() + height_[child] > static_cast<std::size_t>(kPropertyListMaxDepth)) return kTooDeep;
                if (height_[child] > height_[parent.object]) height_[parent.object] = height_[child];
                size_[parent.object] += size_[child];
                if (size_[parent.object] > kPropertyListMaxObjects) return kTooMany;
                continue;
            }
            if (auto v = open(child)) return v;
            if (state_[child] == Done) { // a value or an empty container, finished at once
                Frame& parent = stack.back();
                if (height_[child] > height_[parent.object]) height_[parent.object] = height_[child];
                size_[parent.object] += 1;
                if (size_[parent.object] > kPropertyListMaxObjects) return kTooMany;
            }
        }
        return std::nullopt;
    }

    std::string_view b_;
    std::size_t offsetSize_ = 0, refSize_ = 0, table_ = 0, count_ = 0;
    std::vector<State> state_;
    std::vector<std::size_t> height_; // container levels of an object, its own included (0: no container)
    std::vector<std::size_t> size_;   // objects an object expands to, itself included
};

} // namespace

std::optional<std::string> binaryPropertyListBoundsViolation(std::string_view bytes) {
    return BinaryWalk(bytes).run();
}

std::optional<std::string> propertyListBoundsViolation(std::string_view bytes) {
    if (bytes.size() > kPropertyListMaxBytes) return "the property list is larger than 16 MB";
    if (startsWith(bytes, 0, "bplist00")) return binaryPropertyListBoundsViolation(bytes);
    return xmlPropertyListBoundsViolation(bytes);
}

} // namespace foundation
