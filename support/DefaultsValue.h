#pragma once
// A value kept in the user-defaults stores: the property-list kinds (text,
// integer, real, boolean, date, data, array, dictionary).

#include "FileTexts.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

class DefaultsValue {
public:
    using Array = std::vector<DefaultsValue>;
    using Dictionary = std::map<std::string, DefaultsValue>;
    using Data = std::vector<std::uint8_t>;
    using Storage = std::variant<std::string, std::int64_t, double, bool, Date, Data, Array, Dictionary>;

    DefaultsValue() : value_(std::string()) {}
    DefaultsValue(std::string v) : value_(std::move(v)) {}
    DefaultsValue(const char* v) : value_(std::string(v)) {}
    DefaultsValue(std::int64_t v) : value_(v) {}
    DefaultsValue(int v) : value_(static_cast<std::int64_t>(v)) {}
    DefaultsValue(double v) : value_(v) {}
    DefaultsValue(float v) : value_(static_cast<double>(v)) {}
    DefaultsValue(bool v) : value_(v) {}
    DefaultsValue(Date v) : value_(v) {}
    DefaultsValue(Data v) : value_(std::move(v)) {}
    DefaultsValue(Array v) : value_(std::move(v)) {}
    DefaultsValue(Dictionary v) : value_(std::move(v)) {}

    template <class T> const T* get() const { return std::get_if<T>(&value_); }
    const Storage& storage() const { return value_; }
    // The number as a double when the value is an integer, a real or a boolean.
    const double* number(double& scratch) const;

    // Default text form: texts unchanged, numbers in the C locale, "[a, b]", "[key: value]".
    std::string description() const;

    bool operator==(const DefaultsValue& other) const { return value_ == other.value_; }

private:
    Storage value_;
};
