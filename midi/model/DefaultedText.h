#pragma once
// A text field that nearly every node leaves at its default: the default is a
// constant the field points at, and only a text set later is held by the field
// itself. A full pattern grid holds a million patterns of nine such texts each.
// Reads as a std::string; no thread contract of its own.

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

class DefaultedText {
public:
    // `fallback` must outlive the field (a string literal).
    explicit DefaultedText(const char* fallback) : fallback_(fallback) {}
    DefaultedText(const DefaultedText& other) : fallback_(other.fallback_) { *this = other; }
    DefaultedText& operator=(const DefaultedText& other) {
        if (this != &other) set_ = other.set_ ? std::make_unique<std::string>(*other.set_) : nullptr;
        return *this;
    }
    DefaultedText& operator=(std::string text) {
        set_ = std::make_unique<std::string>(std::move(text));
        return *this;
    }

    std::string_view view() const { return set_ ? std::string_view(*set_) : std::string_view(fallback_); }
    std::string str() const { return std::string(view()); }
    operator std::string() const { return str(); }

    friend bool operator==(const DefaultedText& a, std::string_view b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& out, const DefaultedText& text);

private:
    const char* fallback_;
    std::unique_ptr<std::string> set_;
};
