#pragma once
// A file location, kept apart from plain text so that "a path" and "some text"
// cannot be mixed up in overloads. Only file locations exist here.

#include <string>

namespace foundation {

class URL {
public:
    URL() = default;
    static URL fileURLWithPath(std::string path);

    const std::string& path() const { return path_; }
    std::string absoluteString() const { return "file://" + path_; }
    bool isEmpty() const { return path_.empty(); }

    URL appendingPathComponent(const std::string& component) const;
    URL appendingPathExtension(const std::string& extension) const;
    URL deletingLastPathComponent() const;
    URL deletingPathExtension() const;
    std::string lastPathComponent() const;
    std::string pathExtension() const;

    bool operator==(const URL& other) const { return path_ == other.path_; }
    bool operator!=(const URL& other) const { return path_ != other.path_; }

private:
    explicit URL(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

} // namespace foundation
