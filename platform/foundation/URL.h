#pragma once
// A location: a file path, or an absolute URL of any scheme (http, https, ...).
// Kept apart from plain text so that "a path" and "some text" cannot be mixed up in
// overloads. File URLs are held as their path; other URLs as libcurl's normal form of
// the text, with the path beside it. Values only: any thread.

#include <optional>
#include <string>

namespace foundation {

class URL {
public:
    URL() = default;
    static URL fileURLWithPath(std::string path);
    // An absolute URL; none for empty text, text without a scheme, or text with blanks.
    static std::optional<URL> URLWithString(const std::string& text);

    // The path alone (percent escapes decoded), never the query or fragment.
    const std::string& path() const { return path_; }
    std::string absoluteString() const { return remote_.empty() ? "file://" + path_ : remote_; }
    std::string scheme() const { return remote_.empty() ? "file" : scheme_; }
    bool isFileURL() const { return remote_.empty(); }
    bool isEmpty() const { return remote_.empty() && path_.empty(); }

    URL appendingPathComponent(const std::string& component) const;
    URL appendingPathExtension(const std::string& extension) const;
    URL deletingLastPathComponent() const;
    URL deletingPathExtension() const;
    std::string lastPathComponent() const;
    std::string pathExtension() const;

    bool operator==(const URL& other) const { return path_ == other.path_ && remote_ == other.remote_; }
    bool operator!=(const URL& other) const { return !(*this == other); }

private:
    explicit URL(std::string path) : path_(std::move(path)) {}
    // The same URL with another path (query and fragment dropped for a remote URL).
    URL withPath(std::string path) const;

    std::string path_;
    std::string remote_; // absolute text of a non-file URL; empty for file URLs
    std::string scheme_; // lower case, non-file URLs only
};

} // namespace foundation
