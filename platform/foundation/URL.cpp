#include "platform/foundation/URL.h"

namespace foundation {

namespace {
// Drops trailing slashes but keeps a lone "/".
std::string normalised(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}
} // namespace

URL URL::fileURLWithPath(std::string path) { return URL(normalised(std::move(path))); }

URL URL::appendingPathComponent(const std::string& component) const {
    if (path_.empty()) return URL(normalised(component));
    std::string c = component;
    while (!c.empty() && c.front() == '/') c.erase(c.begin());
    if (c.empty()) return *this;
    return URL(normalised(path_ == "/" ? "/" + c : path_ + "/" + c));
}

URL URL::appendingPathExtension(const std::string& extension) const {
    if (extension.empty() || path_.empty() || path_ == "/") return *this;
    return URL(path_ + "." + extension);
}

std::string URL::lastPathComponent() const {
    if (path_ == "/") return "/";
    auto slash = path_.rfind('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

URL URL::deletingLastPathComponent() const {
    if (path_.empty() || path_ == "/") return *this;
    auto slash = path_.rfind('/');
    if (slash == std::string::npos) return URL("");
    if (slash == 0) return URL("/");
    return URL(path_.substr(0, slash));
}

std::string URL::pathExtension() const {
    std::string last = lastPathComponent();
    auto dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0) return "";
    return last.substr(dot + 1);
}

URL URL::deletingPathExtension() const {
    std::string ext = pathExtension();
    if (ext.empty()) return *this;
    return URL(path_.substr(0, path_.size() - ext.size() - 1));
}

} // namespace foundation
