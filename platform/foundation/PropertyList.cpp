/*
 * Implements the property-list value type and its conversion through libplist. PropertyList keeps
 * a variant whose alternative index equals its Kind, and dictionaries keep entries in a vector
 * with a hash index from each key to its position. Writing converts the value into a libplist node
 * tree with toNode and then serialises it as XML. Reading checks the byte bounds, parses with
 * libplist, and rebuilds the value with fromNode under a depth limit. Both libplist calls run with
 * the thread switched to the C locale.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/PropertyListBounds.h"

#include <plist/plist.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <locale.h>
#include <cstdlib>
#include <limits>

namespace foundation {

// ---------------------------------------------------------------------------
// Date

namespace {
// 2001-01-01 00:00:00 UTC as a Unix time.
constexpr std::int64_t kReferenceDateUnixSeconds = 978307200;
constexpr std::int64_t kMicrosecondsPerSecond = 1000000;
} // namespace

// The time is floored to microseconds before the offset is taken: Unix time 978307201.5 s gives
// 1500000 µs, which is 1.5 s.
PropertyListDate PropertyListDate::fromTimePoint(std::chrono::system_clock::time_point t) {
    const auto us = std::chrono::floor<std::chrono::microseconds>(t.time_since_epoch()).count() -
                    kReferenceDateUnixSeconds * kMicrosecondsPerSecond;
    return PropertyListDate{static_cast<double>(us) / kMicrosecondsPerSecond};
}

std::chrono::system_clock::time_point PropertyListDate::timePoint() const {
    // The system clock counts nanoseconds in 64 bits: about 292 years either side of 1970.
    constexpr double kLimit = 8.0e9;
    // NaN maps to the reference date; the ±8e9 s clamp keeps the nanosecond count within 64 bits.
    const double s = std::isnan(secondsSinceReferenceDate) ? 0.0
                                                           : std::clamp(secondsSinceReferenceDate, -kLimit, kLimit);
    const std::chrono::microseconds us(std::llround(s * kMicrosecondsPerSecond) +
                                       kReferenceDateUnixSeconds * kMicrosecondsPerSecond);
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(us));
}

// ---------------------------------------------------------------------------
// Dictionary

const PropertyList* PropertyListDictionary::find(const std::string& key) const {
    const auto it = index_.find(key);
    // The position indexes entries_; the pointer lasts until set reallocates entries_ or remove
    // shifts the entry.
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

PropertyList* PropertyListDictionary::find(const std::string& key) {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void PropertyListDictionary::set(const std::string& key, PropertyList value) {
    // The new position is recorded only for a new key; an existing key keeps its place, so the
    // order is unchanged.
    const auto [it, added] = index_.try_emplace(key, entries_.size());
    if (added)
        entries_.emplace_back(key, std::move(value));
    else
        entries_[it->second].second = std::move(value);
}

void PropertyListDictionary::reserve(std::size_t count) {
    entries_.reserve(count);
    index_.reserve(count);
}

bool PropertyListDictionary::remove(const std::string& key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return false;
    const std::size_t position = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    // Erasing shifts later entries down by one, so their positions are rewritten: removing b from
    // [a,b,c] sets c to position 1.
    for (std::size_t i = position; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    return true;
}

// Equal as property lists: same keys with equal values; order plays no part.
bool PropertyListDictionary::operator==(const PropertyListDictionary& other) const {
    // Keys are unique, so equal sizes plus every key found in other means both hold the same keys.
    if (size() != other.size()) return false;
    for (const auto& [key, value] : entries_) {
        const PropertyList* theirs = other.find(key);
        if (!theirs || !(*theirs == value)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Value

PropertyList::PropertyList(PropertyListArray v) : value_(Boxed<PropertyListArray>(std::move(v))) {}
PropertyList::PropertyList(PropertyListDictionary v) : value_(Boxed<PropertyListDictionary>(std::move(v))) {}

// The variant's alternatives are declared in Kind's order, so the index converts directly.
PropertyList::Kind PropertyList::kind() const { return static_cast<Kind>(value_.index()); }

const PropertyListArray* PropertyList::array() const {
    auto* b = std::get_if<Boxed<PropertyListArray>>(&value_);
    return b ? b->p.get() : nullptr;
}

const PropertyListDictionary* PropertyList::dictionary() const {
    auto* b = std::get_if<Boxed<PropertyListDictionary>>(&value_);
    return b ? b->p.get() : nullptr;
}

PropertyListDictionary* PropertyList::dictionary() {
    auto* b = std::get_if<Boxed<PropertyListDictionary>>(&value_);
    return b ? b->p.get() : nullptr;
}

bool PropertyList::operator==(const PropertyList& other) const {
    // Integer 1 and real 1.0 are different kinds, so they compare unequal.
    if (kind() != other.kind()) return false;
    switch (kind()) {
    case Kind::Integer: return *integer() == *other.integer();
    case Kind::Real: return *real() == *other.real();
    case Kind::Boolean: return *boolean() == *other.boolean();
    case Kind::String: return *string() == *other.string();
    case Kind::Data: return *data() == *other.data();
    case Kind::Date: return *date() == *other.date();
    case Kind::Array: return *array() == *other.array();
    case Kind::Dictionary: return *dictionary() == *other.dictionary();
    }
    return false;
}

std::string propertyListFormatName(PropertyListFormat format) {
    return format == PropertyListFormat::Binary ? "binary" : "XML";
}

// ---------------------------------------------------------------------------
// Conversion to and from the parser's nodes

namespace {

struct PlistDeleter {
    // plist_free releases the node together with every child attached to it.
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// libplist formats and parses reals with the C library, which follows the
// process's locale (a German locale would write "0,25" and read "0.25" as 0).
// The thread runs in the C locale while it works; other threads are not affected.
class PlistCLocaleScope {
public:
    // If newlocale fails, c_ is null and the thread keeps its locale untouched.
    PlistCLocaleScope() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {
        if (c_) previous_ = uselocale(c_);
    }
    ~PlistCLocaleScope() {
        if (c_) {
            // The previous locale is restored before freeing, so the thread is never left using a
            // freed locale.
            uselocale(previous_);
            freelocale(c_);
        }
    }
    PlistCLocaleScope(const PlistCLocaleScope&) = delete;
    PlistCLocaleScope& operator=(const PlistCLocaleScope&) = delete;

private:
    locale_t c_;
    locale_t previous_ = static_cast<locale_t>(0);
};

// The bytes were checked against this bound before parsing; values built in memory
// are held to it too, as the conversion recurses.
constexpr int kMaxDepth = kPropertyListMaxDepth;

bool hasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

PlistPtr toNode(const PropertyList& value, std::string& error) {
    using K = PropertyList::Kind;
    switch (value.kind()) {
    // The cast keeps all 64 bits, and fromNode casts them back to signed.
    case K::Integer: return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(*value.integer())));
    case K::Real: return PlistPtr(plist_new_real(*value.real()));
    case K::Boolean: return PlistPtr(plist_new_bool(*value.boolean() ? 1 : 0));
    case K::String:
        // plist_new_string reads a C string that would end at the first NUL, so such text is
        // refused rather than cut short.
        if (hasNul(*value.string())) {
            error = "a text holds a NUL character";
            return nullptr;
        }
        return PlistPtr(plist_new_string(value.string()->c_str()));
    case K::Data: {
        const auto& d = *value.data();
        return PlistPtr(plist_new_data(reinterpret_cast<const char*>(d.data()), d.size()));
    }
    case K::Date: {
        // Whole microseconds first, so a fraction that rounds up to a full second carries into the seconds.
        const double s = value.date()->secondsSinceReferenceDate;
        // Magnitudes beyond 2^31 s are refused before multiplying; NaN fails the fabs test as
        // well.
        const double bound = static_cast<double>(std::numeric_limits<std::int32_t>::max()) + 1.0;
        const std::int64_t us = std::fabs(s) <= bound ? std::llround(s * kMicrosecondsPerSecond) : 0;
        // This floors toward negative infinity so the microsecond part stays in [0, 1e6): s = -0.5
        // gives us = -500000, sec = -1, usec = 500000; s = 1.9999996 rounds to sec 2, usec 0.
        const std::int64_t sec = us / kMicrosecondsPerSecond - (us % kMicrosecondsPerSecond < 0 ? 1 : 0);
        if (!(std::fabs(s) <= bound) || sec < std::numeric_limits<std::int32_t>::min() ||
            sec > std::numeric_limits<std::int32_t>::max()) {
            error = "a date lies outside the range that can be written";
            return nullptr;
        }
        return PlistPtr(plist_new_date(static_cast<std::int32_t>(sec),
                                       static_cast<std::int32_t>(us - sec * kMicrosecondsPerSecond)));
    }
    case K::Array: {
        PlistPtr node(plist_new_array());
        for (const auto& item : *value.array()) {
            // On failure, the error is already set and node's deleter frees the partly built tree.
            PlistPtr child = toNode(item, error);
            if (!child) return nullptr;
            // release hands ownership of the child to the array.
            plist_array_append_item(node.get(), child.release());
        }
        return node;
    }
    case K::Dictionary: {
        PlistPtr node(plist_new_dict());
        for (const auto& [key, item] : *value.dictionary()) {
            if (hasNul(key)) {
                error = "a key holds a NUL character";
                return nullptr;
            }
            PlistPtr child = toNode(item, error);
            if (!child) return nullptr;
            plist_dict_set_item(node.get(), key.c_str(), child.release());
        }
        return node;
    }
    }
    error = "unknown value";
    return nullptr;
}

std::optional<PropertyList> fromNode(plist_t node, int depth, std::string& error) {
    // The root is depth 0, and each array or dictionary level adds one.
    if (depth > kMaxDepth) {
        error = "the property list is nested too deeply";
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return PropertyList(b != 0);
    }
    case PLIST_UINT: {
        std::uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return PropertyList(static_cast<std::int64_t>(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return PropertyList(v);
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* p = plist_get_string_ptr(node, &length);
        // The exact length is copied; a null pointer gives an empty text.
        return PropertyList(std::string(p ? p : "", p ? length : 0));
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* p = plist_get_data_ptr(node, &length);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
        return PropertyList(p ? PropertyListData(bytes, bytes + length) : PropertyListData{});
    }
    case PLIST_DATE: {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Example: sec -1 and usec 500000 give -0.5.
        return PropertyList(PropertyListDate{sec + usec / 1e6});
    }
    case PLIST_ARRAY: {
        PropertyListArray items;
        std::uint32_t n = plist_array_get_size(node);
        items.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            auto item = fromNode(plist_array_get_item(node, i), depth + 1, error);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
        return PropertyList(std::move(items));
    }
    case PLIST_DICT: {
        PropertyListDictionary dict;
        dict.reserve(plist_dict_get_size(node));
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            // The key arrives as a malloc'd copy that must be freed; a null item marks the end of
            // the dictionary.
            plist_dict_next_item(node, it, &key, &item);
            if (!item) {
                std::free(key);
                break;
            }
            std::string k = key ? key : "";
            std::free(key);
            auto value = fromNode(item, depth + 1, error);
            if (!value) {
                ok = false;
                break;
            }
            // If a key repeats, it keeps its first position and takes the last value.
            dict.set(k, std::move(*value));
        }
        // The iterator is freed on both the normal and the failure exit.
        std::free(it);
        if (!ok) return std::nullopt;
        return PropertyList(std::move(dict));
    }
    default:
        // Keyed-archive references and bare keys have no place in our documents.
        error = "the property list holds a value of an unsupported kind";
        return std::nullopt;
    }
}

} // namespace

std::optional<std::string> propertyListXMLData(const PropertyList& value, std::string* error) {
    std::string reason;
    // The conversion runs before the locale switch; only serialisation needs the C locale.
    PlistPtr node = toNode(value, reason);
    if (!node) {
        if (error) *error = reason;
        return std::nullopt;
    }
    char* xml = nullptr;
    std::uint32_t length = 0;
    // The scope stays in force until the function returns, which covers plist_to_xml.
    PlistCLocaleScope cLocale;
    plist_to_xml(node.get(), &xml, &length);
    if (!xml) {
        if (error) *error = "the property list could not be serialized";
        return std::nullopt;
    }
    std::string text(xml, length);
    // The text is copied first, then the buffer is handed back to libplist's own free.
    plist_to_xml_free(xml);
    return text;
}

std::optional<PropertyList> propertyListFromData(const std::string& bytes, PropertyListFormat* format,
                                                 std::string* error) {
    auto fail = [&](const std::string& reason) -> std::optional<PropertyList> {
        if (error) *error = reason;
        return std::nullopt;
    };
    if (bytes.empty()) return fail("The data is empty.");
    // Bounds are checked before parsing, so input that breaks them never reaches libplist.
    if (auto violation = propertyListBoundsViolation(bytes)) {
        // The header tells the encoding even of bytes refused unparsed.
        if (format && bytes.size() >= 8 && plist_is_binary(bytes.data(), 8)) *format = PropertyListFormat::Binary;
        return fail(*violation);
    }
    const auto length = static_cast<std::uint32_t>(bytes.size());
    // The encoding is noted before parsing so it can be reported on success.
    const bool binary = plist_is_binary(bytes.data(), length) != 0;
    plist_t raw = nullptr;
    PlistCLocaleScope cLocale;
    plist_from_memory(bytes.data(), length, &raw);
    PlistPtr node(raw);
    if (!node) return fail("The data is not a property list in a known format.");
    std::string reason;
    auto value = fromNode(node.get(), 0, reason);
    if (!value) return fail(reason);
    // format is written only on success, so on a parse failure the caller's value stays as it was.
    if (format) *format = binary ? PropertyListFormat::Binary : PropertyListFormat::XML;
    return value;
}

} // namespace foundation
