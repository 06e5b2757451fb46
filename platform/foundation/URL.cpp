/*
 * Builds and edits URL values. File URLs carry only a normalised path. Other URLs are parsed by
 * libcurl's URL API, which yields the scheme, the decoded path and the whole normal text. Every
 * path edit goes through withPath. For a file URL it just normalises the new path. For a remote
 * URL it re-parses the stored text, clears query and fragment and sets the encoded path, and it
 * keeps the old URL whenever libcurl refuses.
 */
#include "platform/foundation/URL.h"

#include <curl/curl.h>

#include <memory>

namespace foundation {

namespace {
// Drops trailing slashes but keeps a lone "/".
std::string normalised(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

struct CurlUrlFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlFree>;

// Copies one part out of the CURLU handle and frees libcurl's string. A failing or absent part
// yields none.
std::optional<std::string> part(CURLU* u, CURLUPart which, unsigned flags) {
    char* text = nullptr;
    if (curl_url_get(u, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    std::string result(text);
    curl_free(text);
    return result;
}
} // namespace

URL URL::fileURLWithPath(std::string path) { return URL(normalised(std::move(path))); }

std::optional<URL> URL::URLWithString(const std::string& text) {
    if (text.empty()) return std::nullopt;
    CurlUrl u(curl_url());
    if (!u) return std::nullopt;
    // Unknown schemes are URLs too; libcurl refuses blanks and relative text by itself.
    if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    auto scheme = part(u.get(), CURLUPART_SCHEME, 0);
    auto path = part(u.get(), CURLUPART_PATH, CURLU_URLDECODE);
    auto whole = part(u.get(), CURLUPART_URL, 0);
    if (!scheme || !whole) return std::nullopt;
    // File URLs keep no remote text, so they compare equal to the same path made through
    // fileURLWithPath.
    if (*scheme == "file") return fileURLWithPath(path ? *path : "/");
    URL url;
    url.path_ = path ? *path : "/";
    url.remote_ = *whole;
    url.scheme_ = *scheme;
    return url;
}

URL URL::withPath(std::string path) const {
    if (remote_.empty()) return URL(normalised(std::move(path)));
    CurlUrl u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, remote_.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return *this;
    // Setting a part to nullptr clears it in libcurl.
    curl_url_set(u.get(), CURLUPART_QUERY, nullptr, 0);
    curl_url_set(u.get(), CURLUPART_FRAGMENT, nullptr, 0);
    if (path.empty()) path = "/";
    if (curl_url_set(u.get(), CURLUPART_PATH, path.c_str(), CURLU_URLENCODE) != CURLUE_OK) return *this;
    auto whole = part(u.get(), CURLUPART_URL, 0);
    if (!whole) return *this;
    URL url = *this;
    url.path_ = path;
    url.remote_ = *whole;
    return url;
}

URL URL::appendingPathComponent(const std::string& component) const {
    // An empty URL plus a component becomes a file URL of that component alone.
    if (path_.empty() && remote_.empty()) return URL(normalised(component));
    std::string c = component;
    while (!c.empty() && c.front() == '/') c.erase(c.begin());
    if (c.empty()) return *this;
    // A remote path may keep a trailing slash from libcurl, so it is normalised here. For example,
    // base "/a/" and component "b" give "/a/b", and base "/" gives "/b".
    std::string base = remote_.empty() ? path_ : normalised(path_);
    return withPath(base == "/" || base.empty() ? "/" + c : base + "/" + c);
}

URL URL::appendingPathExtension(const std::string& extension) const {
    if (extension.empty() || path_.empty() || path_ == "/") return *this;
    return withPath(path_ + "." + extension);
}

std::string URL::lastPathComponent() const {
    std::string p = remote_.empty() ? path_ : normalised(path_);
    if (p == "/") return "/";
    auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

URL URL::deletingLastPathComponent() const {
    std::string p = remote_.empty() ? path_ : normalised(path_);
    if (p.empty() || p == "/") return *this;
    auto slash = p.rfind('/');
    // A relative path of one component, like "a", loses it and becomes an empty path.
    if (slash == std::string::npos) return withPath("");
    if (slash == 0) return withPath("/");
    return withPath(p.substr(0, slash));
}

std::string URL::pathExtension() const {
    std::string last = lastPathComponent();
    auto dot = last.rfind('.');
    // A leading dot is no extension, so ".profile" gives an empty result.
    if (dot == std::string::npos || dot == 0) return "";
    return last.substr(dot + 1);
}

URL URL::deletingPathExtension() const {
    std::string ext = pathExtension();
    if (ext.empty()) return *this;
    std::string p = remote_.empty() ? path_ : normalised(path_);
    // Drops the extension and its dot. For "/a/b.txt", 8 - 3 - 1 = 4 characters remain, which
    // gives "/a/b".
    return withPath(p.substr(0, p.size() - ext.size() - 1));
}

} // namespace foundation
