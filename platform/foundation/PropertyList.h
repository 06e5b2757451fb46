#pragma once
// Property lists: a value type for integers, reals, booleans, texts, byte strings,
// dates, arrays and dictionaries, with XML writing and reading of any encoding the
// parser knows. Dictionaries keep their keys in insertion (or file) order, so a
// document written and read back lists its keys as it did before.

#include "platform/foundation/URL.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace foundation {

class PropertyList;

using PropertyListData = std::vector<std::uint8_t>;
using PropertyListArray = std::vector<PropertyList>;

// Seconds since 1 January 2001, 00:00 UTC (the reference date of property-list dates).
struct PropertyListDate {
    double secondsSinceReferenceDate = 0.0;

    // The same instant on the system clock, to the microsecond. A date beyond the
    // clock's range (or not a number) gives the nearest end of some 250 years
    // around the reference date.
    static PropertyListDate fromTimePoint(std::chrono::system_clock::time_point t);
    std::chrono::system_clock::time_point timePoint() const;

    bool operator==(const PropertyListDate&) const = default;
};

class PropertyListDictionary;

class PropertyList {
public:
    enum class Kind { Integer, Real, Boolean, String, Data, Date, Array, Dictionary };

    PropertyList() : value_(std::int64_t{0}) {}
    PropertyList(std::int64_t v) : value_(v) {}
    PropertyList(int v) : value_(std::int64_t{v}) {}
    PropertyList(std::uint32_t v) : value_(std::int64_t{v}) {}
    PropertyList(double v) : value_(v) {}
    PropertyList(bool v) : value_(v) {}
    PropertyList(std::string v) : value_(std::move(v)) {}
    PropertyList(const char* v) : value_(std::string(v)) {}
    PropertyList(PropertyListData v) : value_(std::move(v)) {}
    PropertyList(PropertyListDate v) : value_(v) {}
    PropertyList(PropertyListArray v);
    PropertyList(PropertyListDictionary v);

    Kind kind() const;
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isReal() const { return kind() == Kind::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return kind() == Kind::String; }
    bool isData() const { return kind() == Kind::Data; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }
    bool isArray() const { return kind() == Kind::Array; }

    // Accessors of the held kind; nullptr when the value is of another kind.
    // Integers are 64 bits; an unsigned value above the signed range is kept bit
    // for bit (read it back through static_cast<std::uint64_t>).
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&value_); }
    const double* real() const { return std::get_if<double>(&value_); }
    const bool* boolean() const { return std::get_if<bool>(&value_); }
    const std::string* string() const { return std::get_if<std::string>(&value_); }
    const PropertyListData* data() const { return std::get_if<PropertyListData>(&value_); }
    const PropertyListDate* date() const { return std::get_if<PropertyListDate>(&value_); }
    const PropertyListArray* array() const;
    const PropertyListDictionary* dictionary() const;
    PropertyListDictionary* dictionary();

    bool operator==(const PropertyList& other) const;

private:
    // Containers sit behind a pointer so the type can hold itself; copies are deep.
    template <class T> struct Boxed {
        std::unique_ptr<T> p;
        Boxed(T v) : p(std::make_unique<T>(std::move(v))) {}
        Boxed(const Boxed& o) : p(std::make_unique<T>(*o.p)) {}
        Boxed(Boxed&&) noexcept = default;
        Boxed& operator=(const Boxed& o) { p = std::make_unique<T>(*o.p); return *this; }
        Boxed& operator=(Boxed&&) noexcept = default;
    };
    std::variant<std::int64_t, double, bool, std::string, PropertyListData, PropertyListDate,
                 Boxed<PropertyListArray>, Boxed<PropertyListDictionary>>
        value_;
};

// Text keys in order; setting an existing key replaces its value in place. Keys are
// indexed, so building a dictionary of n entries takes time in proportion to n.
class PropertyListDictionary {
public:
    using Entry = std::pair<std::string, PropertyList>;

    const PropertyList* find(const std::string& key) const;
    PropertyList* find(const std::string& key);
    void set(const std::string& key, PropertyList value);
    bool remove(const std::string& key);
    void reserve(std::size_t count);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    const std::vector<Entry>& entries() const { return entries_; }

    bool operator==(const PropertyListDictionary& other) const;

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_; // key -> position in entries_
};

// The encoding a parser met.
enum class PropertyListFormat { XML, Binary };
std::string propertyListFormatName(PropertyListFormat format);

// XML (version 1.0) text of a value; fails, with a reason in `error`, for a
// text that holds a NUL byte (XML cannot carry it).
std::optional<std::string> propertyListXMLData(const PropertyList& value, std::string* error = nullptr);

// Parses bytes in any encoding the parser recognises. On success `format` (when
// given) receives the encoding found; on failure `error` receives a reason and
// `format` is left as the caller set it, except for binary bytes refused for
// the limits of PropertyListBounds.h (size, nesting, expansion), which are
// refused before parsing and reported as binary.
std::optional<PropertyList> propertyListFromData(const std::string& bytes, PropertyListFormat* format = nullptr,
                                                 std::string* error = nullptr);

} // namespace foundation
